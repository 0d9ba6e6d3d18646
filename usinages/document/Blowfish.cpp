/*
 * Computes the cipher's starting tables from the digits of pi at run time, mixes a key into them,
 * and uses the result to encipher and decipher buffers. PiFractionWords supplies the words; the
 * constructor copies them, folds in the key and then replaces both tables by running EncipherBlock
 * over and over, so that function has to work on tables that are still being built. Encipher and
 * Decipher split a buffer into 8-byte blocks and pass each one through the matching block
 * function, which only reads the tables.
 */
#include "document/Blowfish.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// 1042 words: the 18 of m_P first, then the four boxes of 256, in the order the constructor copies
// them.
constexpr int kPiWords = 18 + 4 * 256;

// atan(1 / x) in fixed point: word 0 the integer part, then 'words' fractional words.
std::vector<uint32_t> ArcTanInverse(uint32_t x, size_t words)
{
    std::vector<uint32_t> sum(words + 1, 0), term(words + 1, 0), part(words + 1, 0);
    // Long division from the most significant word down, the remainder carried into the next. True
    // when the quotient is zero in every word, which is how the series below knows that it has run
    // out of precision.
    const auto divide = [](std::vector<uint32_t>& v, uint64_t d) {
        uint64_t rest = 0;
        bool zero = true;
        for (uint32_t& w : v) {
            const uint64_t cur = (rest << 32) | w;
            w = static_cast<uint32_t>(cur / d);
            rest = cur % d;
            zero = zero && w == 0;
        }
        return zero;
    };
    const auto add = [](std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool subtract) {
        uint64_t carry = 0;
        for (size_t i = a.size(); i-- > 0;) {
            if (!subtract) {
                const uint64_t s = static_cast<uint64_t>(a[i]) + b[i] + carry;
                a[i] = static_cast<uint32_t>(s);
                carry = s >> 32;
            } else {
                // The borrow makes need up to 2^32, hence 64 bits. With a[i] = 0 and need = 1 the
                // word becomes 0xffffffff and 1 is borrowed from the next higher word.
                const uint64_t need = static_cast<uint64_t>(b[i]) + carry;
                carry = a[i] < need ? 1 : 0;
                a[i] = static_cast<uint32_t>(static_cast<uint64_t>(a[i]) + (carry << 32) - need);
            }
        }
    };
    term[0] = 1;
    divide(term, x);
    for (uint64_t k = 0;; ++k) {
        part = term;
        if (divide(part, 2 * k + 1))
            break;
        add(sum, part, (k & 1) != 0);
        if (divide(term, static_cast<uint64_t>(x) * x))
            break;
    }
    return sum;
}

std::vector<uint32_t> ComputePi()
{
    // Each division truncates, so four extra low words take up the accumulated error; they are
    // dropped on return.
    const size_t words = kPiWords + 4;
    std::vector<uint32_t> a = ArcTanInverse(5, words), b = ArcTanInverse(239, words);
    // pi = 16 atan(1/5) - 4 atan(1/239).
    const auto times = [](std::vector<uint32_t>& v, uint32_t m) {
        uint64_t carry = 0;
        for (size_t i = v.size(); i-- > 0;) {
            const uint64_t p = static_cast<uint64_t>(v[i]) * m + carry;
            v[i] = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
    };
    times(a, 16);
    times(b, 4);
    uint64_t borrow = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const uint64_t need = static_cast<uint64_t>(b[i]) + borrow;
        borrow = a[i] < need ? 1 : 0;
        a[i] = static_cast<uint32_t>(static_cast<uint64_t>(a[i]) + (borrow << 32) - need);
    }
    // Word 0 holds the integer part, 3, and is skipped.
    return std::vector<uint32_t>(a.begin() + 1, a.begin() + 1 + kPiWords);
}

}  // namespace

const uint32_t* PiFractionWords()
{
    // Computed once, on the first call; the pointer returned stays valid until the program's
    // static objects are destroyed.
    static const std::vector<uint32_t> pi = ComputePi();
    return pi.data();
}

CBlockCipher::~CBlockCipher() = default;

CBlowfish::CBlowfish(const char* key) : m_P(new uint32_t[18]), m_S(new uint32_t[4][256])
{
    std::strncpy(m_Key, key ? key : "", sizeof m_Key - 1);
    const uint32_t* pi = PiFractionWords();
    std::memcpy(m_P, pi, 18 * sizeof(uint32_t));
    std::memcpy(m_S, pi + 18, 4 * 256 * sizeof(uint32_t));
    const size_t length = std::strlen(m_Key);
    size_t j = 0;
    // The key repeats as often as needed, high byte first: "abc" gives 0x61626361, then a word
    // starting at 'b'. An empty key leaves the words of pi unchanged.
    for (int i = 0; i < 18; ++i) {
        uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | (length ? static_cast<unsigned char>(m_Key[j]) : 0u);
            if (length)
                j = (j + 1) % length;
        }
        m_P[i] ^= data;
    }
    // Each output pair is the input of the next call and each call uses the entries already
    // replaced, so l and r must carry over from this loop to the boxes, and the order is fixed.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncipherBlock(l, r);
        m_P[i] = l;
        m_P[i + 1] = r;
    }
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 256; i += 2) {
            EncipherBlock(l, r);
            m_S[s][i] = l;
            m_S[s][i + 1] = r;
        }
}

CBlowfish::~CBlowfish()
{
    delete[] m_P;
    delete[] m_S;
    std::memset(m_Key, 0, sizeof m_Key);
}

uint32_t CBlowfish::F(uint32_t x) const
{
    return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xff]) ^ m_S[2][(x >> 8) & 0xff]) + m_S[3][x & 0xff];
}

void CBlowfish::EncipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_P[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round, as the final two words apply to unswapped halves.
    std::swap(l, r);
    r ^= m_P[16];
    l ^= m_P[17];
    left = l;
    right = r;
}

void CBlowfish::DecipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // The same rounds with m_P taken backwards. F needs no inverse, because xoring the same value
    // twice restores the half.
    for (int i = 17; i > 1; --i) {
        l ^= m_P[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_P[1];
    l ^= m_P[0];
    left = l;
    right = r;
}

namespace {

// The top byte is widened before the shift, since a promoted int could overflow into its sign bit.
// Bytes 01 02 03 04 give 0x04030201.
uint32_t Word(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

void Put(unsigned char* p, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(w >> (8 * i));
}

}  // namespace

int CBlowfish::Encipher(const unsigned char* source, int length, unsigned char* destination)
{
    // 13 bytes become 16, 8 stay 8 and 0 stay 0.
    const int rounded = (length + 7) / 8 * 8;
    if (source != destination)
        std::memmove(destination, source, static_cast<size_t>(length));
    // Also done in place, so a shared buffer needs room for the rounded length.
    std::memset(destination + length, 0, static_cast<size_t>(rounded - length));
    for (int i = 0; i < rounded; i += 8) {
        uint32_t l = Word(destination + i), r = Word(destination + i + 4);
        EncipherBlock(l, r);
        Put(destination + i, l);
        Put(destination + i + 4, r);
    }
    return rounded;
}

int CBlowfish::Decipher(const unsigned char* source, int length, unsigned char* destination)
{
    // Whole blocks are read and written: a length of 13 touches 16 bytes of both buffers, though
    // 13 is returned.
    const int blocks = (length + 7) / 8;
    if (source != destination)
        std::memmove(destination, source, static_cast<size_t>(blocks * 8));
    for (int b = 0; b < blocks; ++b) {
        unsigned char* p = destination + 8 * b;
        uint32_t l = Word(p), r = Word(p + 4);
        DecipherBlock(l, r);
        Put(p, l);
        Put(p + 4, r);
    }
    return length;
}
