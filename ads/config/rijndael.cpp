/*
 * Encrypts and decrypts 32-byte blocks with the eight-column form of Rijndael and chains them in
 * CBC mode. AES fixes its block at 16 bytes, so an AES routine cannot stand in for this one.
 * Lookup tables are built at compile time from field arithmetic; the constructor expands the key
 * into an encryption schedule and derives a reversed one for decryption. Block calls only read
 * these schedules and keep their state on the stack. Padding is left to the caller.
 */
#include "ads/config/rijndael.hpp"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

namespace ads {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// ---- GF(2^8) arithmetic and the tables, all computed at compile time ----

constexpr u8 xtime(u8 x) {
    return static_cast<u8>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Adds up a doubled once per bit of b, taking only the set bits. For gmul(0x80, 3), r takes 0x80,
// a becomes 0x1b, and r ends at 0x9b.
constexpr u8 gmul(u8 a, u8 b) {
    u8 r = 0;
    while (b != 0) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

constexpr std::array<u8, 256> make_sbox() {
    // Powers of the generator 3 walk every non-zero element, which gives inverses cheaply.
    std::array<u8, 256> exp{};
    std::array<u8, 256> log{};
    u8 x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<u8>(i);
        x = gmul(x, 3);
    }
    std::array<u8, 256> s{};
    for (int v = 0; v < 256; ++v) {
        // The inverse of g^k is g^(255-k); zero has none and stays zero. The remainder serves v =
        // 1, whose log is 0: without it index 255 would be read, an entry the loop above never
        // filled.
        u8 inv = v == 0 ? 0 : exp[(255 - log[v]) % 255];
        u8 b = inv;
        u8 r = inv;
        // XORs the inverse with its four left rotations; adding 0x63 afterwards completes the
        // affine step, so s[0] comes out as 0x63.
        for (int k = 0; k < 4; ++k) {
            b = static_cast<u8>((b << 1) | (b >> 7));
            r ^= b;
        }
        s[v] = static_cast<u8>(r ^ 0x63);
    }
    return s;
}

constexpr std::array<u8, 256> invert(const std::array<u8, 256>& s) {
    std::array<u8, 256> inv{};
    for (int v = 0; v < 256; ++v) inv[s[v]] = static_cast<u8>(v);
    return inv;
}

// Row 0 sits in the top byte. load32, store32 and b0 to b3 rely on the same order.
constexpr u32 pack(u8 b0, u8 b1, u8 b2, u8 b3) {
    return (u32{b0} << 24) | (u32{b1} << 16) | (u32{b2} << 8) | u32{b3};
}

constexpr u32 ror8(u32 w, int times) {
    for (int i = 0; i < times; ++i) w = (w >> 8) | (w << 24);
    return w;
}

constexpr auto kSbox = make_sbox();
constexpr auto kInvSbox = invert(kSbox);

// Te<n>[x]: the MixColumns column contributed by S(x) sitting in row n.
constexpr std::array<u32, 256> make_te(int row) {
    std::array<u32, 256> t{};
    for (int x = 0; x < 256; ++x) {
        u8 s = kSbox[x];
        // For x = 0, s is 0x63, so Te0 holds 0xc66363a5 and Te1 the same column moved one row
        // down, 0xa5c66363.
        t[x] = ror8(pack(gmul(s, 2), s, s, gmul(s, 3)), row);
    }
    return t;
}

// Td<n>[x]: the InvMixColumns column contributed by InvS(x) sitting in row n.
constexpr std::array<u32, 256> make_td(int row) {
    std::array<u32, 256> t{};
    for (int x = 0; x < 256; ++x) {
        u8 s = kInvSbox[x];
        t[x] = ror8(pack(gmul(s, 14), gmul(s, 9), gmul(s, 13), gmul(s, 11)), row);
    }
    return t;
}

alignas(64) constexpr auto kTe0 = make_te(0);
alignas(64) constexpr auto kTe1 = make_te(1);
alignas(64) constexpr auto kTe2 = make_te(2);
alignas(64) constexpr auto kTe3 = make_te(3);
alignas(64) constexpr auto kTd0 = make_td(0);
alignas(64) constexpr auto kTd1 = make_td(1);
alignas(64) constexpr auto kTd2 = make_td(2);
alignas(64) constexpr auto kTd3 = make_td(3);

static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xed && kInvSbox[0x63] == 0x00);

constexpr int kNb = 8;  // columns of the state
// ShiftRows offsets of rows 1..3 for an eight-column state.
constexpr int kC1 = 1;
// Rows 2 and 3 shift by 3 and 4 here, not by 2 and 3 as with four columns. Other offsets would
// give a different cipher, and existing data would no longer decrypt.
constexpr int kC2 = 3;
constexpr int kC3 = 4;

constexpr u32 b0(u32 w) {
    return w >> 24;
}
constexpr u32 b1(u32 w) {
    return (w >> 16) & 0xff;
}
constexpr u32 b2(u32 w) {
    return (w >> 8) & 0xff;
}
constexpr u32 b3(u32 w) {
    return w & 0xff;
}

inline u32 load32(const u8* p) {
    return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | u32{p[3]};
}

inline void store32(u8* p, u32 w) {
    p[0] = static_cast<u8>(w >> 24);
    p[1] = static_cast<u8>(w >> 16);
    p[2] = static_cast<u8>(w >> 8);
    p[3] = static_cast<u8>(w);
}

// Rounds are spelt out per column through index packs so every build, not only -O3, keeps the
// state in registers instead of looping over it.
template <std::size_t... J>
inline void enc_round(const u32* s, u32* t, const u32* rk, std::index_sequence<J...>) {
    ((t[J] = kTe0[b0(s[J])] ^ kTe1[b1(s[(J + kC1) % kNb])] ^ kTe2[b2(s[(J + kC2) % kNb])] ^
             kTe3[b3(s[(J + kC3) % kNb])] ^ rk[J]),
     ...);
}

template <std::size_t... J>
inline void enc_last(const u32* s, u8* out, const u32* rk, std::index_sequence<J...>) {
    (store32(out + 4 * J, pack(kSbox[b0(s[J])], kSbox[b1(s[(J + kC1) % kNb])],
                               kSbox[b2(s[(J + kC2) % kNb])], kSbox[b3(s[(J + kC3) % kNb])]) ^
                              rk[J]),
     ...);
}

// Shifts the opposite way to encryption: there, row 2 of column 6 comes from column (6 + 3) % 8 =
// 1; here, row 2 of column 1 comes from (1 + 8 - 3) % 8 = 6.
template <std::size_t... J>
inline void dec_round(const u32* s, u32* t, const u32* rk, std::index_sequence<J...>) {
    ((t[J] = kTd0[b0(s[J])] ^ kTd1[b1(s[(J + kNb - kC1) % kNb])] ^
             kTd2[b2(s[(J + kNb - kC2) % kNb])] ^ kTd3[b3(s[(J + kNb - kC3) % kNb])] ^ rk[J]),
     ...);
}

template <std::size_t... J>
inline void dec_last(const u32* s, u8* out, const u32* rk, std::index_sequence<J...>) {
    (store32(out + 4 * J,
             pack(kInvSbox[b0(s[J])], kInvSbox[b1(s[(J + kNb - kC1) % kNb])],
                  kInvSbox[b2(s[(J + kNb - kC2) % kNb])], kInvSbox[b3(s[(J + kNb - kC3) % kNb])]) ^
                 rk[J]),
     ...);
}

// Copies the whole block before any result is written, which lets in and out be the same buffer,
// as cbc_encrypt needs.
template <std::size_t... J>
inline void load_state(const u8* in, u32* s, const u32* rk, std::index_sequence<J...>) {
    ((s[J] = load32(in + 4 * J) ^ rk[J]), ...);
}

constexpr auto kCols = std::make_index_sequence<kNb>{};

u32 sub_word(u32 w) {
    return pack(kSbox[b0(w)], kSbox[b1(w)], kSbox[b2(w)], kSbox[b3(w)]);
}

u32 inv_mix_column(u32 w) {
    // Td tables apply InvS first, so feed them S(x) to get the bare InvMixColumns.
    return kTd0[kSbox[b0(w)]] ^ kTd1[kSbox[b1(w)]] ^ kTd2[kSbox[b2(w)]] ^ kTd3[kSbox[b3(w)]];
}

}  // namespace

Rijndael256::Rijndael256(std::span<const std::uint8_t, kKeySize> key) {
    constexpr std::size_t nk = kKeySize / 4;
    for (std::size_t i = 0; i < nk; ++i) enc_[i] = load32(key.data() + 4 * i);
    u32 rcon = 0x01;
    for (std::size_t i = nk; i < kWords; ++i) {
        u32 temp = enc_[i - 1];
        if (i % nk == 0) {
            temp = sub_word((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            // The schedule covers fifteen round keys of eight words, so the constant runs past
            // 0x80; xtime then wraps it to 0x1b where a plain shift would lose it.
            rcon = xtime(static_cast<u8>(rcon));
        } else if (i % nk == 4) {
            temp = sub_word(temp);
        }
        enc_[i] = enc_[i - nk] ^ temp;
    }

    // Reverses the round keys so decryption can also walk forwards: with 14 rounds, decryption
    // round 1 uses encryption key 13. Inner keys pass through InvMixColumns because dec_round
    // mixes before it adds the key; the first and last additions have no mixing beside them, so
    // those keys stay as they are.
    for (int round = 0; round <= kRounds; ++round) {
        for (int j = 0; j < kNb; ++j) {
            u32 w = enc_[static_cast<std::size_t>((kRounds - round) * kNb + j)];
            bool inner = round != 0 && round != kRounds;
            dec_[static_cast<std::size_t>(round * kNb + j)] = inner ? inv_mix_column(w) : w;
        }
    }
}

Rijndael256::~Rijndael256() {
    // A plain memset on a dying object may be optimised away; this call is not, so the key words
    // do leave memory.
    OPENSSL_cleanse(enc_.data(), sizeof(enc_));
    OPENSSL_cleanse(dec_.data(), sizeof(dec_));
}

void Rijndael256::encrypt_block(const std::uint8_t* in, std::uint8_t* out) const {
    const u32* rk = enc_.data();
    u32 s[kNb];
    u32 t[kNb];
    load_state(in, s, rk, kCols);
    // Thirteen full rounds: six pairs ping-ponging between s and t, then one more into t.
    for (int r = 1; r < kRounds - 1; r += 2) {
        enc_round(s, t, rk + r * kNb, kCols);
        enc_round(t, s, rk + (r + 1) * kNb, kCols);
    }
    enc_round(s, t, rk + (kRounds - 1) * kNb, kCols);
    enc_last(t, out, rk + kRounds * kNb, kCols);
}

void Rijndael256::decrypt_block(const std::uint8_t* in, std::uint8_t* out) const {
    const u32* rk = dec_.data();
    u32 s[kNb];
    u32 t[kNb];
    load_state(in, s, rk, kCols);
    for (int r = 1; r < kRounds - 1; r += 2) {
        dec_round(s, t, rk + r * kNb, kCols);
        dec_round(t, s, rk + (r + 1) * kNb, kCols);
    }
    dec_round(s, t, rk + (kRounds - 1) * kNb, kCols);
    dec_last(t, out, rk + kRounds * kNb, kCols);
}

void Rijndael256::encrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                                std::span<std::uint8_t, kBlockSize> out) const {
    encrypt_block(in.data(), out.data());
}

void Rijndael256::decrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                                std::span<std::uint8_t, kBlockSize> out) const {
    decrypt_block(in.data(), out.data());
}

bool Rijndael256::cbc_encrypt(std::span<const std::uint8_t, kBlockSize> iv,
                              std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    // Refused before anything is written: 40 bytes fail, 64 make two blocks, and empty input
    // succeeds without output. A larger out keeps its surplus bytes untouched.
    if (in.size() % kBlockSize != 0 || out.size() < in.size()) return false;
    Block chain;
    std::memcpy(chain.data(), iv.data(), kBlockSize);
    for (std::size_t off = 0; off < in.size(); off += kBlockSize) {
        for (std::size_t i = 0; i < kBlockSize; ++i) chain[i] ^= in[off + i];
        encrypt_block(chain.data(), chain.data());
        std::memcpy(out.data() + off, chain.data(), kBlockSize);
    }
    return true;
}

bool Rijndael256::cbc_decrypt(std::span<const std::uint8_t, kBlockSize> iv,
                              std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    // True means only that the lengths fitted. A wrong key also gives true, with meaningless bytes
    // in out, so the caller has to judge the plain text.
    if (in.size() % kBlockSize != 0 || out.size() < in.size()) return false;
    // Each step keeps its cipher block before writing, so decrypting in place is safe.
    Block prev;
    Block cur;
    Block plain;
    std::memcpy(prev.data(), iv.data(), kBlockSize);
    for (std::size_t off = 0; off < in.size(); off += kBlockSize) {
        std::memcpy(cur.data(), in.data() + off, kBlockSize);
        decrypt_block(cur.data(), plain.data());
        for (std::size_t i = 0; i < kBlockSize; ++i) out[off + i] = plain[i] ^ prev[i];
        prev = cur;
    }
    return true;
}

}  // namespace ads
