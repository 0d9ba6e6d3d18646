// The Blowfish block cipher (64-bit blocks, 16 rounds) in electronic codebook mode, keyed by a
// text, as the sketch files use it.
#pragma once

#include <cstdint>

class CBlockCipher {
public:
    virtual ~CBlockCipher();
    // Returns the number of bytes written to the destination.
    virtual int Encipher(const unsigned char* source, int length, unsigned char* destination) = 0;
    virtual int Decipher(const unsigned char* source, int length, unsigned char* destination) = 0;

protected:
    char m_Key[100] = {};
};

class CBlowfish : public CBlockCipher {
public:
    // The key text (at most 99 characters) and the key schedule.
    explicit CBlowfish(const char* key);
    ~CBlowfish() override;

    // The source copied when the buffers differ, zeros up to the next multiple of 8, each
    // block enciphered in place; the rounded length.
    int Encipher(const unsigned char* source, int length, unsigned char* destination) override;
    // ceil(length / 8) blocks deciphered in place; the length.
    int Decipher(const unsigned char* source, int length, unsigned char* destination) override;

    // One block as its two halves.
    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

private:
    uint32_t F(uint32_t x) const;
    uint32_t* m_P;
    uint32_t (*m_S)[256];
};

// The first words of the fractional part of pi in hexadecimal (the cipher's initial values):
// word i holds the hexadecimal digits 8i + 1 to 8i + 8.
const uint32_t* PiFractionWords();
