// Rijndael with keys and blocks of 16, 24 or 32 bytes (with 16-byte blocks it is AES), in ECB,
// CBC and CFB. Misuse throws std::runtime_error with the message text, before any output.
#pragma once

#include <cstddef>
#include <cstdint>

class CRijndael
{
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };

    CRijndael() = default;
    virtual ~CRijndael();

    // key: keyLength bytes; chain: blockSize bytes (both initial and current chain block).
    void MakeKey(const char* key, const char* chain, int keyLength = 16, int blockSize = 16);
    void EncryptBlock(const char* in, char* out);
    void DecryptBlock(const char* in, char* out);
    // length bytes, a non-zero multiple of the block size.
    void Decrypt(const char* in, char* out, size_t length, int mode = ECB);
    // block ^= other over one block.
    void Xor(char* block, const char* other) const;
    // The current chain block back to the initial one.
    void ResetChain();

    int GetKeyLength() const { return m_keyLength; }
    int GetBlockSize() const { return m_blockSize; }
    int GetRounds() const { return m_rounds; }

private:
    enum { kMaxRounds = 14, kMaxWords = 8, kMaxBlock = 32 };
    void RequireKey() const;

    bool m_keyed = false;
    uint8_t m_roundKeys[kMaxRounds + 1][kMaxBlock] = {};
    int m_keyLength = 0;
    int m_blockSize = 0;
    int m_rounds = 0;
    char m_chain0[kMaxBlock] = {};
    char m_chain[kMaxBlock] = {};
    uint8_t m_work[kMaxBlock] = {};
};
