// The cipher of the sketch file's record lines: Blowfish (64-bit blocks, 16 rounds) in
// electronic codebook mode, each 32-bit half of a block in little-endian byte order, the
// last block padded with zeros. Both programs know the key: it obfuscates, it protects nothing.
#pragma once

#include <cstdint>

class SketchCipher {
public:
    // The key text: at most its first 99 characters are used.
    explicit SketchCipher(const char* key);
    // A key of raw bytes (zeros allowed), 1 to 56 of them.
    SketchCipher(const unsigned char* key, int length);
    ~SketchCipher();
    SketchCipher(const SketchCipher&) = delete;
    SketchCipher& operator=(const SketchCipher&) = delete;

    // Copies length bytes to output (nothing when the same buffer), pads them with zeros to
    // a multiple of 8 and enciphers them in place; the padded length. Output must hold it.
    unsigned Encode(const void* input, int length, void* output);
    // Copies and deciphers every block holding one of the length bytes; the length.
    int Decode(const void* input, int length, void* output);
    int Encipher(const void* input, int length, void* output) { return static_cast<int>(Encode(input, length, output)); }
    int Decipher(const void* input, int length, void* output) { return Decode(input, length, output); }

    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

    // The key text kept (tests).
    const char* KeyText() const { return m_Key; }

private:
    void Schedule(const unsigned char* key, int length);
    uint32_t F(uint32_t x) const;

    char m_Key[100];
    uint32_t* m_P;         // 18 words
    uint32_t (*m_S)[256];  // 4 boxes in one allocation
};

// The names the main program knew the class by.
using CBlowfish = SketchCipher;
using CBlockCipher = SketchCipher;

// The format's pass phrase (the default of the setting "SketchPassPhrase").
extern const char kSketchPassPhrase[];
