#pragma once
// Turns the bytes of a downloaded or cached promotion picture into pixels the UI can show.
// Only PNG and JPEG are accepted: they are what the publisher serves, and every other decoder
// would be attack surface for files fetched from the network.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/ui/image.hpp"

namespace ads {

// A picture wider or taller than this is refused before any pixel memory is taken: a forged
// header could otherwise ask for gigabytes.
inline constexpr int kMaxPictureSide = 4096;

// RGBA pixels of a PNG or JPEG, rows top to bottom, with `source` recorded for logs; none
// (and, when `why` is given, a short reason) for anything that does not decode.
std::optional<ui::Texture> decode_image(std::span<const std::uint8_t> bytes, std::string source,
                                        std::string* why = nullptr);

}  // namespace ads
