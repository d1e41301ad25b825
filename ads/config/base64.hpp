#pragma once
// Base64 with the standard alphabet and "=" padding. Decoding is strict so that a damaged or
// hand-edited document is reported as such instead of decoding to different bytes: anything
// outside the alphabet, a length that is not a multiple of four, "=" anywhere but the last one
// or two places, and non-zero bits under the padding are all errors.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ads::base64 {

enum class Whitespace {
    Reject,          // the text must be nothing but Base64
    SkipLineBreaks,  // as in a document file: lines are joined, each trimmed of blanks first
};

struct DecodeResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;  // when ok
    std::string error;                // when not ok; positions count bytes of the input text
};

std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

DecodeResult decode(std::string_view text, Whitespace whitespace = Whitespace::Reject);

}  // namespace ads::base64
