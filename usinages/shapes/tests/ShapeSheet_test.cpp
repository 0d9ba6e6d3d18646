// The profile sheet's pages: the built-in shape pages by their pseudo paths with their
// records, and the pages of profile plug-ins loaded from their libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/Segment_type.h"
#include "operations/ProfilsUser.h"
#include "operations/tests/TestDocument.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"
#include "shapes/ShapePages.h"

namespace {

std::string SheetText(CProfils_PSheet& sheet)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        sheet.Serialize(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// A sheet read from a block whose opening line the reader took; the line after the block is
// what the archive gives next.
CString ReadSheet(CProfils_PSheet& sheet, const std::string& text)
{
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString line;
    ar.ReadString(line);  // " <PROFIL_USER_PARAMETERS>"
    sheet.Serialize(ar);
    CString next;
    ar.ReadString(next);
    return next;
}

struct MessageLog {
    std::vector<std::string> texts;
    MessageBoxHandler previous;
    MessageLog()
    {
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(r.text.GetString());
            return IDOK;
        });
    }
    ~MessageLog() { SetMessageBoxHandler(previous); }
};

}  // namespace

TEST(ShapeSheet, BuiltInPagesByPseudoPath)
{
    struct Case {
        const char* path;
        const char* pageName;
        int kind;
    };
    const Case cases[] = {
        {"**1**", "Gravure Image", 3}, {"**2**", "Tronconnage", 4}, {"**3**", "Modele STL", 3},
        {"**4**", "Pignon", 0},        {"**5**", "Rectangle Radial", 0},
    };
    for (const Case& c : cases) {
        CProfils_PSheet sheet(nullptr, CString(c.path));
        ASSERT_EQ(sheet.GetPageCount(), 2) << c.path;
        EXPECT_EQ(sheet.GetPage(0), sheet.GetGeomPage()) << c.path;
        EXPECT_EQ(sheet.GetPage(1), &sheet.GetUsiPage()) << c.path;
        EXPECT_STREQ(sheet.GetGeomPage()->name.GetString(), c.pageName) << c.path;
        EXPECT_EQ(sheet.GetUsiPage().shapeKind, c.kind) << c.path;
    }
    EXPECT_NE(dynamic_cast<CDlgPignons*>(CProfils_PSheet(nullptr, CString("**4**")).GetGeomPage()), nullptr);
    EXPECT_EQ(CProfils_PSheet(nullptr, CString("**2**")).GetGeomPage()->machType, 1);
    // An empty path: the default page with an empty message, and the machining page.
    CProfils_PSheet plain(nullptr, CString());
    auto* page = dynamic_cast<CProfils_Page_Geom_err*>(plain.GetGeomPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->message.IsEmpty());
    EXPECT_STREQ(page->name.GetString(), "Profil Construit");
    EXPECT_EQ(plain.GetPageCount(), 2);
}

TEST(ShapeSheet, PageRecordsWriteTheirLinesAndReadBack)
{
    // The gear page's lines, byte for byte, and the values back.
    CProfils_PSheet gear(nullptr, CString("**4**"));
    auto* g = static_cast<CDlgPignons*>(gear.GetGeomPage());
    g->teeth = "20";
    g->module = "2";
    g->pitchDiameter = "40";
    g->pitch = "6.2832";
    g->pressureAngle = "20";
    g->shift = "0";
    g->teethDrawn = "20";
    g->tipDiameter = "44";
    g->rootDiameter = "35";
    g->tipRadius = "*2";
    g->rootRadius = "0.5";
    g->type = 1;
    g->d = "5";
    const std::string text = SheetText(gear);
    EXPECT_NE(text.find("  DLL NAME = **4**\n"), std::string::npos);
    EXPECT_NE(text.find(" PROFIL SPECIFICS PARAMETERS BEGIN\n <version = \"1.0\" />\n <nb_dents= \"20\" module=\"2\" "
                        "dprim=\"40\" pas=\"6.2832\" angpression=\"20\" deport=\"0\"  nb_dents_tracees=\"20\"/>\n"
                        " <dtete= \"44\" dpied=\"35\" rtete=\"*2\" rpied=\"0.5\"/>\n <nbd_checked= \"1\" "
                        "moudle_checked=\"1\" dprim_checked=\"0\" pas_checked=\"0\" nbdt_checked=\"0\" type=\"1\"/>\n"
                        " PROFIL SPECIFICS PARAMETERS END\n"),
              std::string::npos)
        << text;
    // Read into a sheet made without a path: "DLL NAME" rebuilds the pages before the
    // specific lines come.
    CProfils_PSheet back(nullptr, CString());
    EXPECT_TRUE(ReadSheet(back, text + "NEXT\n") == "NEXT");
    auto* b = dynamic_cast<CDlgPignons*>(back.GetGeomPage());
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->tipRadius.GetText().GetString(), "*2");
    EXPECT_DOUBLE_EQ(b->rootRadius.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(b->teeth.GetValue(), 20);
    EXPECT_EQ(b->type, 1);
    EXPECT_EQ(b->teethGiven, 1);
    EXPECT_EQ(b->moduleGiven, 1);
    EXPECT_EQ(SheetText(back), text);

    // Parting-off: a new page's lines, and the corner kinds read back.
    CProfils_PSheet cut(nullptr, CString("**2**"));
    const std::string cutText = SheetText(cut);
    EXPECT_NE(cutText.find(" <PARAMS1 z_pos= \"\" diam_debut=\"\" diam_fin=\"0\" />\n"), std::string::npos) << cutText;
    std::string chamfer = cutText;
    chamfer.replace(chamfer.find("type1=\"0\""), 9, "type1=\"2\"");
    chamfer.replace(chamfer.find("z_pos= \"\""), 9, "z_pos= \"-25\"");
    CProfils_PSheet cutBack(nullptr, CString());
    ReadSheet(cutBack, chamfer);
    auto* t = dynamic_cast<CDlgTurnTronconnage*>(cutBack.GetGeomPage());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type1, 2);
    EXPECT_DOUBLE_EQ(t->zPos.GetValue(), -25);
    // A copy carries the Z position with the other values.
    CProfils_PSheet copy(nullptr, CString("**2**"));
    copy.CopyFrom(cutBack);
    EXPECT_STREQ(static_cast<CDlgTurnTronconnage*>(copy.GetGeomPage())->zPos.GetText().GetString(), "-25");

    // Radial rectangle: the seven values back, the mode back to "XCZ".
    CProfils_PSheet radial(nullptr, CString("**5**"));
    auto* r = static_cast<CDlgRectangRadial*>(radial.GetGeomPage());
    r->width = "10";
    r->length = "20";
    r->depth = "3";
    r->radius = "2";
    r->tilt = "0";
    r->zPos = "5";
    r->diameter = "40";
    r->mode = 0;
    CProfils_PSheet radialBack(nullptr, CString());
    ReadSheet(radialBack, SheetText(radial));
    auto* rb = dynamic_cast<CDlgRectangRadial*>(radialBack.GetGeomPage());
    ASSERT_NE(rb, nullptr);
    EXPECT_DOUBLE_EQ(rb->diameter.GetValue(), 40);
    EXPECT_DOUBLE_EQ(rb->width.GetValue(), 10);
    EXPECT_DOUBLE_EQ(rb->zPos.GetValue(), 5);
    EXPECT_EQ(rb->mode, 1);

    // Facet model: the display flag.
    CProfils_PSheet stl(nullptr, CString("**3**"));
    static_cast<CDlgSTL*>(stl.GetGeomPage())->display = 0;
    const std::string stlText = SheetText(stl);
    EXPECT_NE(stlText.find(" <version = \"1.0\" />\n <Facettes display= \"0\"/>\n"), std::string::npos);
    CProfils_PSheet stlBack(nullptr, CString());
    ReadSheet(stlBack, stlText);
    ASSERT_NE(dynamic_cast<CDlgSTL*>(stlBack.GetGeomPage()), nullptr);
    EXPECT_EQ(static_cast<CDlgSTL*>(stlBack.GetGeomPage())->display, 0);
}

TEST(ShapeSheet, ImagePageCarriesItsPictureInTheRecord)
{
    CProfils_PSheet sheet(nullptr, CString("**1**"));
    auto* page = static_cast<CDlgGravuresImages*>(sheet.GetGeomPage());
    // A 3 x 2 picture with distinct pixels.
    std::vector<unsigned char> px;
    for (int i = 0; i < 6; ++i)
        px.insert(px.end(), {static_cast<unsigned char>(10 * i), static_cast<unsigned char>(20 + i),
                             static_cast<unsigned char>(200 - i), 0});
    page->picture.SetPixels(3, 2, px);
    page->UpdateSize();
    EXPECT_STREQ(page->sizeText.GetString(), "Taille 3 X 2");
    EXPECT_DOUBLE_EQ(page->lengthX.GetValue(), 3);
    EXPECT_DOUBLE_EQ(page->lengthY.GetValue(), 2);
    page->display3D = 0;
    const std::string text = SheetText(sheet);
    EXPECT_NE(text.find(" <IMAGE display= \"0\" proportionnal=\"1\" />\n <ENGRAVING_SIZE  X= \"3.000000\" "
                        "Y=\"2.000000\" MIN_DEPTH=\"0.000000\"/>\n <FILE_DATA version=\"1.0\">\n"),
              std::string::npos);
    // The length counts the 32-bit pixels, 54 header bytes; the BMP image starts the data.
    const std::string open = "<FILE_DATA version=\"1.0\">\n";
    const size_t data = text.find(open) + open.size();
    const unsigned n = static_cast<unsigned char>(text[data]) | static_cast<unsigned char>(text[data + 1]) << 8;
    EXPECT_EQ(n, 24u + 54u);
    EXPECT_EQ(text.substr(data + 4, 2), "BM");
    EXPECT_EQ(text.substr(data + 4 + n, 15), "\n </FILE_DATA>\n");

    // Read back from the record alone: the picture comes back (24-bit, alpha 0).
    CProfils_PSheet back(nullptr, CString());
    EXPECT_TRUE(ReadSheet(back, text + "NEXT\n") == "NEXT");
    auto* b = dynamic_cast<CDlgGravuresImages*>(back.GetGeomPage());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->picture.HasPixels());
    EXPECT_EQ(b->picture.m_Width, 3);
    EXPECT_EQ(b->picture.m_Height, 2);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(b->picture.m_Pixels[4 * i + k], px[4 * i + k]) << i << " " << k;
    EXPECT_EQ(b->display3D, 0);
    EXPECT_DOUBLE_EQ(b->lengthX.GetValue(), 3);

    // A length beyond what is left refuses the picture and marks the record.
    std::string cut = text;
    cut[data + 2] = 0x7f;
    CProfils_PSheet damaged(nullptr, CString());
    Record_TakeFailed();
    ReadSheet(damaged, cut);
    EXPECT_TRUE(Record_TakeFailed());
    EXPECT_FALSE(static_cast<CDlgGravuresImages*>(damaged.GetGeomPage())->picture.HasPixels());
}

TEST(ShapeSheet, PluginPagesComeFromTheirLibraries)
{
    MessageLog log;
    // In the installation's shape folder: the plug-in's page and the machining page.
    CProfils_PSheet sheet(nullptr, CString(MIVO_SLOT_PLUGIN));
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_STREQ(sheet.GetGeomPage()->name.GetString(), "Oblong");
    EXPECT_EQ(dynamic_cast<CProfils_Page_Geom_err*>(sheet.GetGeomPage()), nullptr);
    // Elsewhere: its page only.
    CProfils_PSheet other(nullptr, CString(MIVO_SLOT_PLUGIN_OUTSIDE));
    EXPECT_EQ(other.GetPageCount(), 1);
    EXPECT_STREQ(other.GetGeomPage()->name.GetString(), "Oblong");
    EXPECT_TRUE(log.texts.empty());
    // A library that does not load: the default page tells why, without a message box.
    const CString missing = CString(MIVO_BINARY_DIR) + "/tests/formes/missing.so";
    CProfils_PSheet none(nullptr, missing);
    auto* err = dynamic_cast<CProfils_Page_Geom_err*>(none.GetGeomPage());
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(err->message == CString("Impossible d'ouvrir:") + missing);
    EXPECT_EQ(none.GetPageCount(), 2);
    EXPECT_TRUE(log.texts.empty());
    // A library without the page entry: a message, the library let go, the default page.
    CProfils_PSheet bad(nullptr, CString(MIVO_NOPAGE_PLUGIN));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Bad DLL, Routine not found");
    err = dynamic_cast<CProfils_Page_Geom_err*>(bad.GetGeomPage());
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(err->message == CString("Impossible d'ouvrir:") + MIVO_NOPAGE_PLUGIN);
}

TEST(ShapeSheet, PluginShapeBecomesAUserProfileAndItsRecordFindsTheLibrary)
{
    CTestDocument doc;
    auto* sheet = new CProfils_PSheet(nullptr, CString(MIVO_SLOT_PLUGIN));
    CGeomPage* page = sheet->GetGeomPage();
    page->x = "100";
    // The page's OK step hands its records to the sheet.
    page->OnOK();
    ASSERT_EQ(sheet->elements.GetCount(), 4);
    sheet->ownElements = 0;
    CProfils_user profile(sheet, 5);
    ASSERT_NE(profile.geometry, nullptr);
    ASSERT_EQ(profile.geometry->GetCount(), 4);
    int arcs = 0;
    for (POSITION pos = profile.geometry->GetHeadPosition(); pos;)
        if (dynamic_cast<CArc_type*>(profile.geometry->GetNext(pos)))
            ++arcs;
    EXPECT_EQ(arcs, 2);
    double x = 0, y = 0, z = 0;
    static_cast<CGeometrie*>(profile.geometry->GetHead())->GetStartPoint(x, y, z);
    EXPECT_NEAR(x, 80, 1e-9);
    EXPECT_NEAR(y, -5, 1e-9);

    // The record names the library by its file name; read back, the name is found in the
    // program's formes folder (the test programs' folder here) and its page reads its line.
    static_cast<CGeomPage*>(sheet->GetGeomPage())->name = "Rainure";
    const std::string text = SheetText(*sheet);
    EXPECT_NE(text.find("  DLL NAME = SlotPage.so\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  <SLOT L=\"40\" W=\"10\" />\n"), std::string::npos);
    CProfils_PSheet back(nullptr, CString());
    ReadSheet(back, text);
    EXPECT_TRUE(back.pluginPath == GetProgramFolder() + "/formes/SlotPage.so") << back.pluginPath.GetString();
    EXPECT_STREQ(back.GetGeomPage()->name.GetString(), "Rainure");
    EXPECT_EQ(SheetText(back), text);
}

// A document's "DLL NAME" is a plain file name of the conf or formes folder: a name that leads
// elsewhere loads nothing (the library there would write its file on loading) and the sheet
// shows its error page.
TEST(ShapeSheet, ADllNameOutsideTheInstallationLoadsNothing)
{
    MessageLog log;
    const std::string trap = std::string(MIVO_BINARY_DIR) + "/tests/trap_" + std::to_string(getpid());
    setenv("MIVO_TRAP_FILE", trap.c_str(), 1);
    std::remove(trap.c_str());
    ASSERT_EQ(GetProgramFolder() + "/other/Trap.so", CString(MIVO_TRAP_PLUGIN));
    for (const std::string name : {std::string("../other/Trap.so"), std::string("..\\other\\Trap.so"),
                                   std::string(MIVO_TRAP_PLUGIN), std::string("C:\\other\\Trap.so"), std::string("..")}) {
        CProfils_PSheet sheet(nullptr, CString());
        ReadSheet(sheet, " <PROFIL_USER_PARAMETERS>\n  DLL NAME = " + name + "\n </PROFIL_USER_PARAMETERS>\nNEXT\n");
        EXPECT_FALSE(std::filesystem::exists(trap)) << name;
        auto* err = dynamic_cast<CProfils_Page_Geom_err*>(sheet.GetGeomPage());
        ASSERT_NE(err, nullptr) << name;
        EXPECT_TRUE(err->message == CString("Impossible d'ouvrir:") + name.c_str()) << err->message.GetString();
        EXPECT_EQ(sheet.GetPageCount(), 1) << name;
    }
    EXPECT_TRUE(log.texts.empty());
    // The same library named by the installation's scan is loaded: the trap works.
    CProfils_PSheet loaded(nullptr, CString(MIVO_TRAP_PLUGIN));
    EXPECT_TRUE(std::filesystem::exists(trap));
    std::remove(trap.c_str());
    unsetenv("MIVO_TRAP_FILE");
}
