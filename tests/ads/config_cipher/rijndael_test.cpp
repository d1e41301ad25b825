/*
 * Tests a cipher with 32-byte blocks and 32-byte keys in layers. Fixed vectors pin the
 * single-block functions, and CBC is then rebuilt from the block function and compared with the
 * library's own chaining. The last tests cover overlapping buffers and refused sizes.
 */
#include "ads/config/rijndael.hpp"

#include <gtest/gtest.h>

#include "tests/ads/config_cipher/test_bytes.hpp"

namespace ads {
namespace {

using cipher_test::Bytes;
using cipher_test::from_hex;
using cipher_test::random_bytes;
using cipher_test::to_hex;

// Hex must be lower case and 64 digits long: from_hex throws on capitals, and results are compared
// as the strings to_hex makes.
struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Fixed expectations computed by an independent implementation.
constexpr BlockVector kBlockVectors[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "c6227e7740b7e53b5cb77865278eab0726f62366d9aabad908936123a1fc8af3"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff102132435465768798a9bacbdcedfe0f",
     "288fa9d23d00d9dc0a39b33fa92867c6488b5e0f18a6f74c072078ec815462e6"},
    {"a5a2abb0b9868f949d9ae3e8f1fec7ccd5d2db2029363f040d0a1318616e777c",
     "3c495663707d8a97a4b1becbd8e5f2ff0c192633404d5a6774818e9ba8b5c2cf",
     "8ba1c83a60d735d67b5548031051ff9c522c1ec08707fd26848472ce5fc963db"},
};

// The fixed-size span takes its length on trust, so the key must hold at least 32 bytes.
Rijndael256 cipher_for(const Bytes& key) {
    return Rijndael256(std::span<const std::uint8_t, 32>(key.data(), 32));
}

TEST(Rijndael256, SingleBlockVectorsBothWays) {
    for (const auto& v : kBlockVectors) {
        SCOPED_TRACE(v.key);
        const Rijndael256 cipher = cipher_for(from_hex(v.key));
        const Bytes plain = from_hex(v.plain);
        Rijndael256::Block out{};
        cipher.encrypt_block(std::span<const std::uint8_t, 32>(plain.data(), 32), out);
        EXPECT_EQ(to_hex(Bytes(out.begin(), out.end())), v.cipher);

        // Decryption starts from the table, not from the block just encrypted, so an encryption
        // fault cannot hide or cause a failure here.
        const Bytes encrypted = from_hex(v.cipher);
        cipher.decrypt_block(std::span<const std::uint8_t, 32>(encrypted.data(), 32), out);
        EXPECT_EQ(to_hex(Bytes(out.begin(), out.end())), v.plain);
    }
}

TEST(Rijndael256, CbcChainsEachBlockIntoTheNext) {
    const Bytes key = random_bytes(32, 1);
    const Bytes iv = random_bytes(32, 2);
    const Bytes plain = random_bytes(3 * 32, 3);
    const Rijndael256 cipher = cipher_for(key);
    std::span<const std::uint8_t, 32> iv_span(iv.data(), 32);

    Bytes cbc(plain.size());
    ASSERT_TRUE(cipher.cbc_encrypt(iv_span, plain, cbc));

    // C[i] = E(P[i] ^ C[i-1]) with C[-1] = IV, spelt out block by block.
    Rijndael256::Block chain;
    std::copy(iv.begin(), iv.end(), chain.begin());
    for (std::size_t b = 0; b < 3; ++b) {
        for (std::size_t i = 0; i < 32; ++i) chain[i] ^= plain[b * 32 + i];
        // Encrypts in place: chain goes in as plain text XOR the previous cipher block and comes
        // out as this cipher block, ready for the next XOR.
        cipher.encrypt_block(chain, chain);
        EXPECT_TRUE(std::equal(chain.begin(), chain.end(), cbc.begin() + b * 32)) << "block " << b;
    }

    Bytes back(cbc.size());
    ASSERT_TRUE(cipher.cbc_decrypt(iv_span, cbc, back));
    EXPECT_EQ(back, plain);
}

TEST(Rijndael256, CbcInPlaceMatchesSeparateBuffers) {
    const Bytes key = random_bytes(32, 4);
    const Bytes iv = random_bytes(32, 5);
    const Bytes plain = random_bytes(1024, 6);
    const Rijndael256 cipher = cipher_for(key);
    std::span<const std::uint8_t, 32> iv_span(iv.data(), 32);

    Bytes separate(plain.size());
    ASSERT_TRUE(cipher.cbc_encrypt(iv_span, plain, separate));
    Bytes in_place = plain;
    ASSERT_TRUE(cipher.cbc_encrypt(iv_span, in_place, in_place));
    EXPECT_EQ(in_place, separate);

    // Decrypting in place is the harder direction: each cipher block is needed again to unmask the
    // next one, after its own place has been overwritten with plain text.
    ASSERT_TRUE(cipher.cbc_decrypt(iv_span, in_place, in_place));
    EXPECT_EQ(in_place, plain);
}

TEST(Rijndael256, CbcRefusesPartialBlocksAndShortOutput) {
    const Bytes key(32, 0);
    const Bytes iv(32, 0);
    const Rijndael256 cipher = cipher_for(key);
    std::span<const std::uint8_t, 32> iv_span(iv.data(), 32);

    struct Case {
        std::size_t in;
        std::size_t out;
    };
    // Each row breaks one rule. 31 and 33 are not whole blocks but have room enough in the output;
    // 64 is two whole blocks, with an output one byte short.
    for (const Case c : {Case{31, 32}, Case{33, 64}, Case{64, 63}}) {
        SCOPED_TRACE("in " + std::to_string(c.in) + ", out " + std::to_string(c.out));
        const Bytes in(c.in, 0x11);
        // The 0xee filling differs from the input, and both calls share the buffer, so a stray
        // write by either shows in the comparison below.
        Bytes out(c.out, 0xee);
        EXPECT_FALSE(cipher.cbc_encrypt(iv_span, in, out));
        EXPECT_FALSE(cipher.cbc_decrypt(iv_span, in, out));
        EXPECT_EQ(out, Bytes(c.out, 0xee)) << "nothing is written on refusal";
    }
}

}  // namespace
}  // namespace ads
