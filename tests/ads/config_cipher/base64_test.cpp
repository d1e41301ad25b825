/*
 * Checks base64 encoding and decoding against fixed pairs, round trips and a table of malformed
 * texts. A decode yields a flag, the bytes and an error text, so tests assert the flag before they
 * read the bytes. The malformed rows feed one parameterised test, which looks for part of the
 * message so that a row cannot pass by failing for another reason.
 */
#include "ads/config/base64.hpp"

#include <gtest/gtest.h>

#include "tests/ads/config_cipher/test_bytes.hpp"

namespace ads {
namespace {

using cipher_test::Bytes;
using cipher_test::random_bytes;

std::string as_text(const Bytes& b) {
    return {b.begin(), b.end()};
}

// Lengths 0 to 6 take each kind of tail at least twice. For "f", 0x66 is 011001 10: the first six
// bits give 25, 'Z', and the last two, filled up with four zeros, give 32, 'g', followed by two
// pads.
TEST(Base64, KnownEncodingsBothWays) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // RFC 4648, section 10.
    for (const Case c :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(base64::encode(std::string_view(c.plain)), c.encoded);
        const auto decoded = base64::decode(c.encoded);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(as_text(decoded.bytes), c.plain);
    }
}

TEST(Base64, AllSixtyFourCharactersAndEveryByteValue) {
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string text = base64::encode(all);
    // Byte 249 starts a group of three and its top six bits are 62, '+'; byte 252 starts another
    // and gives 63, '/'.
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    const auto decoded = base64::decode(text);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, all);
}

TEST(Base64, RoundTripsEveryTailLength) {
    for (std::size_t n = 0; n < 70; ++n) {
        const Bytes data = random_bytes(n, static_cast<std::uint32_t>(n));
        const auto decoded = base64::decode(base64::encode(data));
        ASSERT_TRUE(decoded.ok) << "length " << n << ": " << decoded.error;
        EXPECT_EQ(decoded.bytes, data) << "length " << n;
    }
}

struct Rejected {
    const char* name;
    const char* text;
    base64::Whitespace whitespace;
    const char* message_part;  // what the error must point at
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Rejected; without it a failing row would be printed as raw bytes.
void PrintTo(const Rejected& c, std::ostream* os) {
    *os << c.name;
}

class Base64Rejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(Base64Rejects, WithAClearError) {
    const Rejected& c = GetParam();
    const auto decoded = base64::decode(c.text, c.whitespace);
    EXPECT_FALSE(decoded.ok);
    // No partial result may come back: "Zg==Zm9v" opens with a good group, yet the bytes must be
    // empty.
    EXPECT_TRUE(decoded.bytes.empty());
    EXPECT_NE(decoded.error.find(c.message_part), std::string::npos) << decoded.error;
}

constexpr auto kStrict = base64::Whitespace::Reject;
constexpr auto kLines = base64::Whitespace::SkipLineBreaks;

// The first field becomes part of the test name, so it must be unique and alphanumeric. In "Zh==",
// 'h' is 33, 100001, and its low four bits belong to no byte; accepting them would let "Zg==" and
// "Zh==" both mean "f". The literal with 0xa9 is split because a hex escape would otherwise
// swallow the 'F' after it.
INSTANTIATE_TEST_SUITE_P(
    Strict, Base64Rejects,
    ::testing::Values(
        Rejected{"OutsideAlphabet", "Zm9v!mFy", kStrict, "'!' at position 4"},
        Rejected{"UrlSafeAlphabet", "Zm9v-_Fy", kStrict, "'-' at position 4"},
        Rejected{"ControlByte", "Zm9v\x01mFy", kStrict, "byte 0x01 at position 4"},
        Rejected{"NonAsciiByte",
                 "Zm9v\xc3\xa9"
                 "Fy",
                 kStrict, "byte 0xc3 at position 4"},
        Rejected{"Truncated", "Zm9vYmF", kStrict, "not a multiple of 4"},
        Rejected{"PaddingMissing", "Zm9vYg", kStrict, "not a multiple of 4"},
        Rejected{"PaddingInTheMiddle", "Zg==Zm9v", kStrict, "followed by data"},
        Rejected{"PaddingInsideAGroup", "Zm=v", kStrict, "followed by data"},
        Rejected{"ThreePads", "Z===", kStrict, "too much padding"},
        Rejected{"OnlyPads", "====", kStrict, "too much padding"},
        Rejected{"ExcessPadAfterFullGroup", "Zm9vYmFy====", kStrict, "too much padding"},
        Rejected{"LooseBitsUnderTwoPads", "Zh==", kStrict, "non-zero bits"},
        Rejected{"LooseBitsUnderOnePad", "Zm9=", kStrict, "non-zero bits"},
        // Each of the unused bits on its own: four under "==", two under "=".
        Rejected{"LooseBit2UnderTwoPads", "AE==", kStrict, "non-zero bits"},
        Rejected{"LooseBit3UnderTwoPads", "AI==", kStrict, "non-zero bits"},
        Rejected{"LooseBit1UnderTwoPads", "AC==", kStrict, "non-zero bits"},
        Rejected{"LooseBit1UnderOnePad", "AAC=", kStrict, "non-zero bits"},
        Rejected{"LineBreakWhenStrict", "Zm9v\nYmFy", kStrict, "byte 0x0a at position 4"},
        Rejected{"BlankInsideALine", "Zm9v Ym\nFy", kLines, "byte 0x20 at position 4"},
        // Positions name the character in the input as given, line breaks and blanks counted.
        Rejected{"PositionCountsSkippedBlanks", "Zm9v\r\n  Ym!y", kLines, "'!' at position 10"},
        Rejected{"PaddingBeforeALineBreak", "Zg==\nZm9v", kLines, "followed by data"},
        Rejected{"TruncatedAcrossLines", "Zm9v\nYmF\n", kLines, "not a multiple of 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks at the very start or end of the text count as beside a line break, as the fifth text
// shows.
TEST(Base64, LineBreaksAndBlanksAroundThemAreSkippedWhenAsked) {
    for (const char* text : {"Zm9vYmFy", "Zm9vYmFy\n", "Zm9v\nYmFy", "Zm9v\r\nYmFy\r\n",
                             "  Zm9v \t\n\tYmFy  \n\n", "\n\nZm9vYmFy"}) {
        SCOPED_TRACE(text);
        const auto decoded = base64::decode(text, kLines);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(as_text(decoded.bytes), "foobar");
    }
}

}  // namespace
}  // namespace ads
