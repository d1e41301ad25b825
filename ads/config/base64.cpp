/*
 * Converts bytes to padded Base64 text and back, using one 256-entry lookup table built at compile
 * time from the alphabet. Decoding runs in stages: the input is compacted, each character and the
 * padding order are checked, then the length and padding count, and only then are groups of four
 * turned into bytes. That last stage indexes and shifts without checking characters again, so it
 * depends on the earlier stages having run. Failures come back as text in the result, with
 * positions that refer to the caller's input.
 */
#include "ads/config/base64.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace ads::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, so neither can be mistaken for a six-bit value.
constexpr std::uint8_t kInvalid = 0xff;
constexpr std::uint8_t kPad = 0xfe;

constexpr std::array<std::uint8_t, 256> make_values() {
    std::array<std::uint8_t, 256> v{};
    for (auto& x : v) x = kInvalid;
    // The cast keeps the index non-negative where char is signed; the bound of 64 leaves out the
    // string's terminating NUL.
    for (std::uint8_t i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = i;
    v['='] = kPad;
    return v;
}

constexpr auto kValues = make_values();

// The newline is absent on purpose: compact() splits on it before trimming.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Printable characters are quoted and the rest shown in hex, so a space reads as "byte 0x20"
// instead of an invisible mark in the message.
std::string describe(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    char buf[32];
    if (u >= 0x21 && u < 0x7f) {
        std::snprintf(buf, sizeof buf, "'%c'", c);
    } else {
        std::snprintf(buf, sizeof buf, "byte 0x%02x", u);
    }
    return buf;
}

// The text to decode, with line breaks and the blanks around them taken out when asked;
// origin maps each kept character back to its place in the input for error messages.
struct Compacted {
    std::string text;
    std::vector<std::size_t> origin;
    std::size_t where(std::size_t i) const { return origin.empty() ? i : origin[i]; }
};

// Blanks inside a line are kept, so the character check in decode() still rejects them: "
// TQ==\r\n" becomes "TQ==", while "T Q==" fails at the space.
Compacted compact(std::string_view input, Whitespace whitespace) {
    Compacted c;
    if (whitespace == Whitespace::Reject) {
        c.text.assign(input);
        return c;
    }
    c.text.reserve(input.size());
    c.origin.reserve(input.size());
    std::size_t line_start = 0;
    while (line_start <= input.size()) {
        std::size_t line_end = input.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = input.size();
        std::size_t b = line_start;
        std::size_t e = line_end;
        while (b < e && is_blank(input[b])) ++b;
        while (e > b && is_blank(input[e - 1])) --e;
        for (std::size_t i = b; i < e; ++i) {
            c.text.push_back(input[i]);
            c.origin.push_back(i);
        }
        // Without a further newline line_end is the input size, so this steps past it and ends the
        // loop.
        line_start = line_end + 1;
    }
    return c;
}

DecodeResult fail(std::string message) {
    DecodeResult r;
    r.error = std::move(message);
    return r;
}

}  // namespace

// Each three bytes become four characters of six bits. A lone byte 0x4d (77) gives 77 >> 2 = 19,
// "T", then its low two bits shifted up, 16, "Q", so the result is "TQ==".
std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                          std::uint32_t{bytes[i + 2]};
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Reverses encode(): "TQ==" gives a = 19 and b = 16, and (19 << 2) | (16 >> 4) is 77 again. Empty
// text is valid and yields no bytes.
DecodeResult decode(std::string_view input, Whitespace whitespace) {
    const Compacted c = compact(input, whitespace);
    const std::string& text = c.text;

    // Characters first, so a stray character is named even when the length is also off.
    std::size_t pads = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t v = kValues[static_cast<unsigned char>(text[i])];
        if (v == kInvalid) {
            return fail(describe(text[i]) + " at position " + std::to_string(c.where(i)) +
                        " is not a Base64 character");
        }
        if (v == kPad) {
            ++pads;
        } else if (pads != 0) {
            // The first data character after padding fails at once, so the one before it is
            // certain to be "=".
            return fail("padding '=' at position " + std::to_string(c.where(i - 1)) +
                        " is followed by data");
        }
    }
    if (text.size() % 4 != 0) {
        return fail("length " + std::to_string(text.size()) +
                    " is not a multiple of 4 (text truncated or padding missing)");
    }
    // Needed besides the length check, since "====" has a valid length and no data after its
    // padding.
    if (pads > 2) {
        return fail("too much padding: " + std::to_string(pads) + " '=' at the end, at most 2");
    }

    DecodeResult r;
    r.bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t a = kValues[static_cast<unsigned char>(text[i])];
        std::uint32_t b = kValues[static_cast<unsigned char>(text[i + 1])];
        std::uint32_t cc = kValues[static_cast<unsigned char>(text[i + 2])];
        std::uint32_t d = kValues[static_cast<unsigned char>(text[i + 3])];
        // With at most two "=" all at the end, only the last group can hold any.
        if (d != kPad) {
            std::uint32_t v = (a << 18) | (b << 12) | (cc << 6) | d;
            r.bytes.push_back(static_cast<std::uint8_t>(v >> 16));
            r.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
            r.bytes.push_back(static_cast<std::uint8_t>(v));
        } else if (cc != kPad) {
            // Two bytes fill 16 of the 18 bits in three characters, so the third one's low two
            // bits must be zero.
            if ((cc & 0x03) != 0) {
                return fail("non-zero bits under the padding at position " +
                            std::to_string(c.where(i + 2)));
            }
            std::uint32_t v = (a << 18) | (b << 12) | (cc << 6);
            r.bytes.push_back(static_cast<std::uint8_t>(v >> 16));
            r.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        } else {
            // One byte takes only the top two bits of the second character. "TR==" has b = 17,
            // whose low four bits are 1, so it is refused instead of decoding to the same byte as
            // "TQ==".
            if ((b & 0x0f) != 0) {
                return fail("non-zero bits under the padding at position " +
                            std::to_string(c.where(i + 1)));
            }
            std::uint32_t v = (a << 18) | (b << 12);
            r.bytes.push_back(static_cast<std::uint8_t>(v >> 16));
        }
    }
    r.ok = true;
    return r;
}

}  // namespace ads::base64
