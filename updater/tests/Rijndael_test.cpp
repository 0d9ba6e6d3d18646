// The block cipher against FIPS-197 Appendix C, SP 800-38A F.1.2 and OpenSSL's AES (openssl enc).
#include "Rijndael.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

using namespace updater_test;

namespace {

// Checks CRijndael's key set-up, block encryption and decryption modes against published vectors,
// the openssl program and, for blocks over 16 bytes, its own inverse. Small helpers convert
// between hex and bytes, so vectors stay readable and a mismatch prints as hex. Decrypt keys a new
// cipher object on every call, so no chaining state passes from one check to the next. The last
// test covers the exception texts and that a refused call leaves the output alone.
std::string HexToBytes(const std::string& hex)
{
    std::string out;
    // Two digits make one byte and an unpaired last digit is dropped: "abc" gives the single byte
    // 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string HexOf(const std::string& bytes)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the table index in 0..15. As a signed char, 0xd4 would be -44, and
    // shifting it right by 4 would index at -3.
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// The block length is fixed at 16, so cipher must hold a non-zero multiple of 16 bytes or the call
// throws.
std::string Decrypt(const std::string& key, const std::string& chain, const std::string& cipher, int mode)
{
    CRijndael aes;
    aes.MakeKey(key.data(), chain.data(), static_cast<int>(key.size()), 16);
    std::string out(cipher.size(), '\0');
    aes.Decrypt(cipher.data(), out.data(), cipher.size(), mode);
    return out;
}

// Returns a text even when nothing is thrown, so a missing exception shows up as a failed
// comparison. Exceptions not derived from std::exception pass through.
std::string ThrowText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

// Each direction is compared with the vector on its own; a round trip alone would also pass for a
// pair of wrong but matching routines.
TEST(Rijndael, Fips197AppendixCEncryptsAndDecrypts)
{
    const std::string plain = HexToBytes("00112233445566778899aabbccddeeff");
    const struct { const char* key; const char* cipher; int rounds; } vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    const std::string zero(16, '\0');
    for (const auto& v : vectors) {
        const std::string key = HexToBytes(v.key);
        EXPECT_EQ(HexOf(Decrypt(key, zero, HexToBytes(v.cipher), CRijndael::ECB)), HexOf(plain)) << v.key;
        CRijndael aes;
        aes.MakeKey(key.data(), zero.data(), static_cast<int>(key.size()), 16);
        EXPECT_EQ(aes.GetRounds(), v.rounds);
        char out[16];
        aes.EncryptBlock(plain.data(), out);
        // The block has no terminating zero, so its length must be given.
        EXPECT_EQ(HexOf(std::string(out, 16)), v.cipher);
    }
}

TEST(Rijndael, Sp80038aEcbAes128Decrypt)
{
    const std::string key = HexToBytes("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string cipher = HexToBytes(
        "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
        "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    EXPECT_EQ(HexOf(Decrypt(key, std::string(16, '\0'), cipher, CRijndael::ECB)),
              "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // A mode other than 0, 1 and 2 works like ECB.
    EXPECT_EQ(Decrypt(key, std::string(16, 'x'), cipher, 7), Decrypt(key, std::string(16, '\0'), cipher, 0));
}

TEST(Rijndael, EcbCbcCfbAgreeWithOpenssl)
{
    ScratchDir dir;
    // The fixed seed makes every run use the same keys and data, so a failure can be repeated.
    std::mt19937 rng(108);
    auto random = [&rng](size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng());
        return s;
    };
    const struct { const char* cipher; int mode; } modes[] = {
        {"ecb", CRijndael::ECB}, {"cbc", CRijndael::CBC}, {"cfb", CRijndael::CFB}};
    for (int keyLength : {16, 24, 32})
        for (const auto& m : modes) {
            // 80 bytes are five blocks, enough for an error in carrying the chain from one block
            // to the next to show in CBC and CFB.
            const std::string key = random(static_cast<size_t>(keyLength)), iv = random(16), plain = random(80);
            WriteBytes(dir / "plain", plain);
            const std::string name = "aes-" + std::to_string(keyLength * 8) + "-" + m.cipher;
            const std::string ivOption = m.mode == CRijndael::ECB ? "" : " -iv " + HexOf(iv);
            // Without -nopad, openssl would add a full padding block in ECB and CBC, giving 96
            // bytes for 80 and failing the size check below.
            ASSERT_EQ(RunShell("openssl enc -" + name + " -nopad -K " + HexOf(key) + ivOption + " -in '" + (dir / "plain")
                               + "' -out '" + (dir / "cipher") + "'"),
                      0);
            const std::string cipher = ReadBytes(dir / "cipher");
            ASSERT_EQ(cipher.size(), plain.size()) << name;
            EXPECT_EQ(HexOf(Decrypt(key, iv, cipher, m.mode)), HexOf(plain)) << name;
        }
}

TEST(Rijndael, LargerBlocksDecryptWhatTheyEncrypt)
{
    // No library has Rijndael's 24- and 32-byte blocks: the rounds must at least invert.
    for (int block : {24, 32})
        for (int keyLength : {16, 24, 32}) {
            const std::string key(static_cast<size_t>(keyLength), '\x5a'), chain(static_cast<size_t>(block), '\0');
            CRijndael aes;
            aes.MakeKey(key.data(), chain.data(), keyLength, block);
            // The longer of key and block sets the rounds: a 16-byte key with a 24-byte block
            // gives 24 / 4 + 6 = 12, and with a 32-byte block 14.
            EXPECT_EQ(aes.GetRounds(), (keyLength > block ? keyLength : block) / 4 + 6);
            std::string in(static_cast<size_t>(block), '\0');
            // 37 is odd, so the products stay distinct modulo 256 and a misplaced byte cannot go
            // unnoticed.
            for (int i = 0; i < block; ++i)
                in[static_cast<size_t>(i)] = static_cast<char>(i * 37);
            char out[32], back[32];
            aes.EncryptBlock(in.data(), out);
            // Rules out an EncryptBlock that merely copies, which would pass the round trip below.
            EXPECT_NE(std::string(out, static_cast<size_t>(block)), in);
            aes.Decrypt(out, back, static_cast<size_t>(block), CRijndael::ECB);
            EXPECT_EQ(std::string(back, static_cast<size_t>(block)), in) << block << " " << keyLength;
        }
}

TEST(Rijndael, MisuseThrowsItsMessageBeforeAnyOutput)
{
    const std::string key(16, 'k'), chain(16, '\0');
    char out[32];
    // The known fill lets the last check detect a write by any of the refused calls that were
    // given this buffer.
    std::fill(out, out + 32, 'o');
    CRijndael unkeyed;
    EXPECT_EQ(ThrowText([&] { unkeyed.Decrypt(key.data(), out, 16, 0); }), "Object not Initialized");
    EXPECT_EQ(ThrowText([&] { unkeyed.DecryptBlock(key.data(), out); }), "Object not Initialized");
    EXPECT_EQ(ThrowText([&] { unkeyed.Xor(out, key.data()); }), "Object not Initialized");
    CRijndael aes;
    EXPECT_EQ(ThrowText([&] { aes.MakeKey(nullptr, chain.data(), 16, 16); }), "Empty key");
    // The temporary key string lives until the end of the full expression, so its pointer is valid
    // throughout MakeKey.
    EXPECT_EQ(ThrowText([&] { aes.MakeKey(std::string(20, 'k').data(), chain.data(), 20, 16); }), "Incorrect key length");
    EXPECT_EQ(ThrowText([&] { aes.MakeKey(key.data(), chain.data(), 16, 20); }), "Incorrect block length");
    // A valid key is needed first; otherwise the calls below would stop at "Object not
    // Initialized" and never reach the length check.
    aes.MakeKey(key.data(), chain.data(), 16, 16);
    const std::string data(32, 'd');
    // Zero is refused too, although it is arithmetically a multiple of the block size.
    EXPECT_EQ(ThrowText([&] { aes.Decrypt(data.data(), out, 0, 0); }), "Data not multiple of Block Size");
    EXPECT_EQ(ThrowText([&] { aes.Decrypt(data.data(), out, 17, 0); }), "Data not multiple of Block Size");
    EXPECT_EQ(std::string(out, 32), std::string(32, 'o'));
}
