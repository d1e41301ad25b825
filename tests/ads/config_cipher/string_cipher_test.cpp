/*
 * Tests pass-phrase encryption of text into a base64 document made of a 32-byte salt, a 32-byte
 * vector and CBC cipher text. Shared files pin the format in both directions, which round trips
 * alone could not do, since a matching change to both sides would still pass. For failures, a
 * table of damaged documents is decrypted and each must give its own error code. Rows that need a
 * particular decrypted tail are sealed by hand with the fixed salt and vector, bypassing the
 * padding and UTF-8 handling of encrypt.
 */
#include "ads/config/string_cipher.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <map>
#include <set>

#include "ads/config/base64.hpp"
#include "ads/config/rijndael.hpp"
#include "tests/ads/config_cipher/test_bytes.hpp"

namespace ads {
namespace {

using cipher_test::Bytes;
using cipher_test::from_hex;
using cipher_test::random_bytes;
using cipher_test::vector_file;

// Belongs to document-1.b64 together with the salt and vector below; changing one of the three
// breaks the exact comparison in the encryption test.
constexpr const char* kVectorPass = "Vector1Pass2026";

// The copy is bounded by the hex, not by the array, so pass at most 64 digits; fewer would leave
// zeros at the end.
StringCipher::Entropy entropy(const char* hex) {
    const Bytes b = from_hex(hex);
    StringCipher::Entropy e{};
    std::copy(b.begin(), b.end(), e.begin());
    return e;
}

const StringCipher::Entropy kVectorSalt =
    entropy("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const StringCipher::Entropy kVectorIv =
    entropy("f0e0d0c0b0a090807060504030201000ffeeddccbbaa99887766554433221100");

// A document built by hand from raw bytes with no padding added, so tests can choose exactly
// what the decrypted tail looks like.
std::string seal_raw(const Bytes& plain, std::string_view pass) {
    // The derivation must match the one in StringCipher: with another hash, count or key length,
    // decrypt would see noise instead of the chosen tail.
    Rijndael256::Key key{};
    PKCS5_PBKDF2_HMAC(pass.data(), static_cast<int>(pass.size()), kVectorSalt.data(), 32, 1000,
                      EVP_sha1(), 32, key.data());
    Bytes doc(kVectorSalt.begin(), kVectorSalt.end());
    doc.insert(doc.end(), kVectorIv.begin(), kVectorIv.end());
    Bytes body(plain.size());
    // Fails unless plain is a whole number of 32-byte blocks. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value.
    EXPECT_TRUE(Rijndael256(key).cbc_encrypt(kVectorIv, plain, body));
    doc.insert(doc.end(), body.begin(), body.end());
    return base64::encode(doc);
}

// Fills the blocks with 'a' up to the tail: one block with {3, 2, 3} is 29 letters and those three
// bytes. The tail must fit in the blocks, or the unsigned subtraction wraps.
Bytes with_tail(std::size_t blocks, const Bytes& tail) {
    Bytes b(blocks * 32 - tail.size(), 'a');
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST(StringCipher, DecryptsTheSharedDocumentByteForByte) {
    const auto result = StringCipher::decrypt(vector_file("document-1.b64"), kVectorPass);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.code, CipherError::None);
    EXPECT_EQ(result.text, vector_file("document-1.xml"));
}

TEST(StringCipher, EncryptsTheSharedDocumentExactly) {
    // Passing the salt and vector makes the output repeatable, so it can be compared whole.
    const auto result =
        StringCipher::encrypt(vector_file("document-1.xml"), kVectorPass, kVectorSalt, kVectorIv);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, vector_file("document-1.b64"));
}

TEST(StringCipher, DecryptsADocumentFileWithLineBreaks) {
    const std::string flat = vector_file("document-1.b64");
    std::string wrapped;
    for (std::size_t i = 0; i < flat.size(); i += 76) wrapped += flat.substr(i, 76) + "\r\n";
    const auto result = StringCipher::decrypt("\n" + wrapped + "\n", kVectorPass);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, vector_file("document-1.xml"));
}

TEST(StringCipher, RoundTripsWithFreshSaltAndVector) {
    const std::string texts[] = {
        "",
        "<config/>",
        std::string(31, 'x'),
        std::string(32, 'x'),  // a whole block of plain text gets a whole block of padding
        std::string(33, 'x'),
        "<t>\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae</t>",
        vector_file("document-1.xml"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const auto sealed = StringCipher::encrypt(text, "round trip");
        ASSERT_TRUE(sealed.ok) << sealed.error;
        const auto decoded = base64::decode(sealed.text);
        ASSERT_TRUE(decoded.ok);
        // The header is 64 bytes and padding adds 1 to 32 bytes: 31 bytes of text give 96 in all,
        // while 32 give 128.
        EXPECT_EQ(decoded.bytes.size(), 64 + (text.size() / 32 + 1) * 32);

        const auto opened = StringCipher::decrypt(sealed.text, "round trip");
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(opened.text, text);
    }
    const auto a = StringCipher::encrypt("same", "pass");
    const auto b = StringCipher::encrypt("same", "pass");
    // 86 characters carry 516 bits, the 512 of the salt and vector plus four of the cipher text.
    EXPECT_NE(a.text.substr(0, 86), b.text.substr(0, 86)) << "salt and vector are fresh each time";
}

TEST(StringCipher, EntropyIsRandom) {
    const auto a = StringCipher::random_entropy();
    const auto b = StringCipher::random_entropy();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Pins the numbers seal_raw repeats. The document stores no iteration count, so a change here
    // would leave existing documents unreadable.
    static_assert(StringCipher::kKeyBits == 256 && StringCipher::kDerivationIterations == 1000);
}

struct Bad {
    const char* name;
    std::string document;
    const char* pass;
    CipherError code;
};

std::vector<Bad> bad_documents() {
    const std::string good = vector_file("document-1.b64");
    std::string foreign = good;
    foreign[100] = '*';
    std::string pad_inside = good;
    pad_inside[40] = '=';
    const Bytes doc_bytes = base64::decode(good).bytes;
    // Cuts the raw bytes and encodes them again, so the base64 is well formed and only the length
    // can be at fault. The count must not exceed the document's size.
    auto prefix = [&](std::size_t n) { return base64::encode(std::span(doc_bytes.data(), n)); };
    Bytes partial = doc_bytes;
    partial.insert(partial.end(), {1, 2, 3, 4, 5});
    // 512 bytes are the 64-byte header and 14 whole blocks, so the encoded noise gets as far as
    // the padding check. The fixed seed keeps its outcome the same on each run.
    Bytes noise = random_bytes(512, 7);
    // In the UTF-8 rows the padding is valid, so that the text check is reached: {0xc0, 0xaf, 2,
    // 2} loses its two pad bytes and leaves an overlong sequence at the end. In the row of 31
    // bytes of 32, the last byte claims 32 but the farthest one is an 'a'.
    return {
        {"Empty", "", kVectorPass, CipherError::TooShort},
        {"OnlyWhitespace", " \r\n \n", kVectorPass, CipherError::TooShort},
        {"NonAlphabetCharacter", foreign, kVectorPass, CipherError::InvalidBase64},
        {"PaddingInTheMiddle", pad_inside, kVectorPass, CipherError::InvalidBase64},
        {"TruncatedBase64", good.substr(0, good.size() - 1), kVectorPass,
         CipherError::InvalidBase64},
        {"ShorterThanHeader", prefix(40), kVectorPass, CipherError::TooShort},
        {"OneByteShortOfHeader", prefix(63), kVectorPass, CipherError::TooShort},
        {"HeaderOnly", prefix(64), kVectorPass, CipherError::NoCipherText},
        {"PartialBlock", base64::encode(partial), kVectorPass, CipherError::PartialBlock},
        {"HalfABlock", prefix(64 + 16), kVectorPass, CipherError::PartialBlock},
        {"WrongPassPhrase", good, "Vector1Pass2025", CipherError::BadPadding},
        {"EmptyPassPhrase", good, "", CipherError::BadPadding},
        {"LastBlockCut", prefix(doc_bytes.size() - 32), kVectorPass, CipherError::BadPadding},
        {"RandomBytes", std::string(noise.begin(), noise.end()), kVectorPass,
         CipherError::InvalidBase64},
        {"RandomBase64", base64::encode(noise), kVectorPass, CipherError::BadPadding},
        // Decrypted tails: padding that cannot be, and plain text that is not UTF-8.
        {"PadByteZero", seal_raw(with_tail(2, {0}), "p"), "p", CipherError::BadPadding},
        {"PadLongerThanABlock", seal_raw(with_tail(2, Bytes(33, 33)), "p"), "p",
         CipherError::BadPadding},
        {"PadBytesDisagree", seal_raw(with_tail(1, {3, 2, 3}), "p"), "p", CipherError::BadPadding},
        // Every padding byte counts: the nearest one before the last, and the farthest.
        {"PadWrongOnePlaceBeforeTheEnd", seal_raw(with_tail(1, {1, 2}), "p"), "p",
         CipherError::BadPadding},
        {"PadWrongAtItsFarEnd", seal_raw(with_tail(2, Bytes(31, 32)), "p"), "p",
         CipherError::BadPadding},
        {"PadLongerThanText", seal_raw(with_tail(1, Bytes(32, 0xfa)), "p"), "p",
         CipherError::BadPadding},
        {"OverlongUtf8", seal_raw(with_tail(1, {0xc0, 0xaf, 2, 2}), "p"), "p",
         CipherError::InvalidUtf8},
        {"SurrogateUtf8", seal_raw(with_tail(1, {0xed, 0xa0, 0x80, 1}), "p"), "p",
         CipherError::InvalidUtf8},
        {"TruncatedUtf8", seal_raw(with_tail(1, {0xe2, 0x82, 1}), "p"), "p",
         CipherError::InvalidUtf8},
        {"BeyondUnicodeUtf8", seal_raw(with_tail(1, {0xf4, 0x90, 0x80, 0x80, 1}), "p"), "p",
         CipherError::InvalidUtf8},
    };
}

TEST(StringCipher, BadDocumentsFailWithTheirOwnError) {
    std::map<CipherError, std::set<std::string>> messages;
    for (const Bad& bad : bad_documents()) {
        SCOPED_TRACE(bad.name);
        const auto result = StringCipher::decrypt(bad.document, bad.pass);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(static_cast<bool>(result));
        EXPECT_EQ(result.code, bad.code) << result.error;
        EXPECT_TRUE(result.text.empty());
        ASSERT_FALSE(result.error.empty());
        // The message must not reveal the pass phrase. An empty one would be found in any string,
        // and a single letter in ordinary words, so both are passed over.
        if (std::string_view(bad.pass).size() > 1) {
            EXPECT_EQ(result.error.find(bad.pass), std::string::npos);
        }
        // Drop the figures so messages compare by kind.
        std::string shape;
        for (char c : result.error) {
            if (c < '0' || c > '9') shape += c;
        }
        // The set folds rows of one code with the same wording, so a figure such as a position
        // does not count as a new message.
        messages[result.code].insert(shape.substr(0, 24));
    }
    // No two kinds of failure share a message.
    std::set<std::string> all;
    for (const auto& [code, shapes] : messages) {
        // Each set is already free of repeats, so a failed insert means two different codes share
        // a wording.
        for (const auto& s : shapes) EXPECT_TRUE(all.insert(s).second) << s;
    }
}

// Without this check encrypt could produce a document that decrypt then refuses, since decrypt
// applies the same rule to these sequences.
TEST(StringCipher, RefusesToEncryptTextThatIsNotUtf8) {
    for (const char* text :
         {"\xc0\xaf", "a\x80", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80", "\xff"}) {
        const auto result = StringCipher::encrypt(text, "p");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.code, CipherError::InvalidUtf8);
    }
}

TEST(StringCipher, AWrongPassPhraseIsNamedEvenWhenItsPaddingHappensToReadAsValid) {
    // About one wrong key in 256 leaves a last byte that reads as valid padding; the text
    // behind it is then noise that fails the UTF-8 check, and still names the likely cause.
    StringCipher::Entropy salt{}, iv{};
    int padding_looked_valid = 0;
    for (int i = 0; i < 2048 && padding_looked_valid == 0; ++i) {
        // Spreads the counter over two salt bytes, as 2048 values do not fit in one: 300 becomes
        // 44 and 1. Each salt derives a new wrong key, while the run as a whole stays repeatable.
        salt[0] = static_cast<std::uint8_t>(i);
        salt[1] = static_cast<std::uint8_t>(i >> 8);
        const auto sealed = StringCipher::encrypt("<Config/>", "RightPhrase1", salt, iv);
        ASSERT_TRUE(sealed.ok) << sealed.error;
        const auto opened = StringCipher::decrypt(sealed.text, "WrongPhrase2");
        ASSERT_FALSE(opened.ok);
        EXPECT_NE(opened.error.find("wrong pass phrase"), std::string::npos) << opened.error;
        // InvalidUtf8 shows that the padding check was passed. The loop ends at the first such
        // case, which is why the count below can only be 0 or 1.
        if (opened.code == CipherError::InvalidUtf8) ++padding_looked_valid;
    }
    EXPECT_EQ(padding_looked_valid, 1)
        << "no wrong key among 2048 salts left valid-looking padding";
}

}  // namespace
}  // namespace ads
