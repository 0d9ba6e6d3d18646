#include "Md5.h"

#include <cstdio>
#include <cstring>

namespace {

inline uint32_t Rotl(uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

const uint32_t kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int kS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

}  // namespace

void MD5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8)
               | (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kK[i] + m[g], kS[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Init(MD5_CTX* ctx, unsigned long seed)
{
    ctx->bitCount = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    // A seed other than 0 perturbs the initial state (the updater always passes 0).
    ctx->state[0] += static_cast<uint32_t>(seed);
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
    std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void MD5Update(MD5_CTX* ctx, const unsigned char* data, size_t length)
{
    size_t have = static_cast<size_t>((ctx->bitCount >> 3) & 63);
    ctx->bitCount += static_cast<uint64_t>(length) << 3;
    while (length > 0) {
        const size_t take = length < 64 - have ? length : 64 - have;
        std::memcpy(ctx->buffer + have, data, take);
        have += take;
        data += take;
        length -= take;
        if (have == 64) {
            MD5Transform(ctx->state, ctx->buffer);
            have = 0;
        }
    }
}

void MD5Final(MD5_CTX* ctx)
{
    unsigned char bits[8];
    const uint64_t count = ctx->bitCount;
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>(count >> (8 * i));
    static const unsigned char kPad[64] = {0x80};
    const size_t have = static_cast<size_t>((count >> 3) & 63);
    const size_t padLen = have < 56 ? 56 - have : 120 - have;
    MD5Update(ctx, kPad, padLen);
    MD5Update(ctx, bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            ctx->digest[i * 4 + k] = static_cast<unsigned char>(ctx->state[i] >> (8 * k));
}

uint64_t MD5File(const std::string& path, unsigned long seed, MD5_CTX* ctx)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    MD5Init(ctx, seed);
    unsigned char block[2048];
    uint64_t total = 0;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, f);
        MD5Update(ctx, block, n);
        total += n;
        if (n < sizeof block)
            break;
    }
    std::fclose(f);
    MD5Final(ctx);
    return total;
}

std::string MD5DigestText(const MD5_CTX& ctx)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : ctx.digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}
