#include "ads/config/string_cipher.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "ads/config/base64.hpp"
#include "ads/config/rijndael.hpp"

namespace ads {
namespace {

constexpr std::size_t kKeyBytes = StringCipher::kKeyBits / 8;
constexpr std::size_t kBlock = Rijndael256::kBlockSize;
constexpr std::size_t kSaltBytes = kKeyBytes;
constexpr std::size_t kHeader = kSaltBytes + kBlock;

// Salt and initialisation vector both come from the same 256-bit generator, and the error texts in
// Decrypt spell out 64 and 32 bytes. A change of size has to touch all of these.
static_assert(kKeyBytes == Rijndael256::kKeySize && kBlock == kKeyBytes);

CipherResult failure(CipherError code, std::string message) {
    CipherResult r;
    r.code = code;
    r.error = std::move(message);
    return r;
}

CipherResult success(std::string text) {
    CipherResult r;
    r.ok = true;
    r.text = std::move(text);
    return r;
}

// Wipes the derived key however the caller leaves.
struct DerivedKey {
    Rijndael256::Key bytes{};
    ~DerivedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

bool derive_key(std::string_view pass_phrase, std::span<const std::uint8_t> salt, DerivedKey& key) {
    return PKCS5_PBKDF2_HMAC(pass_phrase.data(), static_cast<int>(pass_phrase.size()), salt.data(),
                             static_cast<int>(salt.size()), StringCipher::kDerivationIterations,
                             EVP_sha1(), static_cast<int>(key.bytes.size()), key.bytes.data()) == 1;
}

// Position of the first byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included), or npos when the whole text is well formed.
std::size_t first_invalid_utf8(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return i;
        }
        if (n - i < len) return i;
        if (s[i + 1] < lo || s[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return i;
        }
        i += len;
    }
    return std::string_view::npos;
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Length of valid PKCS#7 padding at the end of data, or 0. Looks at every candidate byte
// whatever their values, so the time taken says nothing about where the padding broke.
std::size_t padding_length(std::span<const std::uint8_t> data) {
    const std::size_t pad = data.back();
    unsigned bad = static_cast<unsigned>(pad == 0) | static_cast<unsigned>(pad > kBlock);
    for (std::size_t k = 1; k <= kBlock; ++k) {
        unsigned in_pad = static_cast<unsigned>(k <= pad);
        bad |= in_pad & static_cast<unsigned>(data[data.size() - k] != pad);
    }
    return bad ? 0 : pad;
}

}  // namespace

std::optional<StringCipher::Entropy> StringCipher::random_entropy() {
    Entropy e{};
    if (RAND_bytes(e.data(), static_cast<int>(e.size())) != 1) return std::nullopt;
    return e;
}

CipherResult StringCipher::encrypt(std::string_view plain_text, std::string_view pass_phrase) {
    auto salt = random_entropy();
    auto iv = random_entropy();
    if (!salt || !iv) {
        return failure(CipherError::NoEntropy, "the system's random source failed");
    }
    return encrypt(plain_text, pass_phrase, *salt, *iv);
}

CipherResult StringCipher::encrypt(std::string_view plain_text, std::string_view pass_phrase,
                                   const Entropy& salt, const Entropy& iv) {
    // Refused here because decrypt would refuse the document later, far from the cause.
    if (std::size_t bad = first_invalid_utf8(bytes_of(plain_text)); bad != std::string_view::npos) {
        return failure(CipherError::InvalidUtf8,
                       "plain text is not valid UTF-8 (byte " + std::to_string(bad) + ")");
    }

    DerivedKey key;
    if (!derive_key(pass_phrase, salt, key)) {
        return failure(CipherError::KeyDerivation, "key derivation failed");
    }
    const Rijndael256 cipher(key.bytes);

    const std::size_t pad = kBlock - plain_text.size() % kBlock;
    std::vector<std::uint8_t> doc(kHeader + plain_text.size() + pad);
    std::memcpy(doc.data(), salt.data(), kSaltBytes);
    std::memcpy(doc.data() + kSaltBytes, iv.data(), kBlock);
    if (!plain_text.empty())
        std::memcpy(doc.data() + kHeader, plain_text.data(), plain_text.size());
    std::memset(doc.data() + kHeader + plain_text.size(), static_cast<int>(pad), pad);

    std::span<std::uint8_t> body(doc.data() + kHeader, doc.size() - kHeader);
    cipher.cbc_encrypt(iv, body, body);
    return success(base64::encode(doc));
}

CipherResult StringCipher::decrypt(std::string_view cipher_text, std::string_view pass_phrase) {
    base64::DecodeResult decoded = base64::decode(cipher_text, base64::Whitespace::SkipLineBreaks);
    if (!decoded.ok) {
        return failure(CipherError::InvalidBase64,
                       "document is not valid Base64: " + decoded.error);
    }
    std::vector<std::uint8_t>& doc = decoded.bytes;
    if (doc.size() < kHeader) {
        return failure(CipherError::TooShort,
                       "document is too short: " + std::to_string(doc.size()) +
                           " bytes, at least 64 needed for salt and initialisation vector");
    }
    const std::size_t body_size = doc.size() - kHeader;
    if (body_size == 0) {
        return failure(CipherError::NoCipherText,
                       "document holds no cipher text after its salt and initialisation vector");
    }
    if (body_size % kBlock != 0) {
        return failure(CipherError::PartialBlock,
                       "cipher text of " + std::to_string(body_size) +
                           " bytes is not a whole number of 32-byte blocks");
    }

    std::span<const std::uint8_t> salt(doc.data(), kSaltBytes);
    std::span<const std::uint8_t, kBlock> iv(doc.data() + kSaltBytes, kBlock);
    std::span<std::uint8_t> body(doc.data() + kHeader, body_size);

    DerivedKey key;
    if (!derive_key(pass_phrase, salt, key)) {
        return failure(CipherError::KeyDerivation, "key derivation failed");
    }
    Rijndael256(key.bytes).cbc_decrypt(iv, body, body);

    const std::size_t pad = padding_length(body);
    if (pad == 0) {
        OPENSSL_cleanse(body.data(), body.size());
        return failure(
            CipherError::BadPadding,
            "padding is invalid after decryption: wrong pass phrase or damaged document");
    }
    std::span<const std::uint8_t> plain = body.first(body_size - pad);
    if (std::size_t bad = first_invalid_utf8(plain); bad != std::string_view::npos) {
        OPENSSL_cleanse(body.data(), body.size());
        // encrypt refuses text that is not UTF-8, so this is a wrong pass phrase whose padding
        // happened to read as valid (about one time in 256), or a damaged document.
        return failure(CipherError::InvalidUtf8, "decrypted text is not valid UTF-8 (byte " +
                                                     std::to_string(bad) +
                                                     "): wrong pass phrase or damaged document");
    }
    std::string text(reinterpret_cast<const char*>(plain.data()), plain.size());
    OPENSSL_cleanse(body.data(), body.size());
    return success(std::move(text));
}

}  // namespace ads
