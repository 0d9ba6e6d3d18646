// The digest and the signature check against RFC 8032's Ed25519 vectors and coreutils sha256sum.
#include "crypto/Crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace mivo_crypto;

namespace {

// Two digits make one byte. An empty string gives no bytes, which is the message of the first
// vector.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Gives what the command writes to standard output, or an empty string when it cannot be started.
std::string RunOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// One test case, with all three values in hexadecimal.
struct Vector
{
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032 section 7.1, TEST 1, 2 and 3.
const Vector kRfc8032[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
};

}  // namespace

TEST(Ed25519, Rfc8032VectorsVerifyAndAnyChangeFails)
{
    for (const Vector& v : kRfc8032) {
        const std::string key = FromHex(v.publicKey), message = FromHex(v.message), signature = FromHex(v.signature);
        EXPECT_TRUE(VerifyEd25519(message, signature, key)) << v.publicKey;
        // A changed message, signature or key, or a cut signature, is refused.
        EXPECT_FALSE(VerifyEd25519(message + "x", signature, key));
        std::string flipped = signature;
        // Flips the lowest bit of one byte in the first half of the signature; the length stays
        // 64, so the refusal has to come from the signature check itself.
        flipped[10] ^= 1;
        EXPECT_FALSE(VerifyEd25519(message, flipped, key));
        std::string otherKey = key;
        otherKey[0] ^= 0x40;
        EXPECT_FALSE(VerifyEd25519(message, signature, otherKey));
        // One byte short in the signature, then in the key: these are turned away by the length
        // checks.
        EXPECT_FALSE(VerifyEd25519(message, signature.substr(0, 63), key));
        EXPECT_FALSE(VerifyEd25519(message, signature, key.substr(0, 31)));
    }
    // The vectors' signatures do not verify under one another's keys.
    EXPECT_FALSE(VerifyEd25519(FromHex(kRfc8032[1].message), FromHex(kRfc8032[1].signature), FromHex(kRfc8032[0].publicKey)));
}

TEST(Ed25519, PemKeyOfTheFirstVectorAndMalformedPem)
{
    // The DER form of TEST 1's public key (SubjectPublicKeyInfo), base64 in PEM.
    const std::string pem = "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n-----END PUBLIC KEY-----\n";
    // The first vector signs the empty message, so this also covers a message of zero length.
    EXPECT_TRUE(VerifyEd25519Pem("", FromHex(kRfc8032[0].signature), pem));
    EXPECT_FALSE(VerifyEd25519Pem("x", FromHex(kRfc8032[0].signature), pem));
    // Text without a PEM block and empty text both leave no key to verify with.
    EXPECT_FALSE(VerifyEd25519Pem("", FromHex(kRfc8032[0].signature), "not a key"));
    EXPECT_FALSE(VerifyEd25519Pem("", FromHex(kRfc8032[0].signature), ""));
}

TEST(Sha256, AgreesWithSha256sum)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char dir[] = "/tmp/crypto_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/data.bin";
    std::string bytes;
    // Longer than the 65536-byte read buffer of Sha256FileHex: three full reads and a tail of 3392
    // bytes. The largest product, 199999 * 7919, still fits in a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) >> 3));
    for (const std::string& content : {std::string(), std::string("abc"), bytes}) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before sha256sum reads it.
        std::ofstream(path, std::ios::binary) << content;
        // The tool prints the digest, then the file name; the first 64 characters are the digest.
        const std::string reference = RunOutput("sha256sum '" + path + "'").substr(0, 64);
        // Stops here if the tool gave no digest, instead of comparing against an empty reference.
        ASSERT_EQ(reference.size(), 64u);
        EXPECT_EQ(Sha256Hex(content), reference);
        EXPECT_EQ(Sha256FileHex(path), reference);
    }
    EXPECT_EQ(Sha256FileHex(std::string(dir) + "/missing"), "");
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST(Sha256, SameHexIgnoresCaseAndRefusesMalformed)
{
    const std::string d = Sha256Hex("abc");
    std::string upper = d;
    // Raises just the letters a to f; the digits stay the same.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(SameSha256Hex(d, upper));
    EXPECT_FALSE(SameSha256Hex(d, Sha256Hex("abd")));
    EXPECT_FALSE(SameSha256Hex(d, d.substr(0, 63)));
    EXPECT_FALSE(SameSha256Hex(d, ""));
    // Equal strings of the right length are still refused, since 'g' is not a hexadecimal digit.
    EXPECT_FALSE(SameSha256Hex(std::string(64, 'g'), std::string(64, 'g')));
}
