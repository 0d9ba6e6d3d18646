// The block cipher of the sketch file: Blowfish (64-bit blocks, 16 rounds) in electronic
// codebook mode, the block words in little-endian byte order, the last block padded with
// zeros. It obfuscates the file; with a key that both programs know it protects nothing.
#pragma once

#include <cstdint>

class CBlockCipher {
public:
    // The key text (at most 99 characters are kept).
    explicit CBlockCipher(const char* key);
    virtual ~CBlockCipher();
    CBlockCipher(const CBlockCipher&) = delete;
    CBlockCipher& operator=(const CBlockCipher&) = delete;

    // Source to destination (the same buffer or one of at least the rounded length): the
    // length rounded up to a multiple of 8, the padding zeros enciphered with the rest.
    virtual int Encipher(const void* source, int length, void* destination) = 0;
    // ceil(length / 8) blocks deciphered; the length.
    virtual int Decipher(const void* source, int length, void* destination) = 0;

protected:
    char m_Key[100];
};

class CBlowfish : public CBlockCipher {
public:
    explicit CBlowfish(const char* key);
    // A key of bytes (zeros allowed), 1 to 56 of them.
    CBlowfish(const unsigned char* key, int length);
    ~CBlowfish() override;

    int Encipher(const void* source, int length, void* destination) override;
    int Decipher(const void* source, int length, void* destination) override;

    // One block of two words (left, right).
    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

private:
    void Schedule(const unsigned char* key, int length);
    uint32_t F(uint32_t x) const;

    uint32_t* m_P;       // 18 words
    uint32_t (*m_S)[256];  // 4 boxes
};
