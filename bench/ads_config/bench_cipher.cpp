// Document cipher throughput. The system's AES-256-CBC runs beside our Rijndael-256 only to give
// the figures a scale: it is a different cipher, usually on dedicated instructions.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ads/config/rijndael.hpp"
#include "ads/config/string_cipher.hpp"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// The fixed seed gives the same bytes on every run, so figures from two runs compare like with
// like. Each call starts the generator afresh, which makes a shorter result the beginning of a
// longer one.
std::vector<std::uint8_t> noise(std::size_t n) {
    std::mt19937 gen(2026);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

// One MiB through the cipher in CBC mode, one direction, per iteration.
void rijndael_cbc(benchmark::State& state, bool decrypt) {
    const auto key = noise(32);
    const auto iv = noise(32);
    const auto in = noise(kMiB);
    // The buffers and the cipher object are made before the loop, so their cost stays out of the
    // figure.
    std::vector<std::uint8_t> out(in.size());
    const ads::Rijndael256 cipher(std::span<const std::uint8_t, 32>(key.data(), 32));
    const std::span<const std::uint8_t, 32> chain(iv.data(), 32);
    for (auto _ : state) {
        if (decrypt)
            cipher.cbc_decrypt(chain, in, out);
        else
            cipher.cbc_encrypt(chain, in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_Rijndael256CbcDecrypt(benchmark::State& state) {
    rijndael_cbc(state, true);
}
BENCHMARK(BM_Rijndael256CbcDecrypt);

void BM_Rijndael256CbcEncrypt(benchmark::State& state) {
    rijndael_cbc(state, false);
}
BENCHMARK(BM_Rijndael256CbcEncrypt);

void BM_OpenSslAes256CbcDecrypt(benchmark::State& state) {
    const auto key = noise(32);
    const auto iv = noise(16);
    const auto in = noise(kMiB);
    // EVP_DecryptUpdate may need room for one block beyond its input, hence the extra 16 bytes.
    std::vector<std::uint8_t> out(in.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        // Starting again from the key and iv keeps the passes identical, as the chaining would
        // otherwise carry on from the previous pass. It also puts the key setup into the measured
        // time.
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
        // Noise does not end in valid padding, and with padding on the last block would be held
        // back for a final call; off, the update writes the whole MiB.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_OpenSslAes256CbcDecrypt);

std::string sample_document(std::size_t size) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n";
    // The 10 is the length of the closing "</config>\n". For 4096 the loop stops at the first
    // length of 4086 or more, so the document is at least 4096 bytes and less than one line over.
    // The subtraction is unsigned, so `size` must be at least 10.
    for (int i = 0; xml.size() < size - 10; ++i) {
        xml += "  <Placement id=\"p" + std::to_string(i) +
               "\" network=\"house\" weight=\"10\" cap=\"3\" enabled=\"true\"/>\n";
    }
    return xml + "</config>\n";
}

// A whole document open: PBKDF2's thousand HMAC rounds dominate, not the cipher.
void BM_StringCipherDecrypt4KiB(benchmark::State& state) {
    const std::string plain = sample_document(4096);
    // Sealed once, outside the timing; the loop opens the same text each time.
    const auto sealed = ads::StringCipher::encrypt(plain, "bench pass phrase");
    if (!sealed.ok) {
        state.SkipWithError(sealed.error.c_str());
        return;
    }
    for (auto _ : state) {
        auto opened = ads::StringCipher::decrypt(sealed.text, "bench pass phrase");
        benchmark::DoNotOptimize(opened.text.data());
    }
    // Counts the plain bytes, not the longer sealed text, so the rate is in document bytes opened.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_StringCipherDecrypt4KiB);

}  // namespace
