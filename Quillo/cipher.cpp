/*
 * Enciphers and deciphers buffers in independent blocks of 8 bytes with Blowfish. The starting
 * tables are not stored but calculated from pi by fixed-point arithmetic, once per process, and
 * shared by all ciphers. A constructor copies them and lets Schedule mix in the key, after which
 * the tables stay unchanged until the destructor. Encode and Decode then load two words per block,
 * run the rounds in opposite orders and store the result.
 */
#include "Quillo/cipher.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The 18 words of the P-array, then four boxes of 256 words: 1042 in all, in the order Schedule
// copies them.
constexpr int kWords = 18 + 4 * 256;

// Fixed-point numbers of 32-bit words, word 0 the integer part.
using Fixed = std::vector<uint32_t>;

// Long division from the most significant word down, the remainder passing into the next word. {1,
// 0} divided by 5 gives {0, 0x33333333}. As rest stays below d, the quotient fits in 32 bits; d
// must not be zero.
void DivideBy(Fixed& a, uint32_t d)
{
    uint64_t rest = 0;
    for (uint32_t& w : a) {
        const uint64_t cur = (rest << 32) | w;
        w = static_cast<uint32_t>(cur / d);
        rest = cur % d;
    }
}

void MultiplyBy(Fixed& a, uint32_t m)
{
    uint64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const uint64_t cur = static_cast<uint64_t>(a[i]) * m + carry;
        a[i] = static_cast<uint32_t>(cur);
        carry = cur >> 32;
    }
}

void AddTo(Fixed& a, const Fixed& b, bool subtract)
{
    // Runs from the least significant word up. Since a word, its partner and the carry leave the
    // range by at most one wrap, a single correction of 2^32 is enough. Both numbers must have the
    // same length.
    int64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        int64_t cur = static_cast<int64_t>(a[i]) + (subtract ? -static_cast<int64_t>(b[i]) : static_cast<int64_t>(b[i])) + carry;
        carry = 0;
        if (cur < 0) {
            cur += int64_t(1) << 32;
            carry = -1;
        } else if (cur >= (int64_t(1) << 32)) {
            cur -= int64_t(1) << 32;
            carry = 1;
        }
        a[i] = static_cast<uint32_t>(cur);
    }
}

bool IsZero(const Fixed& a)
{
    for (uint32_t w : a)
        if (w)
            return false;
    return true;
}

// arctan(1 / x) by its series.
Fixed ArctanOfInverse(uint32_t x, size_t words)
{
    Fixed sum(words, 0), term(words, 0);
    term[0] = 1;
    DivideBy(term, x);
    sum = term;
    const uint32_t x2 = x * x;
    // term holds 1 / x^(2k+1) and is copied before the division by 2k + 1, because the next round
    // needs it undivided. For x = 5 the first round subtracts 1/375. The loop ends when term has
    // shrunk to zero, so x must be at least 2, and x * x must fit in 32 bits.
    for (uint32_t k = 1; !IsZero(term); ++k) {
        DivideBy(term, x2);
        Fixed t = term;
        DivideBy(t, 2 * k + 1);
        AddTo(sum, t, k % 2 == 1);
    }
    return sum;
}

// The initial P-array and S-boxes: the fraction of pi in hexadecimal, 32 bits a word, computed
// once (Machin: pi = 16 arctan(1/5) - 4 arctan(1/239)).
const uint32_t* PiWords()
{
    static uint32_t words[kWords];
    static std::once_flag once;
    std::call_once(once, [] {
        const size_t n = 1 + kWords + 4;   // guard words against the rounding of the tail
        Fixed a = ArctanOfInverse(5, n), b = ArctanOfInverse(239, n);
        MultiplyBy(a, 16);
        MultiplyBy(b, 4);
        AddTo(a, b, true);
        // Word 0 is the integer part 3, so the copy starts at word 1.
        for (int i = 0; i < kWords; ++i)
            words[i] = a[static_cast<size_t>(i) + 1];
    });
    return words;
}

uint32_t LoadLE(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

void StoreLE(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

const char kSketchPassPhrase[] = "Mot cle du format zonal Bakfirtu numero sept onze";

SketchCipher::SketchCipher(const char* key) : m_P(new uint32_t[18]), m_S(new uint32_t[4][256])
{
    // strncpy may fill 99 characters without a terminator; the cleared last byte supplies it for
    // the strlen below. The raw-key constructor leaves this text empty.
    std::memset(m_Key, 0, sizeof m_Key);
    if (key)
        std::strncpy(m_Key, key, sizeof m_Key - 1);
    Schedule(reinterpret_cast<const unsigned char*>(m_Key), static_cast<int>(std::strlen(m_Key)));
}

SketchCipher::SketchCipher(const unsigned char* key, int length) : m_P(new uint32_t[18]), m_S(new uint32_t[4][256])
{
    std::memset(m_Key, 0, sizeof m_Key);
    Schedule(key, length);
}

SketchCipher::~SketchCipher()
{
    // The key does not outlive the cipher.
    volatile char* k = m_Key;
    for (size_t i = 0; i < sizeof m_Key; ++i)
        k[i] = 0;
    std::memset(m_P, 0, 18 * sizeof(uint32_t));
    std::memset(m_S, 0, 4 * 256 * sizeof(uint32_t));
    delete[] m_P;
    delete[] m_S;
}

// The key is repeated over the 18 words, high byte first, unlike the little-endian data: "abc"
// gives "abca", then "bcab". Bytes past the 72nd have no effect. The tables are then replaced pair
// by pair with the output of enciphering a running block, and each step already uses the entries
// replaced before it, so the order is fixed.
void SketchCipher::Schedule(const unsigned char* key, int length)
{
    const uint32_t* pi = PiWords();
    std::memcpy(m_P, pi, 18 * sizeof(uint32_t));
    std::memcpy(m_S, pi + 18, 4 * 256 * sizeof(uint32_t));
    if (length > 0) {
        int k = 0;
        for (int i = 0; i < 18; ++i) {
            uint32_t w = 0;
            for (int j = 0; j < 4; ++j) {
                w = (w << 8) | key[k];
                k = (k + 1) % length;
            }
            m_P[i] ^= w;
        }
    }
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

uint32_t SketchCipher::F(uint32_t x) const
{
    return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xff]) ^ m_S[2][(x >> 8) & 0xff]) + m_S[3][x & 0xff];
}

void SketchCipher::EncipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_P[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // The last round's swap is undone before the two remaining P words are applied; DecipherBlock
    // does the same with the words in reverse order.
    std::swap(l, r);
    r ^= m_P[16];
    l ^= m_P[17];
    left = l;
    right = r;
}

void SketchCipher::DecipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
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

unsigned SketchCipher::Encode(const void* source, int length, void* destination)
{
    // Nothing to encipher: nothing is written.
    if (length <= 0)
        return 0;
    // Rounds up to whole blocks: 10 bytes become 16. The destination needs that size even when it
    // is also the source, as the padding is written there.
    const int rounded = (length + 7) / 8 * 8;
    auto* out = static_cast<unsigned char*>(destination);
    if (source != destination)
        std::memmove(out, source, static_cast<size_t>(length));
    std::memset(out + length, 0, static_cast<size_t>(rounded - length));
    for (int i = 0; i < rounded; i += 8) {
        uint32_t l = LoadLE(out + i), r = LoadLE(out + i + 4);
        EncipherBlock(l, r);
        StoreLE(out + i, l);
        StoreLE(out + i + 4, r);
    }
    return static_cast<unsigned>(rounded);
}

// Returns the length as given, not rounded. In place, a length of 10 deciphers both blocks, 16
// bytes, and returns 10, so the buffer must reach to the end of the last block.
int SketchCipher::Decode(const void* source, int length, void* destination)
{
    if (length < 0)
        return 0;
    if (length == 0)
        return 0;
    const int rounded = (length + 7) / 8 * 8;
    auto* out = static_cast<unsigned char*>(destination);
    if (source != destination)
        std::memmove(out, source, static_cast<size_t>(length));
    for (int i = 0; i < rounded; i += 8) {
        uint32_t l = LoadLE(out + i), r = LoadLE(out + i + 4);
        DecipherBlock(l, r);
        StoreLE(out + i, l);
        StoreLE(out + i + 4, r);
    }
    return length;
}
