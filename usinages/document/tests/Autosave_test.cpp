// Autosave copies: their names, the installation tag, and the flow of the document's copy
// operation (the timer's tick as the main frame runs it), with a test clock for the stamps.
#include "DocFixture.h"

#include <set>

#include "document/Restore.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

long long g_Now = 1700000000;
long long TestNow() { return g_Now; }

std::set<std::string> Folder()
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(CAutosave::GetFolder().GetString()))
        names.insert(e.path().filename().string());
    return names;
}

std::string Tag() { return CAutosave::GetInstallationTag().GetString(); }

// What the main frame's autosave tick does with a modified document.
void Tick(CUsinagesDoc& d)
{
    if (!d.IsModified())
        return;
    d.SaveTemporaryCopy(d.GetPathName());
    d.SetModifiedFlag(TRUE);
    d.SetCopyUpToDate(1);
}

class AutosaveTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        g_Now = 1700000000;
        CAutosave::SetClock(&TestNow);
    }
    void TearDown() override
    {
        CAutosave::SetClock(nullptr);
        DocTest::TearDown();
    }
    CString NameFor(const char* path)
    {
        CAutosave a;
        a.MakeAutosaveName(path);
        return CAutosave::GetCurrentCopyName();
    }
};

}  // namespace

TEST_F(AutosaveTest, CopyNames)
{
    const std::string tag = Tag();
    // The same text at every start, letters and digits only.
    { CAutosave again; }
    EXPECT_EQ(Tag(), tag);
    ASSERT_FALSE(tag.empty());
    for (char c : tag)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << tag;

    EXPECT_EQ(NameFor("C:\\Parts\\Flange.usi"), ("flange_1700000000_" + tag + "_autosave.usi").c_str());
    // Two folders, two cases: the same name but for the stamp.
    const CString a = NameFor("/home/a/Flange.usi");
    g_Now += 300;
    const CString b = NameFor("/home/b/FLANGE.usi");
    EXPECT_EQ(a, ("flange_1700000000_" + tag + "_autosave.usi").c_str());
    EXPECT_EQ(b, ("flange_1700000300_" + tag + "_autosave.usi").c_str());
    // Both ".usi" go.
    EXPECT_EQ(NameFor("/w/part.usi.usi"), ("part_1700000300_" + tag + "_autosave.usi").c_str());
    EXPECT_EQ(NameFor("/w/a.usi.b.usi"), ("a.b_1700000300_" + tag + "_autosave.usi").c_str());
    // Unnamed documents: the owner text with "@"; the answer tells.
    for (const char* unnamed : {"", "/w/new.usi", "C:\\data\\NEW.usi"}) {
        CAutosave s;
        EXPECT_EQ(s.MakeAutosaveName(unnamed), 1) << unnamed;
        const std::string n = CAutosave::GetCurrentCopyName().GetString();
        EXPECT_NE(n.find('@'), std::string::npos) << n;
        EXPECT_EQ(n.find('@'), n.rfind('@'));
        EXPECT_NE(n.find("_1700000300_" + tag + "_autosave.usi"), std::string::npos) << n;
        // The restore dialog reads it as an unnamed document's copy.
        CString doc;
        bool isUnnamed = false;
        long long stamp = 0;
        CRestore::ParseCopyName(n.c_str(), doc, isUnnamed, stamp);
        EXPECT_TRUE(isUnnamed);
        EXPECT_EQ(stamp, 1700000300);
    }
    // A restored copy goes on being written to its own name: the tag once.
    const std::string restored = "/autosave/flange_1700000000_" + tag + "_autosave.usi";
    g_Now += 300;
    const std::string again = NameFor(restored.c_str()).GetString();
    EXPECT_EQ(again, "flange_1700000000_" + tag + "_autosave.usi");
    EXPECT_EQ(again.find(tag), again.rfind(tag));
}

TEST_F(AutosaveTest, TheTimerFlowWritesReplacesAndPutsBack)
{
    Boxes boxes;
    const std::string tag = Tag();
    const std::string folder = CAutosave::GetFolder().GetString();
    // Files of another installation, and a crash copy of another document of this one.
    const std::string foreign = "flange_1600000000_mvdeadbeef_autosave.usi";
    const std::string crash = "other_1600000000_" + tag + "_autosave.usi";
    WriteBytes(folder + "/" + foreign, "foreign");
    WriteBytes(folder + "/" + crash, "crash");

    CUsinagesDoc& d = NewDoc();
    d.SetPathName(Path("Flange.usi").c_str(), FALSE);
    d.SetModifiedFlag(FALSE);
    Tick(d);   // unchanged: nothing
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash}));
    // A change: the next tick writes a copy.
    Add(d, new TestOp(1, -1, 0, "A"));
    d.SetModifiedFlag(TRUE);
    Tick(d);
    const std::string first = "flange_1700000000_" + tag + "_autosave.usi";
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash, first}));
    EXPECT_TRUE(d.IsModified());   // still not saved under its name
    // Up to date: the next tick writes nothing, even with a new stamp.
    g_Now += 300;
    std::filesystem::remove(folder + "/" + first);
    Tick(d);
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash}));
    WriteBytes(folder + "/" + first, ReadBytes(Path("Flange.usi")));   // back, as it was
    // One change: a new copy under a new stamp, the previous one removed.
    d.SetModifiedFlag(TRUE);
    Tick(d);
    const std::string second = "flange_1700000300_" + tag + "_autosave.usi";
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash, second}));
    EXPECT_NE(ReadBytes(folder + "/" + second).find("<test_op>"), std::string::npos);
    // FindAutosaveFile: a copy of this installation, never the foreign one.
    const std::string found = d.m_Autosave->FindAutosaveFile().GetString();
    EXPECT_TRUE(found == crash || found == second) << found;

    // A copy that cannot be written (its name is taken by a folder): the previous copy is
    // back under its own name.
    g_Now += 300;
    const std::string third = "flange_1700000600_" + tag + "_autosave.usi";
    std::filesystem::create_directories(folder + "/" + third + "/blocker");
    d.SetModifiedFlag(TRUE);
    Tick(d);
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash, second, third}));
    EXPECT_NE(ReadBytes(folder + "/" + second).find("<test_op>"), std::string::npos);
    std::filesystem::remove_all(folder + "/" + third);
    EXPECT_EQ(d.m_Autosave->GetDocumentCopy(), second.c_str());

    // Saving removes this document's copies only: the crash copy and the other
    // installation's stay.
    EXPECT_TRUE(d.OnSaveDocument(Path("Flange.usi").c_str()));
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash}));
    // So does closing.
    d.SetModifiedFlag(TRUE);
    g_Now += 300;
    Tick(d);
    EXPECT_EQ(Folder().size(), 3u);
    d.OnCloseDocument();
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign, crash}));
    // The restore dialog's purge takes every file of this installation, never the foreign one.
    d.m_Autosave->DeleteFiles();
    EXPECT_EQ(Folder(), (std::set<std::string>{foreign}));
}

TEST_F(AutosaveTest, ARestoredCopyStandsForTheDocument)
{
    UiTestReset();
    const std::string tag = Tag();
    const std::string folder = CAutosave::GetFolder().GetString();
    MivoSettings().usiFolder = Path("travaux").c_str();
    {
        CUsinagesDoc& d = NewDoc();
        Add(d, new TestOp(1, -1, 0, "A"));
        d.SetPathName(Path("piece.usi").c_str(), FALSE);
        d.SetModifiedFlag(TRUE);
        d.SaveTemporaryCopy(d.GetPathName());
    }
    const std::string crash = "piece_1700000000_" + tag + "_autosave.usi";
    ASSERT_EQ(Folder(), (std::set<std::string>{crash}));
    // The next start restores it.
    CUsinagesDoc& fresh = NewDoc();
    CUsinagesDoc::SetRestoreDialog(&RunRestoreDialog);
    UiTestPushDialogStep([](CDialog& dlg) { UiTestClickButton(&dlg, CRestore::IDC_RESTORE); });
    fresh.OnOfferRestore();
    CUsinagesDoc::SetRestoreDialog(nullptr);
    EXPECT_EQ(fresh.m_Usinages.GetCount(), 2);
    // Not saved under its name yet: closing would ask.
    EXPECT_TRUE(fresh.IsModified());
    // Its next copy replaces the crash copy.
    g_Now += 300;
    fresh.SetModifiedFlag(TRUE);
    Tick(fresh);
    EXPECT_EQ(Folder(), (std::set<std::string>{"piece_1700000300_" + tag + "_autosave.usi"}));
}
