// The sketch file: Blowfish on its published vectors, the enciphered record lines and the
// plain texts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchHome.h"
#include "document/Blowfish.h"
#include "document/SketchModel.h"

TEST(Blowfish, PiAndThePublishedVectors)
{
    const uint32_t* pi = PiFractionWords();
    EXPECT_EQ(pi[0], 0x243F6A88u);
    EXPECT_EQ(pi[1], 0x85A308D3u);
    EXPECT_EQ(pi[17], 0x8979FB1Bu);   // the P-array's last word
    EXPECT_EQ(pi[18], 0xD1310BA6u);   // the first S-box's first word
    EXPECT_EQ(pi[18 + 1023], 0x3AC372E6u);  // the fourth S-box's last word
    // Key FFFFFFFFFFFFFFFF, block FFFFFFFFFFFFFFFF gives 51866FD5B85ECB8A.
    CBlowfish ones("\xff\xff\xff\xff\xff\xff\xff\xff");
    uint32_t l = 0xFFFFFFFF, r = 0xFFFFFFFF;
    ones.EncipherBlock(l, r);
    EXPECT_EQ(l, 0x51866FD5u);
    EXPECT_EQ(r, 0xB85ECB8Au);
    ones.DecipherBlock(l, r);
    EXPECT_EQ(l, 0xFFFFFFFFu);
    EXPECT_EQ(r, 0xFFFFFFFFu);
    // A buffer comes back with zeros up to the next multiple of 8.
    CBlowfish cipher(kSketchPassPhrase);
    const std::string text = "PARAM 0001 2.5\n";
    unsigned char buffer[32] = {};
    EXPECT_EQ(cipher.Encipher(reinterpret_cast<const unsigned char*>(text.data()), 15, buffer), 16);
    EXPECT_NE(std::string(reinterpret_cast<char*>(buffer), 15), text);
    EXPECT_EQ(cipher.Decipher(buffer, 16, buffer), 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 15), text);
    EXPECT_EQ(buffer[15], 0);
    EXPECT_EQ(cipher.Encipher(buffer, 0, buffer), 0);
}

namespace {

// The file's pieces: enciphered records deciphered, or plain lines as they are.
std::vector<std::string> ReadSketch(const std::string& path, size_t plainAfter, std::vector<int>* sizes = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CBlowfish cipher(kSketchPassPhrase);
    std::vector<std::string> out;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        if (out.size() == plainAfter) {
            for (int k = 0; k < 2; ++k) {
                size_t end = at;
                while (end < bytes.size() && bytes[end] != '\n')
                    ++end;
                out.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end) + 1);
                at = end + 1;
            }
            continue;
        }
        const int n = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
        if (sizes)
            sizes->push_back(n);
        std::vector<unsigned char> block(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 4 + n);
        cipher.Decipher(block.data(), n, block.data());
        size_t length = 0;
        while (length < block.size() && block[length])
            ++length;
        out.emplace_back(reinterpret_cast<char*>(block.data()), length);
        at += 4 + static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

TEST(SketchFile, RecordsAreEncipheredAfterTheirRoundedLengthAndTextsArePlain)
{
    ScratchHome home("sketchfile");
    SketchModel& m = Sketch();
    m.Clear();
    const uint32_t circle = m.AddEntityOfKind(SK_CIRCLE);
    m.SetPointParams(1000, 2000, SketchKey(circle, 0));
    m.SetParamValue(500, SketchKey(circle, 0));
    m.AddCoincidentConstraint(0x3ff0000, SketchKey(circle, 0));
    SketchEntity text;
    text.kind = SK_TEXT;
    text.points = 2;
    text.text1 = "a\r\nb";
    text.text2 = "c";
    text.textHeight = 2.5;
    m.AddEntity(text);
    SketchLayer layer;
    layer.id = 1;
    layer.name = "Calque";
    m.layers.push_back(layer);
    const std::string path = home.path() + "/exchange.qilo";
    ASSERT_EQ(WriteSketchFile(path.c_str()), 1);
    const size_t paramCount = m.params.size();
    std::vector<int> sizes;
    const std::vector<std::string> lines = ReadSketch(path, paramCount + 2, &sizes);
    ASSERT_GE(lines.size(), paramCount + 6);
    EXPECT_EQ(lines[0], "PARAM 13ff0000 0.000000000\n");
    EXPECT_EQ(lines[4], "PARAM 43ff0001 1.570796327\n");
    EXPECT_EQ(lines[paramCount], "ENTITY CIRCLE 00000001 0 00000001 1 0 1\n");
    EXPECT_EQ(lines[paramCount + 1], "ENTITY TEXT 00000001 0 00000002 2 0 0\n");
    EXPECT_EQ(lines[paramCount + 2], "    a  b\n");
    EXPECT_EQ(lines[paramCount + 3], "    c\n");
    EXPECT_EQ(lines[paramCount + 4], "    2.500\n");
    EXPECT_EQ(lines[paramCount + 5].substr(0, 37), "CONSTRAINT POINTS_COINCIDENT 00000001");
    EXPECT_EQ(lines.back(), "LAYER 00000001 Calque 1\n");
    // "PARAM 13ff0000 0.000000000\n" has 27 characters: 32 bytes follow its length.
    EXPECT_EQ(sizes[0], 32);
    // A file that cannot be made.
    EXPECT_EQ(WriteSketchFile((home.path() + "/none/x.qilo").c_str()), 0);
    m.Clear();
}
