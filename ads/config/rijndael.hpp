#pragma once
// Rijndael with a 256-bit block and a 256-bit key, the cipher the configuration documents are
// sealed with. It is our own code because no well-kept cryptography library supports the
// 256-bit block size: they all ship only the variant with the block fixed at 128 bits, whose
// output differs entirely. Rounds run on lookup tables for speed; they are not hardened against
// cache-timing attacks, which need an attacker timing the process: documents are opened
// locally, so that attacker does not exist here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ads {

class Rijndael256 {
  public:
    static constexpr std::size_t kBlockSize = 32;
    static constexpr std::size_t kKeySize = 32;
    static constexpr int kRounds = 14;

    using Block = std::array<std::uint8_t, kBlockSize>;
    using Key = std::array<std::uint8_t, kKeySize>;

    // Expands the key once; every block call afterwards reuses the schedule.
    explicit Rijndael256(std::span<const std::uint8_t, kKeySize> key);
    ~Rijndael256();
    Rijndael256(const Rijndael256&) = default;
    Rijndael256& operator=(const Rijndael256&) = default;

    // One block each way; in and out may be the same block.
    void encrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                       std::span<std::uint8_t, kBlockSize> out) const;
    void decrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                       std::span<std::uint8_t, kBlockSize> out) const;

    // CBC over whole blocks, without padding. in.size() must be a multiple of kBlockSize and
    // out at least as long; otherwise nothing is written and the result is false. in and out
    // may be the same bytes (in place), but must not overlap otherwise.
    bool cbc_encrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out) const;
    bool cbc_decrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out) const;

  private:
    static constexpr std::size_t kWords = kBlockSize / 4 * (kRounds + 1);  // 120

    void encrypt_block(const std::uint8_t* in, std::uint8_t* out) const;
    void decrypt_block(const std::uint8_t* in, std::uint8_t* out) const;

    std::array<std::uint32_t, kWords> enc_{};
    // The equivalent inverse cipher's schedule: encryption keys reversed, inner ones passed
    // through InvMixColumns, so decryption runs the same table-driven round shape.
    std::array<std::uint32_t, kWords> dec_{};
};

}  // namespace ads
