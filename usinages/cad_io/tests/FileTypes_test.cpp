// The table of file kinds: the reader a name chooses, the kinds told by their first bytes, the
// open dialog's filter and the kinds with a preview block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CadTestUtil.h"
#include "cad_io/FileTypes.h"

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Ends(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The importers' name tests as the document reader chained them, written out on their own:
// G-code, image, 3DM, SketchUp, STEP (as spelled), IGES, DXF, then the mesh formats.
FileTypeKind ChainedKind(const std::string& name, bool* found)
{
    const std::string l = Lower(name);
    *found = true;
    if (Ends(l, ".iso"))
        return FILE_ISO;
    for (const char* e : {".gif", ".bmp", ".pbm", ".png", ".jpg", ".tiff", ".jpeg", ".tif", ".jpe", ".pnm", ".ppm", ".pgm"})
        if (Ends(l, e))
            return FILE_IMAGE;
    if (Ends(l, ".3dm"))
        return FILE_3DM;
    if (Ends(l, ".skp"))
        return FILE_SKP;
    for (const char* e : {".stp", ".STP", ".STEP", ".step"})
        if (Ends(name, e))
            return FILE_STEP;
    if (Ends(l, ".igs") || Ends(l, ".iges"))
        return FILE_IGES;
    if (Ends(l, ".dxf"))
        return FILE_DXF;
    const size_t dot = l.rfind('.');
    const size_t sep = l.find_last_of("/\\");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        const std::string ext = l.substr(dot + 1);
        for (const char* e : {"off", "3ds", "trib", "stlb", "ase", "stl", "stla", "byu", "gmod", "hrc", "iv", "obj",
                              "smf", "vla", "wrl", "tria", "tri", "dxf"})
            if (ext == e)
                return FILE_MESH;
    }
    *found = false;
    return FILE_DOCUMENT;
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string IgesStart()
{
    return std::string(72, ' ').replace(0, 20, "Made by a CAD system") + "S      1\r\n" + std::string(72, ' ') + "G      1\r\n";
}

}  // namespace

// Every spelling of every extension the table knows, and near misses, in paths of several
// forms: the table chooses the importer the chained name tests chose, and no other.
TEST(FileTypes, ANameChoosesTheImporterOfTheChainedNameTests)
{
    std::set<std::string> extensions = {"usi", "qilo", "dx", "dxff", "st", "ste", "stepp", "ig", "3d", "tr", "jp", "",
                                        "usix", "iso2", "tiff2", "o"};
    for (size_t i = 0; i < FileTypeCount(); ++i)
        for (const char* const* e = FileTypes()[i].extensions; *e; ++e)
            extensions.insert(*e);
    ASSERT_TRUE(extensions.count("stla") && extensions.count("STEP") && extensions.count("jpe"));
    std::mt19937 random(134);
    for (const std::string& ext : extensions) {
        std::vector<std::string> spellings = {Lower(ext), ext, ext};
        for (char& c : spellings[1])
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!ext.empty())
            spellings[2][0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[0])));
        for (int k = 0; k < 4; ++k) {
            std::string mixed = ext;
            for (char& c : mixed)
                if (random() % 2)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            spellings.push_back(mixed);
        }
        for (const std::string& spelled : spellings)
            for (const std::string& stem : {"part.", "/home/u/a.dxf/part.", "C:\\pieces\\part.", ".", "a.b.", "x"}) {
                const std::string name = stem + spelled;
                bool chained = false;
                const FileTypeKind want = ChainedKind(name, &chained);
                const CFileType* t = FileTypeOfName(name.c_str());
                const bool importer = t && t->read;
                ASSERT_EQ(importer, chained) << name;
                if (chained)
                    EXPECT_EQ(t->kind, want) << name;
            }
    }
    EXPECT_EQ(FileTypeOfName(nullptr), nullptr);
    EXPECT_EQ(FileTypeOfName(""), nullptr);
    // The machining document and the sketch are known by their names and read by no importer.
    for (const char* n : {"piece.usi", "PIECE.USI", "croquis.qilo"}) {
        ASSERT_NE(FileTypeOfName(n), nullptr) << n;
        EXPECT_EQ(FileTypeOfName(n)->read, nullptr) << n;
    }
}

// The kinds told by their first bytes, and heads that only look like them.
TEST(FileTypes, AFileIsToldByItsFirstBytes)
{
    struct Case {
        std::string head;
        int kind;  // -1: none
    };
    const std::vector<Case> cases = {
        {"0\nSECTION\n2\nHEADER\n", FILE_DXF},
        {"  0\r\nSECTION\r\n  2\r\nENTITIES\r\n", FILE_DXF},
        {"999\nmade by hand\n999\nand again\n0\nSECTION\n", FILE_DXF},
        {"\n\n  0\nSECTION  \n", FILE_DXF},
        {"0\nSECTIONS\n", -1},
        {"0\nSECTION", -1},  // the line is not over: the file may say more
        {"1\nSECTION\n", -1},
        {"999\n0\n0\nLINE\n", -1},
        {"ISO-10303-21;\nHEADER;\n", FILE_STEP},
        {"\xEF\xBB\xBF  ISO-10303-21;\r\n", FILE_STEP},
        {"ISO-10303-2", -1},
        {"iso-10303-21;", -1},
        {IgesStart(), FILE_IGES},
        {IgesStart().substr(0, 80) + "\n", FILE_IGES},
        {IgesStart().substr(0, 80), -1},  // no line end seen
        {std::string(71, ' ') + "S      1\n", -1},
        {std::string(72, ' ') + "G      1\n", -1},
        {std::string(72, ' ') + "S      x\n", -1},
        {std::string(72, ' ') + "S       \n", -1},
        {"3D Geometry File Format        2\n", FILE_3DM},
        {"3D Geometry File Forma", -1},
        {"MIVO MACHINING FILE V2.1\r\n", -1},
        {"BEGIN_PREVIEW 0\r\n", -1},
        {"", -1},
        {std::string("\0\0\0\0", 4), -1},
        {"\x89PNG\r\n\x1a\n", -1},  // pictures go to the converter by their names only
    };
    for (const Case& c : cases) {
        const CFileType* t = FileTypeOfHead(Bytes(c.head), c.head.size());
        if (c.kind < 0)
            EXPECT_EQ(t, nullptr) << c.head;
        else {
            ASSERT_NE(t, nullptr) << c.head;
            EXPECT_EQ(t->kind, c.kind) << c.head;
            EXPECT_NE(t->read, nullptr);
        }
    }
    EXPECT_EQ(FileTypeOfHead(nullptr, 0), nullptr);
}

// Every head of a kind cut short before its signature ends is not of the kind, and each cut is
// read within its length (the sanitizer build sees a byte read past it); random bytes after a
// signature do not change the kind, random bytes alone give none.
TEST(FileTypes, CutAndRandomHeadsAreReadWithinTheirLength)
{
    const std::vector<std::pair<std::string, size_t>> heads = {
        {"999\nx\n  0\nSECTION\n", 18}, {"ISO-10303-21;", 13}, {IgesStart(), 81}, {"3D Geometry File Format ", 24}};
    std::mt19937 random(2031);
    for (const auto& [head, signature] : heads) {
        const FileTypeKind kind = FileTypeOfHead(Bytes(head), head.size())->kind;
        for (size_t n = 0; n < signature; ++n) {
            std::vector<unsigned char> cut(head.begin(), head.begin() + static_cast<long>(n));
            EXPECT_EQ(FileTypeOfHead(cut.data(), cut.size()), nullptr) << n << " bytes of " << head;
        }
        for (int k = 0; k < 200; ++k) {
            std::string more = head.substr(0, signature);
            while (more.size() < kFileTypeHeadBytes && random() % 64)
                more += static_cast<char>(random() % 256);
            std::vector<unsigned char> bytes(more.begin(), more.end());
            const CFileType* t = FileTypeOfHead(bytes.data(), bytes.size());
            ASSERT_NE(t, nullptr) << head;
            EXPECT_EQ(t->kind, kind) << head;
        }
    }
    for (int k = 0; k < 2000; ++k) {
        std::vector<unsigned char> bytes(random() % kFileTypeHeadBytes);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(random() % 256);
        if (!bytes.empty() && (bytes[0] == '0' || bytes[0] == '9' || bytes[0] == ' ' || bytes[0] == '\n'))
            bytes[0] = 'x';  // a DXF may begin so; the rest cannot make one by chance
        EXPECT_EQ(FileTypeOfHead(bytes.data(), bytes.size()), nullptr);
    }
}

// The open dialog's entries are the table's, in its order, each pattern a name its own kind
// takes (nothing offered that another reader, or none, would read).
TEST(FileTypes, TheOpenFilterOffersEachKindWhatItsReaderOpens)
{
    const std::string filter = FileTypesOpenFilter();
    ASSERT_TRUE(Ends(filter, "|Tous les fichiers (*.*)|*.*||")) << filter;
    size_t at = 0;
    int entries = 0;
    for (size_t i = 0; i < FileTypeCount(); ++i) {
        const CFileType& t = FileTypes()[i];
        if (!t.label)
            continue;
        const std::string entry = std::string(t.label) + "|" + t.patterns + "|";
        ASSERT_EQ(filter.compare(at, entry.size(), entry), 0) << filter.substr(at);
        at += entry.size();
        ++entries;
        std::string patterns = t.patterns;
        for (size_t a = 0, b; a <= patterns.size(); a = b + 1) {
            b = std::min(patterns.find(';', a), patterns.size());
            const std::string pattern = patterns.substr(a, b - a);
            ASSERT_EQ(pattern.rfind("*.", 0), 0u) << pattern;
            const std::string name = "part" + pattern.substr(1);
            EXPECT_EQ(FileTypeOfName(name.c_str()), &t) << pattern << " is offered under " << t.label;
        }
    }
    EXPECT_EQ(filter.substr(at), "Tous les fichiers (*.*)|*.*||");
    EXPECT_EQ(entries, 9);
}

// The thumbnailer's kinds: those with a preview block, by the start of the extension.
TEST(FileTypes, ThePreviewKindsAreTheDocumentAndTheSketch)
{
    std::set<int> kinds;
    for (size_t i = 0; i < FileTypeCount(); ++i)
        if (FileTypes()[i].preview)
            kinds.insert(FileTypes()[i].kind);
    EXPECT_EQ(kinds, (std::set<int>{FILE_DOCUMENT, FILE_SKETCH}));
    for (const char* yes : {"a.usi", "A.USI", "a.usix", "/x/b.Qilo", "C:\\x\\b.usi"})
        EXPECT_TRUE(IsPreviewExtension(yes)) << yes;
    for (const char* no : {"a.us", "a.dxf", "a.usi.bak", "usi", "/a.usi/b", "", "a.qil"})
        EXPECT_FALSE(IsPreviewExtension(no)) << no;
    EXPECT_FALSE(IsPreviewExtension(nullptr));
}

// The DXF files of another writer (ezdxf, every version it writes, with and without a comment
// and in CR LF) are told by their first bytes; its binary DXF, which the reader cannot read,
// is not.
TEST(FileTypes, TheDxfFilesOfAnotherWriterAreToldByTheirFirstBytes)
{
    const std::string dir = cadtest::ScratchDir() + "/sniff_ezdxf";
    const std::string script =
        "import sys, ezdxf\n"
        "out = sys.argv[1]\n"
        "for v in ['R12', 'R2000', 'R2004', 'R2007', 'R2010', 'R2013', 'R2018']:\n"
        "    doc = ezdxf.new(v)\n"
        "    doc.modelspace().add_line((0, 0), (10, 5))\n"
        "    doc.saveas(out + '/' + v + '.txt')\n"
        "    doc.saveas(out + '/' + v + '.bin', fmt='bin')\n";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::ofstream(dir + "/write.py") << script;
    if (std::system(("/usr/bin/python3 '" + dir + "/write.py' '" + dir + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    for (const char* v : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
        for (const char* kind : {".txt", ".crlf", ".bin"}) {
            const std::string path = dir + "/" + v + (std::string(kind) == ".bin" ? ".bin" : ".txt");
            std::string head = cadtest::ReadFile(path).substr(0, kFileTypeHeadBytes);
            ASSERT_FALSE(head.empty()) << path;
            if (std::string(kind) == ".crlf") {  // the same file with CR LF line ends
                std::string crlf;
                for (char c : head)
                    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                head = crlf.substr(0, kFileTypeHeadBytes);
            }
            const CFileType* t = FileTypeOfHead(Bytes(head), head.size());
            if (std::string(kind) == ".bin") {
                EXPECT_EQ(t, nullptr) << path;
                continue;
            }
            ASSERT_NE(t, nullptr) << path << "\n" << head;
            EXPECT_EQ(t->kind, FILE_DXF) << path;
            // With a comment of the writer's before the first section.
            const std::string commented = "999\r\nwritten by ezdxf " + std::string(v) + "\r\n" + head;
            t = FileTypeOfHead(Bytes(commented), std::min(commented.size(), kFileTypeHeadBytes));
            ASSERT_NE(t, nullptr) << path;
            EXPECT_EQ(t->kind, FILE_DXF) << path;
        }
    }
}

// What the open command reads a file as: by its name first (a ".usi" or ".qilo" name is never
// sniffed), else by the first bytes of a regular file; a pipe, a folder or a missing file is
// read as nothing (a pipe is neither waited for nor read).
TEST(FileTypes, TheOpenCommandReadsANameFirstThenARegularFilesFirstBytes)
{
    const std::string dir = cadtest::ScratchDir() + "/to_open";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/folder.txt'").c_str()), 0);
    const std::string dxf = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
    for (const char* name : {"plan.txt", "plan", "piece.usi", "croquis.qilo", "plan.dxf", "plan.stl"})
        std::ofstream(dir + "/" + name, std::ios::binary) << dxf;
    std::ofstream(dir + "/empty.txt", std::ios::binary);
    ASSERT_EQ(::mkfifo((dir + "/pipe.txt").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int kind;  // -1: a machining document
    };
    for (const Case& c : {Case{"plan.txt", FILE_DXF}, Case{"plan", FILE_DXF}, Case{"plan.dxf", FILE_DXF},
                          Case{"plan.stl", FILE_MESH}, Case{"piece.usi", -1}, Case{"croquis.qilo", -1},
                          Case{"empty.txt", -1}, Case{"pipe.txt", -1}, Case{"folder.txt", -1}, Case{"missing.txt", -1},
                          Case{"missing.igs", FILE_IGES}}) {
        const CFileType* t = FileTypeToOpen((dir + "/" + c.name).c_str());
        if (c.kind < 0) {
            EXPECT_EQ(t, nullptr) << c.name;
        } else {
            ASSERT_NE(t, nullptr) << c.name;
            EXPECT_EQ(t->kind, c.kind) << c.name;
        }
    }
    EXPECT_EQ(FileTypeToOpen(nullptr), nullptr);
    EXPECT_EQ(FileTypeToOpen(""), nullptr);
}
