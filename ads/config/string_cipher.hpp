#pragma once
// Seals and opens configuration documents. A document is one Base64 text of
//     salt (32 bytes) | initialisation vector (32 bytes) | cipher text (whole 32-byte blocks)
// where the cipher text is the UTF-8 plain text under Rijndael-256/256 in CBC mode with PKCS#7
// padding, keyed by PBKDF2-HMAC-SHA1 of the pass phrase over the salt.
//
// Nothing here throws and nothing here logs: failures come back as values whose messages never
// contain the pass phrase, so callers can show them as they are.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ads {

enum class CipherError {
    None,
    InvalidBase64,  // the document text is not strict Base64
    TooShort,       // fewer than 64 bytes: no room for salt and initialisation vector
    NoCipherText,   // salt and initialisation vector but not a single block after them
    PartialBlock,   // cipher text is not a whole number of 32-byte blocks
    BadPadding,     // what a wrong pass phrase (or a damaged document) looks like
    InvalidUtf8,    // decrypted bytes, or the text to encrypt, are not UTF-8
    NoEntropy,      // the system's random source failed
    KeyDerivation,  // the key derivation itself failed
};

struct CipherResult {
    bool ok = false;
    CipherError code = CipherError::None;
    std::string text;   // when ok: the plain text (decrypt) or the document (encrypt)
    std::string error;  // when not ok: a message fit to show a developer

    explicit operator bool() const { return ok; }
};

class StringCipher {
  public:
    using Entropy = std::array<std::uint8_t, 32>;

    static constexpr int kKeyBits = 256;  // bits, for the key and for the block
    static constexpr int kDerivationIterations = 1000;

    StringCipher() = delete;

    static CipherResult decrypt(std::string_view cipher_text, std::string_view pass_phrase);

    // Fresh random salt and initialisation vector for every document.
    static CipherResult encrypt(std::string_view plain_text, std::string_view pass_phrase);

    // Fixed salt and initialisation vector: for reproducible documents and tests only, since
    // reusing them across documents leaks which documents share a prefix.
    static CipherResult encrypt(std::string_view plain_text, std::string_view pass_phrase,
                                const Entropy& salt, const Entropy& iv);

    // 32 bytes from the system's cryptographic random source; empty if it failed.
    static std::optional<Entropy> random_entropy();
};

}  // namespace ads
