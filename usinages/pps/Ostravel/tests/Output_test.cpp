// The NC file's proposal and opening, and the temporary section files.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "Output.h"


// A table test pins the path, default extension and filter proposed for an NC file from the
// folder, machine, document and part number. The fixture test then runs the asking step against
// scripted file dialog answers, which are queued before each call and used up in order. One
// COstravelOutput goes through cancel, retry, open and Close, so the later checks depend on the
// earlier steps.
TEST(NcFileProposal, AsTheSaveDialogShowsIt)
{
    PP_Mivo_MACH_INFOS none{};
    PP_Mivo_MACH_INFOS dash{};
    // A lone dash means no extension: the path ends at part1, the default extension is empty and
    // the filter keeps only the all-files entry. An empty Extension, as in none, gives iso
    // instead.
    dash.Extension = "-";
    PP_Mivo_MACH_INFOS nc{};
    nc.Extension = "Nc";
    // This folder replaces NC_Programs under the data folder, but a non-empty defaultDir wins over
    // it: the last case gives /out/x.NC.
    nc.Default_Folder = "/machines/m1/";
    const struct {
        const char* defaultDir;
        const PP_Mivo_MACH_INFOS* machine;
        const char* document;
        const char* partno;
        const char* path;
        const char* ext;
        const char* filter;
    } cases[] = {
        {"", &none, "/data/docs/part1.usi", "", "/data\\NC_Programs\\part1.ISO", "iso",
         "Fichiers (*.iso)|*.ISO|Tous les fichiers (*.*)|*.*||"},
        {"", &dash, "/data/docs/part1.usi", "", "/data\\NC_Programs\\part1", "", "Tous les fichiers (*.*)|*.*||"},
        {"", &none, "/data/docs/part1.usi", "BRIDE", "/data\\NC_Programs\\BRIDE.ISO", "iso",
         "Fichiers (*.iso)|*.ISO|Tous les fichiers (*.*)|*.*||"},
        {"", &none, "", "", "/data\\NC_Programs\\pp_out.ISO", "iso", "Fichiers (*.iso)|*.ISO|Tous les fichiers (*.*)|*.*||"},
        {"", &nc, "/d/x.usi", "P.", "/machines/m1/P.NC", "nc", "Fichiers (*.nc)|*.NC|Tous les fichiers (*.*)|*.*||"},
        {"/out/", &nc, "/d/x.usi", "", "/out/x.NC", "nc", "Fichiers (*.nc)|*.NC|Tous les fichiers (*.*)|*.*||"},
    };
    for (const auto& c : cases) {
        const COstravelProposal p = Ostravel_ProposeNcFile(c.defaultDir, *c.machine, "/data", c.document, c.partno);
        EXPECT_STREQ(p.Path, c.path) << c.document << " " << c.partno;
        EXPECT_STREQ(p.DefaultExt, c.ext) << c.path;
        EXPECT_STREQ(p.Filter, c.filter) << c.path;
    }
}

class OutputTest : public OstravelTest {
protected:
    int TempFiles() const
    {
        int n = 0;
        // The temp folder may not exist yet, and iterating a missing directory would throw; it
        // counts as 0 files.
        if (std::filesystem::exists(data + "/temp"))
            for (const auto& e : std::filesystem::directory_iterator(data + "/temp"))
                n += e.path().filename().string().rfind("TMP", 0) == 0;
        return n;
    }
};

TEST_F(OutputTest, AskOpensTheNcFileAndTheFirstSectionFile)
{
    MivoSettings().systemFilesFolder = (data + "/").c_str();  // a data folder ending with "/"
    std::filesystem::create_directories(data + "/NC_Programs");
    CPpConfigDlg config;
    PP_Mivo_MACH_INFOS machine{};
    COstravelOutput out;
    // Cancel: nothing opened, nothing written.
    UiTestPushFileDialogAnswer("", FALSE);
    EXPECT_FALSE(Ostravel_Ask(out, config, machine, ""));
    EXPECT_EQ(out.Nc, nullptr);
    EXPECT_EQ(TempFiles(), 0);

    // A path that cannot be opened brings the dialog back without a message.
    const std::string nc = data + "/NC_Programs/part1.ISO";
    UiTestPushFileDialogAnswer((data + "/missing/folder/x.ISO").c_str());
    UiTestPushFileDialogAnswer(nc.c_str());
    ASSERT_TRUE(Ostravel_Ask(out, config, machine, ""));
    EXPECT_TRUE(boxes.empty());
    // The recorded dialogs add up over both calls: the cancelled one, the one answered with the
    // missing folder, and the one that succeeded.
    ASSERT_EQ(UiTestFileDialogs().size(), 3u);
    EXPECT_FALSE(UiTestFileDialogs()[1].open);
    EXPECT_STREQ(UiTestFileDialogs()[1].filter, "Fichiers (*.iso)|*.ISO|Tous les fichiers (*.*)|*.*||");
    EXPECT_NE(out.Nc, nullptr);
    EXPECT_STREQ(out.NcName, "part1.ISO");
    EXPECT_NE(out.Section, nullptr);
    // The section file: "TMP..." in the data folder's temp, no doubled separator.
    EXPECT_EQ(TempFiles(), 1);
    EXPECT_EQ(std::string(out.SectionName).find("//"), std::string::npos);
    EXPECT_EQ(std::string(out.SectionName).rfind(data + "/temp/TMP", 0), 0u) << out.SectionName;
    // Close removes the temporary section file and leaves the NC file on disk.
    out.Close();
    EXPECT_EQ(TempFiles(), 0);
    EXPECT_TRUE(std::filesystem::exists(nc));
}
