// The sketch file: the model operations, the records of the file, and the limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchHome.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "Quillo/cipher.h"
#include "document/SketchFile.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The file's records deciphered (each cut at its first zero), plain lines as they stand.
struct SketchRecords {
    explicit SketchRecords(const std::string& bytes)
    {
        CBlowfish cipher(SketchPassPhrase().GetString());
        size_t i = 0;
        while (i + 4 <= bytes.size()) {
            // Plain text lines begin with four blanks; record lengths are small numbers.
            if (bytes.compare(i, 4, "    ") == 0) {
                const size_t end = bytes.find('\n', i);
                lines.push_back("plain:" + bytes.substr(i, end - i + 1));
                i = end + 1;
                continue;
            }
            const uint32_t n = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
                               | (static_cast<unsigned char>(bytes[i + 2]) << 16)
                               | (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
            lengths.push_back(n);
            i += 4;
            std::vector<unsigned char> block(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + n));
            cipher.Decipher(block.data(), static_cast<int>(n), block.data());
            raw.emplace_back(block.begin(), block.end());
            lines.push_back(std::string(reinterpret_cast<const char*>(block.data()), strnlen(reinterpret_cast<const char*>(block.data()), n)));
            i += n;
        }
    }
    std::vector<std::string> lines;
    std::vector<std::string> raw;
    std::vector<uint32_t> lengths;
};

class SketchFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<ScratchHome>("sketchfile");
        SketchReset();
        boxes.clear();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        SketchReset();
        home.reset();
    }
    SketchRecords Write()
    {
        const std::string path = home->path() + "/exchange.qilo";
        EXPECT_EQ(WriteSketchFile(path.c_str()), 1);
        return SketchRecords(ReadAll(path));
    }
    std::unique_ptr<ScratchHome> home;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(SketchFileTest, ReferenceParametersAndACircle)
{
    RebuildParams();
    const hEntity circle = AddEntityOfKind(ENTITY_CIRCLE);
    EXPECT_EQ(circle, 1u);
    ASSERT_EQ(SK->entityCount, 1);
    EXPECT_EQ(SK->entities[0].pointCount, 1);
    EXPECT_EQ(SK->entities[0].scalarCount, 1);
    EXPECT_EQ(SK->entities[0].layer, 1u);
    // The circle's point and its parameters, and the radius.
    ASSERT_EQ(SK->pointIdCount, 2);
    EXPECT_EQ(SK->pointIds[1], 0x00010000u);
    ASSERT_EQ(SK->paramCount, 9);
    EXPECT_EQ(SK->params[6].id, 0x10010000u);
    EXPECT_EQ(SK->params[7].id, 0x20010000u);
    EXPECT_EQ(SK->params[8].id, 0x00010000u);
    // Values survive a rebuild.
    SetPointParams(1500, -250, 0x00010000);
    SetParamValue(4000, 0x00010000);
    RebuildParams();
    EXPECT_EQ(SK->params[6].value, 1500);
    EXPECT_EQ(SK->params[8].value, 4000);

    const SketchRecords r = Write();
    const char* refs[] = {"13ff0000", "23ff0000", "43ff0000", "83ff0000", "43ff0001", "83ff0001"};
    ASSERT_GE(r.lines.size(), 10u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.lines[static_cast<size_t>(i)].substr(0, 14), std::string("PARAM ") + refs[i]) << i;
    EXPECT_EQ(r.lines[4], "PARAM 43ff0001 1.570796327\n");
    EXPECT_EQ(r.lines[6], "PARAM 10010000 1500.000000000\n");
    EXPECT_EQ(r.lines[9], "ENTITY CIRCLE 00000001 0 00000001 1 0 1\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SketchFileTest, RecordLengthsTextsAndConstraints)
{
    // "LAYER 00000001 ab 1\n" is 20 characters: 24 bytes.
    SK->layerCount = 2;
    SK->layers[0].id = 1;
    std::snprintf(SK->layers[0].name, sizeof SK->layers[0].name, "ab");
    SK->layers[0].shown = 1;
    SK->layers[1].id = 2;
    std::snprintf(SK->layers[1].name, sizeof SK->layers[1].name, "abcd");
    SK->layers[1].shown = 0;
    RebuildParams();
    const hEntity text = AddEntityOfKind(ENTITY_TEXT);
    ASSERT_NE(text, 0u);
    std::snprintf(SK->entities[0].text, MAX_TEXT, "a\r\nb");
    std::snprintf(SK->entities[0].fontFile, MAX_TEXT, "Arial");
    SK->entities[0].textSpacing = 12.5;
    EXPECT_TRUE(AddCoincidentConstraint(PointKey(text, 0), PointKey(text, 1)));
    EXPECT_FALSE(AddCoincidentConstraint(PointKey(text, 0), PointKey(text, 0)));
    ASSERT_EQ(SK->constraintCount, 1);
    EXPECT_EQ(SK->constraints[0].id, 1u);
    const SketchRecords r = Write();
    // Records of 20 and 16 characters.
    const size_t n = r.lines.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(r.lines[n - 2], "LAYER 00000001 ab 1\n");
    EXPECT_EQ(r.lengths[r.lengths.size() - 2], 24u);
    EXPECT_EQ(r.lines[n - 1], "LAYER 00000002 abcd 0\n");
    EXPECT_EQ(r.lengths.back(), 24u);
    // The deciphered record: the text and zeros to the multiple of 8.
    EXPECT_EQ(r.raw.back(), std::string("LAYER 00000002 abcd 0\n") + std::string(2, '\0'));
    // The text entity: its two texts in plain, then its height enciphered.
    size_t at = 0;
    while (at < n && r.lines[at].rfind("ENTITY TEXT", 0) != 0)
        ++at;
    ASSERT_LT(at + 3, n);
    EXPECT_EQ(r.lines[at], "ENTITY TEXT 00000001 0 00000001 2 0 0\n");
    EXPECT_EQ(r.lines[at + 1], "plain:    a  b\n");
    EXPECT_EQ(r.lines[at + 2], "plain:    Arial\n");
    EXPECT_EQ(r.lines[at + 3], "    12.500\n");
    EXPECT_EQ(r.lines[at + 4],
              "CONSTRAINT POINTS_COINCIDENT 00000001 00000001 0.000000000 00010000 00010001 00000000 00000000 00000000 "
              "00000000 00000000 00000000 0.000000000 0.000000000 0 00000000\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Erreur interne dans le fichier .\\Quillo\\_constraint ligne 609");

    // A height line of sixteen characters is written as 16 and 16 bytes.
    SK->entities[0].textSpacing = 1234567.125;
    const SketchRecords s = Write();
    size_t h = 0;
    while (h < s.lines.size() && s.lines[h] != "    1234567.125\n")
        ++h;
    ASSERT_LT(h, s.lines.size());
    // Its length is the one of the records before it that are not plain lines.
    size_t records = 0;
    for (size_t i = 0; i < h; ++i)
        records += s.lines[i].rfind("plain:", 0) != 0;
    EXPECT_EQ(s.lengths[records], 16u);
}

TEST_F(SketchFileTest, DuplicatesAndFullTables)
{
    RebuildParams();
    // A duplicate key: the internal-error box at most three times.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(AddPoint(PointKey(REFERENCE_ENTITY, 0)));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Erreur interne dans le fichier .\\Quillo\\_sketch ligne 158");
    EXPECT_FALSE(SketchHandOverRefused());
    // 128 entities fill the table: the next is refused with a message, the program goes on
    // and the file is not written.
    boxes.clear();
    for (int i = 0; i < MAX_ENTITIES; ++i) {
        SketchEntity e{};
        e.kind = ENTITY_POINT;
        ASSERT_NE(AddEntity(e), 0u) << i;
    }
    SketchEntity e{};
    EXPECT_EQ(AddEntity(e), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "dans le fichier .\\Quillo\\_sketch ligne 378");
    EXPECT_TRUE(SketchHandOverRefused());
    const std::string path = home->path() + "/refused.qilo";
    EXPECT_EQ(WriteSketchFile(path.c_str()), 0);
    EXPECT_FALSE(std::ifstream(path).good());

    // An unknown kind; 257 points; 513 constraints: each refused, nothing written past a table.
    SketchReset();
    EXPECT_EQ(AddEntityOfKind(8), 0u);
    EXPECT_TRUE(SketchHandOverRefused());
    SketchReset();
    for (int i = 0; i < MAX_POINTS; ++i)
        ASSERT_TRUE(AddPoint(static_cast<hPoint>(i + 1)));
    EXPECT_FALSE(AddPoint(0x7777));
    EXPECT_EQ(SK->pointIdCount, MAX_POINTS);
    SketchReset();
    SketchConstraint c{};
    for (int i = 0; i < MAX_CONSTRAINTS; ++i)
        ASSERT_TRUE(AddConstraint(c));
    EXPECT_FALSE(AddConstraint(c));
    EXPECT_EQ(SK->constraintCount, MAX_CONSTRAINTS);
    EXPECT_TRUE(SketchHandOverRefused());
    // A file that cannot be created.
    SketchReset();
    RebuildParams();
    EXPECT_EQ(WriteSketchFile((home->path() + "/no/such/folder/x.qilo").c_str()), 0);
    // A full disk is a failed write, not a written file.
    EXPECT_EQ(WriteSketchFile("/dev/full"), 0);
}

TEST_F(SketchFileTest, ThePassPhraseIsASetting)
{
    EXPECT_EQ(SketchPassPhrase(), "Mot cle du format zonal Bakfirtu numero sept onze");
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const char other[] = "une autre phrase";
    RegSetValueEx(k, "SketchPassPhrase", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(k);
    EXPECT_EQ(SketchPassPhrase(), "une autre phrase");
    SK->layerCount = 1;
    std::snprintf(SK->layers[0].name, sizeof SK->layers[0].name, "L");
    const SketchRecords r = Write();   // read back with the same setting
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "LAYER 00000000 L 0\n");
}
