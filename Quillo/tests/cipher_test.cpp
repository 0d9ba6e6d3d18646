// The record cipher: the block function against the published vectors and python3-pycryptodome
// (halves byte-swapped), the padding, the block independence and the key text's limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Quillo/cipher.h"

namespace {

// The first byte becomes the most significant, so 4E F9 97 45 gives 0x4EF99745 on a host of either
// byte order. The caller must supply four readable bytes.
uint32_t BigEndianWord(const unsigned char* p)
{
    // The casts come before the shifts because an unsigned char is promoted to a signed int, where
    // a byte of 0x80 or more shifted by 24 would not fit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Two digits make one byte: "4EF9" gives 4E, F9. An empty string gives an empty vector, and a pair
// that is not hexadecimal gives 0 with no error, because strtoul reports nothing here.
std::vector<unsigned char> Hex(const char* hex)
{
    std::vector<unsigned char> out;
    // p[1] is read after p[0] is known not to be the terminator, so an odd last digit is dropped
    // and the loop stays within the string.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        out.push_back(static_cast<unsigned char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    return out;
}

// A file that can't be opened gives an empty string, which then fails the comparison in the
// calling test.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folder lives as long as the object. The destructor also runs when an ASSERT leaves the test
// early, so the script and its output don't stay behind.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/quillo-cipher-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::vector<unsigned char> Encoded(SketchCipher& c, const std::string& text)
{
    // Padding adds at most 7 bytes, so 8 spare ones are enough. Nine characters get a buffer of
    // 17, and the length returned by Encode then trims it to 16.
    std::vector<unsigned char> out(text.size() + 8, 0xAA);
    out.resize(c.Encode(text.data(), static_cast<int>(text.size()), out.data()));
    return out;
}

}  // namespace

TEST(SketchCipher, PublishedVectors)
{
    // Key, plain text and cipher text of the published electronic-codebook vectors.
    const char* rows[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        const std::vector<unsigned char> key = Hex(row[0]), plain = Hex(row[1]), code = Hex(row[2]);
        CBlowfish b(key.data(), static_cast<int>(key.size()));
        uint32_t l = BigEndianWord(plain.data()), r = BigEndianWord(plain.data() + 4);
        // Both halves are changed in place, so DecipherBlock below starts from what this call
        // produced and the loop checks the round trip too.
        b.EncipherBlock(l, r);
        EXPECT_EQ(l, BigEndianWord(code.data()));
        EXPECT_EQ(r, BigEndianWord(code.data() + 4));
        b.DecipherBlock(l, r);
        EXPECT_EQ(l, BigEndianWord(plain.data()));
        EXPECT_EQ(r, BigEndianWord(plain.data() + 4));
    }
}

TEST(SketchCipher, AgreesWithPycryptodomeOnThePassPhrase)
{
    // The command also fails when the interpreter itself is absent, and the test is then skipped,
    // not failed.
    if (std::system("/usr/bin/python3 -c 'import Cryptodome.Cipher.Blowfish' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pycryptodome missing";
    TempFolder home;
    const std::string text = "PARAM 13ff0000 0.000000000\nENTITY CIRCLE";
    std::vector<unsigned char> buffer(text.size() + 8, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    CBlowfish b("Mot cle du format zonal Bakfirtu numero sept onze");
    const int n = b.Encipher(buffer.data(), static_cast<int>(text.size()), buffer.data());
    ASSERT_EQ(n % 8, 0);
    // Rounds up to whole blocks. The text has 40 bytes, and (40 + 7) / 8 is 5, so n is 40; one
    // byte more would give 48.
    ASSERT_EQ(n, static_cast<int>((text.size() + 7) / 8 * 8));
    const std::string py = home.path + "/bf.py", out = home.path + "/bf.out";
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before python reads it. In the script, swap reverses every group of four bytes
    // before and after enciphering: 50 41 52 41 becomes 41 52 41 50. The key there must stay equal
    // to the text given to b.
    std::ofstream(py) << "import sys\nfrom Cryptodome.Cipher import Blowfish\n"
                         "key=b'Mot cle du format zonal Bakfirtu numero sept onze'\n"
                         "data=sys.argv[1].encode()\ndata+=b'\\0'*(-len(data)%8)\n"
                         "swap=lambda b: b''.join(b[i:i+4][::-1] for i in range(0,len(b),4))\n"
                         "c=swap(Blowfish.new(key, Blowfish.MODE_ECB).encrypt(swap(data)))\n"
                         "open(sys.argv[2],'w').write(c.hex())\n";
    // The single quotes keep the spaces and the line break of the text within one argument; a
    // quote inside the text would end it early.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + text + "' '" + out + "'").c_str()), 0);
    std::string mine;
    char hex[3];
    for (int i = 0; i < n; ++i) {
        // Two digits with a leading zero, in lower case, is the form that hex() gives in the
        // script.
        std::snprintf(hex, sizeof hex, "%02x", buffer[static_cast<size_t>(i)]);
        mine += hex;
    }
    EXPECT_EQ(mine, ReadAll(out));
    // Deciphering gives the text and zeros up to the next multiple of 8.
    EXPECT_EQ(b.Decipher(buffer.data(), n, buffer.data()), n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), text.size()), text);
    for (int i = static_cast<int>(text.size()); i < n; ++i)
        EXPECT_EQ(buffer[static_cast<size_t>(i)], 0);
}

TEST(SketchCipher, PaddingLengthsAndRoundTrip)
{
    SketchCipher c(kSketchPassPhrase);
    struct Case { int length; unsigned padded; };
    // The lengths lie on and around block limits. A whole block gains no padding, 8 staying 8, so
    // the padded length alone does not tell the original one.
    for (const Case& k : {Case{0, 0}, Case{1, 8}, Case{8, 8}, Case{9, 16}, Case{16, 16}, Case{1015, 1016}}) {
        SCOPED_TRACE(k.length);
        std::vector<unsigned char> in(static_cast<size_t>(k.length)), out(k.padded + 8, 0xAA);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<unsigned char>(i * 7 + 1);
        EXPECT_EQ(c.Encode(in.data(), k.length, out.data()), k.padded);
        // Nothing written past the padded length.
        for (size_t i = k.padded; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xAA);
        // The filler is neither zero nor the 0xAA used above, so the zeros checked below must have
        // been written by Decode.
        std::vector<unsigned char> back(k.padded + 8, 0x55);
        EXPECT_EQ(c.Decode(out.data(), static_cast<int>(k.padded), back.data()), static_cast<int>(k.padded));
        for (int i = 0; i < k.length; ++i)
            EXPECT_EQ(back[static_cast<size_t>(i)], in[static_cast<size_t>(i)]);
        for (unsigned i = static_cast<unsigned>(k.length); i < k.padded; ++i)
            EXPECT_EQ(back[i], 0) << i;
    }
    // 9 bytes: bytes 9 to 15 are zero before enciphering, so the second block is that of
    // "x" and seven zeros.
    const std::vector<unsigned char> nine = Encoded(c, "ABCDEFGHx");
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // first zero and hold just "x".
    const std::vector<unsigned char> one = Encoded(c, std::string("x\0\0\0\0\0\0\0", 8));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), nine.begin() + 8));
    // In place gives the same bytes.
    char inPlace[16] = "ABCDEFGHx";
    // The array has the padded size, 16, because Encode writes two whole blocks although it is
    // told of 9 bytes.
    EXPECT_EQ(c.Encode(inPlace, 9, inPlace), 16u);
    EXPECT_EQ(0, std::memcmp(inPlace, nine.data(), 16));
}

TEST(SketchCipher, EqualBlocksEncipherEquallyWithoutChaining)
{
    SketchCipher c(kSketchPassPhrase);
    // 27 characters pad to 32. The blocks are "PARAM 13", "PARAM 13", "xyzPARAM" and " 13" with
    // five zeros, so the third occurrence straddles a block limit and its repetition doesn't show.
    const std::vector<unsigned char> out = Encoded(c, "PARAM 13PARAM 13xyzPARAM 13");
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(0, std::memcmp(out.data(), out.data() + 8, 8));
    EXPECT_NE(0, std::memcmp(out.data(), out.data() + 16, 8));
}

TEST(SketchCipher, KeyTextLimits)
{
    // Three characters: the 72 key bytes are those three repeated 24 times.
    std::string repeated;
    for (int i = 0; i < 24; ++i)
        repeated += "abc";
    SketchCipher shortKey("abc");
    SketchCipher raw(reinterpret_cast<const unsigned char*>(repeated.data()), static_cast<int>(repeated.size()));
    EXPECT_EQ(Encoded(shortKey, "same text"), Encoded(raw, "same text"));

    // 100 characters or more: the first 99 only (the schedule itself takes 72 bytes).
    std::string long150;
    for (int i = 0; i < 150; ++i)
        long150 += static_cast<char>('a' + i % 26);
    SketchCipher b(long150.c_str());
    // This check fixes the cut at 99. The comparison of cipher texts below could not, since
    // characters after the 72nd don't reach the schedule.
    EXPECT_EQ(std::string(b.KeyText()), long150.substr(0, 99));
    SketchCipher a(long150.substr(0, 99).c_str());
    EXPECT_EQ(Encoded(a, "PARAM 0"), Encoded(b, "PARAM 0"));
}
