#include "Rijndael.h"

#include <cstring>
#include <stdexcept>

namespace {

struct Tables
{
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint8_t rcon[32];

    Tables()
    {
        // Multiplicative inverses by walking the powers of the generator 3.
        uint8_t power[255], log[256] = {};
        uint8_t x = 1;
        for (int i = 0; i < 255; ++i) {
            power[i] = x;
            log[x] = static_cast<uint8_t>(i);
            x = static_cast<uint8_t>(x ^ Times2(x));
        }
        for (int a = 0; a < 256; ++a) {
            const uint8_t inv = a == 0 ? 0 : power[(255 - log[a]) % 255];
            uint8_t s = inv;
            for (int k = 1; k <= 4; ++k)
                s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
            s ^= 0x63;
            sbox[a] = s;
            inverse[s] = static_cast<uint8_t>(a);
        }
        uint8_t r = 1;
        for (uint8_t& c : rcon) {
            c = r;
            r = Times2(r);
        }
    }
    static uint8_t Times2(uint8_t v) { return static_cast<uint8_t>((v << 1) ^ ((v & 0x80) ? 0x1b : 0)); }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

uint8_t Mul(uint8_t a, uint8_t b)
{
    uint8_t result = 0;
    while (b) {
        if (b & 1)
            result ^= a;
        a = Tables::Times2(a);
        b >>= 1;
    }
    return result;
}

// Row shifts by block size in words (4, 6, 8).
int Shift(int words, int row)
{
    static const int shifts[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
    return shifts[words == 4 ? 0 : words == 6 ? 1 : 2][row];
}

void ShiftRows(uint8_t* s, int nb, bool inverse)
{
    uint8_t t[32];
    for (int c = 0; c < nb; ++c)
        for (int r = 0; r < 4; ++r) {
            const int from = inverse ? (c - Shift(nb, r) + nb) % nb : (c + Shift(nb, r)) % nb;
            t[4 * c + r] = s[4 * from + r];
        }
    std::memcpy(s, t, static_cast<size_t>(4 * nb));
}

void MixColumns(uint8_t* s, int nb, bool inverse)
{
    const uint8_t m0 = inverse ? 14 : 2, m1 = inverse ? 11 : 3, m2 = inverse ? 13 : 1, m3 = inverse ? 9 : 1;
    for (int c = 0; c < nb; ++c) {
        uint8_t* col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = Mul(a0, m0) ^ Mul(a1, m1) ^ Mul(a2, m2) ^ Mul(a3, m3);
        col[1] = Mul(a0, m3) ^ Mul(a1, m0) ^ Mul(a2, m1) ^ Mul(a3, m2);
        col[2] = Mul(a0, m2) ^ Mul(a1, m3) ^ Mul(a2, m0) ^ Mul(a3, m1);
        col[3] = Mul(a0, m1) ^ Mul(a1, m2) ^ Mul(a2, m3) ^ Mul(a3, m0);
    }
}

}  // namespace

CRijndael::~CRijndael()
{
    std::memset(m_roundKeys, 0, sizeof m_roundKeys);
}

void CRijndael::RequireKey() const
{
    if (!m_keyed)
        throw std::runtime_error("Object not Initialized");
}

void CRijndael::MakeKey(const char* key, const char* chain, int keyLength, int blockSize)
{
    if (key == nullptr)
        throw std::runtime_error("Empty key");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        throw std::runtime_error("Incorrect key length");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32)
        throw std::runtime_error("Incorrect block length");
    const Tables& t = T();
    m_keyLength = keyLength;
    m_blockSize = blockSize;
    const int nk = keyLength / 4, nb = blockSize / 4;
    m_rounds = (nk > nb ? nk : nb) + 6;
    if (chain)
        std::memcpy(m_chain0, chain, static_cast<size_t>(blockSize));
    else
        std::memset(m_chain0, 0, sizeof m_chain0);
    std::memcpy(m_chain, m_chain0, sizeof m_chain);

    // Key expansion into nb * (rounds + 1) words, cut into round keys of nb words.
    uint8_t w[kMaxWords * (kMaxRounds + 1)][4];
    const int total = nb * (m_rounds + 1);
    for (int i = 0; i < nk; ++i)
        for (int j = 0; j < 4; ++j)
            w[i][j] = static_cast<uint8_t>(key[4 * i + j]);
    for (int i = nk; i < total; ++i) {
        uint8_t temp[4] = {w[i - 1][0], w[i - 1][1], w[i - 1][2], w[i - 1][3]};
        if (i % nk == 0) {
            const uint8_t first = temp[0];
            temp[0] = static_cast<uint8_t>(t.sbox[temp[1]] ^ t.rcon[i / nk - 1]);
            temp[1] = t.sbox[temp[2]];
            temp[2] = t.sbox[temp[3]];
            temp[3] = t.sbox[first];
        } else if (nk > 6 && i % nk == 4) {
            for (uint8_t& b : temp)
                b = t.sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[i][j] = w[i - nk][j] ^ temp[j];
    }
    for (int r = 0; r <= m_rounds; ++r)
        for (int c = 0; c < nb; ++c)
            for (int j = 0; j < 4; ++j)
                m_roundKeys[r][4 * c + j] = w[r * nb + c][j];
    std::memset(w, 0, sizeof w);
    m_keyed = true;
}

void CRijndael::ResetChain()
{
    std::memcpy(m_chain, m_chain0, sizeof m_chain);
}

void CRijndael::EncryptBlock(const char* in, char* out)
{
    RequireKey();
    const Tables& t = T();
    const int nb = m_blockSize / 4, n = m_blockSize;
    uint8_t* s = m_work;
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<uint8_t>(in[i]) ^ m_roundKeys[0][i];
    for (int round = 1; round <= m_rounds; ++round) {
        for (int i = 0; i < n; ++i)
            s[i] = t.sbox[s[i]];
        ShiftRows(s, nb, false);
        if (round != m_rounds)
            MixColumns(s, nb, false);
        for (int i = 0; i < n; ++i)
            s[i] ^= m_roundKeys[round][i];
    }
    std::memcpy(out, s, static_cast<size_t>(n));
}

void CRijndael::DecryptBlock(const char* in, char* out)
{
    RequireKey();
    const Tables& t = T();
    const int nb = m_blockSize / 4, n = m_blockSize;
    uint8_t* s = m_work;
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<uint8_t>(in[i]) ^ m_roundKeys[m_rounds][i];
    for (int round = m_rounds - 1; round >= 0; --round) {
        ShiftRows(s, nb, true);
        for (int i = 0; i < n; ++i)
            s[i] = t.inverse[s[i]];
        for (int i = 0; i < n; ++i)
            s[i] ^= m_roundKeys[round][i];
        if (round != 0)
            MixColumns(s, nb, true);
    }
    std::memcpy(out, s, static_cast<size_t>(n));
}

void CRijndael::Xor(char* block, const char* other) const
{
    RequireKey();
    for (int i = 0; i < m_blockSize; ++i)
        block[i] = static_cast<char>(block[i] ^ other[i]);
}

void CRijndael::Decrypt(const char* in, char* out, size_t length, int mode)
{
    RequireKey();
    const size_t n = static_cast<size_t>(m_blockSize);
    if (length == 0 || length % n != 0)
        throw std::runtime_error("Data not multiple of Block Size");
    char input[kMaxBlock];
    for (size_t at = 0; at < length; at += n) {
        std::memcpy(input, in + at, n);  // in and out may be the same buffer
        if (mode == CBC) {
            DecryptBlock(input, out + at);
            Xor(out + at, m_chain);
            std::memcpy(m_chain, input, n);
        } else if (mode == CFB) {
            EncryptBlock(m_chain, out + at);
            Xor(out + at, input);
            std::memcpy(m_chain, input, n);
        } else {
            DecryptBlock(input, out + at);
        }
    }
}
