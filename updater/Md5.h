// MD5 digest (RFC 1321) of a whole file. Also the digest behind ComputeFileDigest and
// GetFileHash of other descriptions: both are MD5File.
#pragma once

#include <cstdint>
#include <string>

struct MD5_CTX
{
    uint64_t bitCount = 0;
    uint32_t state[4] = {};
    unsigned char buffer[64] = {};
    unsigned char digest[16] = {};
};

void MD5Init(MD5_CTX* ctx, unsigned long seed = 0);
void MD5Update(MD5_CTX* ctx, const unsigned char* data, size_t length);
void MD5Final(MD5_CTX* ctx);
void MD5Transform(uint32_t state[4], const unsigned char block[64]);

// Bytes read, 0 when the file cannot be opened; the digest is in ctx->digest.
uint64_t MD5File(const std::string& path, unsigned long seed, MD5_CTX* ctx);
// The 16 digest bytes as 32 lower-case hexadecimal digits.
std::string MD5DigestText(const MD5_CTX& ctx);
