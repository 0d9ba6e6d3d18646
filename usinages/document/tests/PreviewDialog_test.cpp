// The open dialog's preview: the fit rule, the reader of the preview block and of picture
// files (also on cut and flipped documents), and the dialog driven as a user drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <sys/stat.h>

#include "ScratchHome.h"
#include "base/CFile.h"
#include "document/PreviewMivoFiles.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"
#include "ui/UiTest.h"

namespace {

// A 40 x 20 PNG: red on the left, blue on the right.
std::string PngBytes()
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&mem, 40, 20);
    CBitmap* old = mem.SelectObject(&bm);
    mem.FillSolidRect(0, 0, 20, 20, RGB(220, 0, 0));
    mem.FillSolidRect(20, 0, 20, 20, RGB(0, 0, 220));
    mem.SelectObject(old);
    CMemFile f;
    EXPECT_TRUE(SaveBitmapPng(&bm, f));
    const UINT n = static_cast<UINT>(f.GetLength());
    std::string bytes(n, '\0');
    f.SeekToBegin();
    f.Read(bytes.data(), n);
    return bytes;
}

std::string Length(unsigned long long n)
{
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

// A document whose block line is line 'at' (1-based), with these blocks' length fields.
std::string Document(int at, const std::string& png, std::optional<unsigned long long> claimed = std::nullopt)
{
    std::string d = "Mivo MACHINING FILE V1.1\n";
    for (int i = 2; i < at; ++i)
        d += "<line " + std::to_string(i) + "/>\n";
    d += "<PREVIEW_DATA version=\"1.0\">\n" + Length(claimed ? *claimed : png.size()) + png + "\n</PREVIEW_DATA>\n";
    d += "<ELEMENTS>\n</ELEMENTS>\n";
    return d;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        home = std::make_unique<ScratchHome>("preview");
        png = PngBytes();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string p = home->path() + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    bool Shows(const std::string& name, const std::string& bytes)
    {
        CPreviewMivoFiles p;
        p.Load(Write(name, bytes).c_str());
        return p.HasPicture();
    }
    std::unique_ptr<ScratchHome> home;
    std::string png;
};

}  // namespace

TEST(PreviewFit, TheBaseRule)
{
    struct TestPreview : CAbstractPreview {
        void Load(const CString&) override {}
        void Draw(CDC*, int, int, int, int) override {}
    } p;
    struct Case {
        int a, b, c, d;
        CRect r;
    } cases[] = {
        {100, 50, 255, 255, CRect(27, 77, 227, 177)},
        {50, 100, 300, 300, CRect(75, 0, 225, 300)},
        {1000, 500, 255, 255, CRect(0, 64, 255, 191)},
        {100, 100, 350, 350, CRect(25, 25, 325, 325)},   // three times, the rest centred
        {350, 350, 350, 350, CRect(0, 0, 350, 350)},
        {10, 400, 350, 350, CRect(171, 0, 179, 350)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(p.FitRect(c.a, c.b, c.c, c.d) == c.r) << c.a << "x" << c.b << " in " << c.c << "x" << c.d;
}

TEST_F(Preview, TheBlockWithinThirtyOneLines)
{
    EXPECT_TRUE(Shows("a.usi", Document(2, png)));
    EXPECT_TRUE(Shows("l31.usi", Document(31, png)));
    EXPECT_FALSE(Shows("l32.usi", Document(32, png)));
    CPreviewMivoFiles p;
    p.Load(Write("b.usi", Document(5, png)).c_str());
    EXPECT_EQ(p.PictureSize(), CSize(40, 20));
    // A sketch keeps the same block.
    EXPECT_TRUE(Shows("s.qilo", Document(3, png)));
    // A length beyond the file is skipped, a later block still tried; 0 and 2^32-1 refused.
    const std::string bad = "Mivo MACHINING FILE V1.1\n<PREVIEW_DATA version=\"1.0\">\n" + Length(1u << 30) + "\n";
    EXPECT_TRUE(Shows("c.usi", bad + Document(3, png).substr(25)));
    for (unsigned long long n : {0ULL, 4294967295ULL, 4294967296ULL, 1ULL << 62})
        EXPECT_FALSE(Shows("d.usi", Document(2, png, n))) << n;
    // No block, a cut block, bytes that are no picture.
    EXPECT_FALSE(Shows("e.usi", "Mivo MACHINING FILE V1.1\n<ELEMENTS>\n</ELEMENTS>\n"));
    EXPECT_FALSE(Shows("f.usi", Document(2, png).substr(0, 70)));
    EXPECT_FALSE(Shows("g.usi", Document(2, std::string(300, 'z'))));
    EXPECT_FALSE(Shows("h.usi", ""));
    EXPECT_FALSE(Shows("missing-but-named.usi.none", Document(2, png)));
}

TEST_F(Preview, HostileFilesLeaveThePaneEmpty)
{
    // Under the names of the preview interface: one class.
    CPreviewEncFiles p;
    auto shows = [&](const std::string& path) {
        p.SetFile(path.c_str());
        return p.HasPicture();
    };
    ASSERT_TRUE(shows(Write("good.usi", Document(2, png))));
    // A length of 2^63 (and every length with high bits), a 0-byte file, a folder and a pipe
    // named as documents, a missing file: no picture, at once.
    EXPECT_FALSE(shows(Write("huge.usi", Document(2, png, 1ULL << 63))));
    EXPECT_FALSE(shows(Write("huge2.usi", Document(2, png, (1ULL << 32) + png.size()))));
    EXPECT_FALSE(shows(Write("empty.usi", "")));
    std::filesystem::create_directories(home->path() + "/folder.usi");
    EXPECT_FALSE(shows(home->path() + "/folder.usi"));
    const std::string fifo = home->path() + "/pipe.usi";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(shows(fifo));
    EXPECT_FALSE(shows(home->path() + "/missing.usi"));
    // A block whose picture ends the file (nothing after it) is whole.
    const std::string cut = Document(2, png);
    EXPECT_TRUE(shows(Write("cut.usi", cut.substr(0, cut.find(png) + png.size()))));
    // A picture one byte short is none.
    EXPECT_FALSE(shows(Write("short.usi", cut.substr(0, cut.find(png) + png.size() - 1))));
}

TEST_F(Preview, PictureFilesByTheirExtension)
{
    EXPECT_TRUE(Shows("p.png", png));
    EXPECT_TRUE(Shows("p.PNG", png));
    EXPECT_TRUE(Shows("p.Jpg", png));   // decoded by its content
    EXPECT_FALSE(Shows("p.pnm", png));
    EXPECT_FALSE(Shows("p.ppm", png));
    EXPECT_FALSE(Shows("p.txt", png));
    EXPECT_FALSE(Shows("noext", png));
    CPreviewMivoFiles p;
    p.Load(Write("q.png", png).c_str());
    EXPECT_TRUE(p.HasPicture());
    p.Load("");
    EXPECT_FALSE(p.HasPicture());
}

TEST_F(Preview, CutAndFlippedDocumentsNeverCrash)
{
    const std::string doc = Document(4, png);
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        std::string d = doc;
        if (i % 2 == 0) {
            d.resize(rng() % d.size());
        } else {
            for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k)
                d[rng() % d.size()] ^= static_cast<char>(1 << (rng() % 8));
        }
        CPreviewMivoFiles p;
        p.Load(Write("fuzz.usi", d).c_str());
        if (p.HasPicture()) {
            const CSize s = p.PictureSize();
            EXPECT_GT(s.cx, 0);
            EXPECT_GT(s.cy, 0);
        }
    }
}

TEST_F(Preview, TheOpenDialogWithItsPane)
{
    Write("piece.usi", Document(2, png));
    Write("plain.usi", "Mivo MACHINING FILE V1.1\n");
    Write("notes.txt", "text");
    std::filesystem::create_directories(home->path() + "/sub");
    Write("sub/inner.usi", Document(3, png));
    const std::string top = std::filesystem::canonical(home->path()).string();
    CPreviewMivoFiles preview;
    // The name as the program gives it: the working folder and a wildcard, either separator.
    CPreviewMivoFileDialog dlg(&preview, TRUE, nullptr, (home->path() + "\\*.usi").c_str(),
                               OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                               "Fichier tornvale (*.USI)|*.usi|Tous les fichiers (*.*)|*.*||", nullptr);
    auto has = [](const std::vector<CString>& list, const char* name) {
        return std::find(list.begin(), list.end(), CString(name)) != list.end();
    };
    auto plain = [](CString s) {
        s.Remove('&');
        return s;
    };
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(dlg.HasBrowser());
        // The toolkit's browser speaks French.
        EXPECT_EQ(UiTestFileDialogText(&d, "lookInLabel"), "Regarder dans :");
        EXPECT_EQ(plain(UiTestFileDialogText(&d, "open")), "Ouvrir");
        EXPECT_EQ(plain(UiTestFileDialogText(&d, "cancel")), "Annuler");
        EXPECT_EQ(UiTestFileDialogText(&d, "toParentButton"), "Dossier parent");
        // It opens in the folder of the name, every path with "/".
        EXPECT_EQ(UiTestFileDialogText(&d, "folder"), CString(top.c_str()));
        EXPECT_EQ(UiTestFileDialogText(&d, "lookInCombo").Find('\\'), -1);
        EXPECT_EQ(UiTestFileDialogText(&d, "fileTypeCombo"), "Fichier tornvale (*.USI) (*.usi)");
        // Folders and the files of the chosen type.
        std::vector<CString> entries = UiTestFileDialogEntries(&d);
        EXPECT_TRUE(has(entries, "sub"));
        EXPECT_TRUE(has(entries, "piece.usi"));
        EXPECT_TRUE(has(entries, "plain.usi"));
        EXPECT_FALSE(has(entries, "notes.txt"));

        // The pane: 350 by 350, 10 pixels right of the Cancel button.
        CRect cancel, client;
        ASSERT_TRUE(dlg.GetButtonRect(IDCANCEL, &cancel));
        d.GetClientRect(&client);
        EXPECT_GT(cancel.Width(), 0);
        EXPECT_EQ(dlg.m_PreviewRect.left, cancel.right + 10);
        EXPECT_EQ(dlg.m_PreviewRect.Width(), 350);
        EXPECT_EQ(dlg.m_PreviewRect.Height(), 350);
        EXPECT_EQ(client.right, cancel.right + 382);
        auto* box = static_cast<CButton*>(d.GetDlgItem(CPreviewFileDialog::IDC_PREVIEW));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetCheck(), BST_CHECKED);

        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "piece.usi"));
        EXPECT_TRUE(preview.HasPicture());
        EXPECT_EQ(dlg.GetPathName(), CString((top + "/piece.usi").c_str()));
        // The picture in the pane: red on the left, blue on the right, fitted by the rule.
        CBitmap shot;
        ASSERT_TRUE(UiTestGrabWindow(&d, shot));
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&shot);
        const CRect fit = preview.FitRect(40, 20, 350, 350);
        const CPoint at(dlg.m_PreviewRect.left + fit.left, dlg.m_PreviewRect.top + fit.top);
        EXPECT_EQ(mem.GetPixel(at.x + 20, at.y + 20), RGB(220, 0, 0));
        EXPECT_EQ(mem.GetPixel(at.x + fit.Width() - 20, at.y + 20), RGB(0, 0, 220));
        // The sunken frame: shadow at the top left.
        EXPECT_EQ(mem.GetPixel(dlg.m_PreviewRect.left - 1, dlg.m_PreviewRect.top + 5), GetSysColor(COLOR_BTNSHADOW));
        mem.SelectObject(old);

        // Unchecked: no picture drawn, the frame stays.
        UiTestClickButton(&d, CPreviewFileDialog::IDC_PREVIEW);
        EXPECT_FALSE(dlg.m_bPreview);
        ASSERT_TRUE(UiTestGrabWindow(&d, shot));
        old = mem.SelectObject(&shot);
        EXPECT_NE(mem.GetPixel(at.x + 20, at.y + 20), RGB(220, 0, 0));
        EXPECT_EQ(mem.GetPixel(dlg.m_PreviewRect.left - 1, dlg.m_PreviewRect.top + 5), GetSysColor(COLOR_BTNSHADOW));
        mem.SelectObject(old);
        UiTestClickButton(&d, CPreviewFileDialog::IDC_PREVIEW);
        EXPECT_TRUE(dlg.m_bPreview);
        EXPECT_TRUE(preview.HasPicture());   // loaded again at once

        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "plain.usi"));
        EXPECT_FALSE(preview.HasPicture());
        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "piece.usi"));
        EXPECT_TRUE(preview.HasPicture());
        // A folder named in the name field and opened: the browser goes into it and the pane
        // empties.
        ASSERT_TRUE(UiTestFileDialogTypeName(&d, "sub"));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
        EXPECT_EQ(UiTestFileDialogText(&d, "folder"), CString((top + "/sub").c_str()));
        EXPECT_EQ(dlg.GetFolderPath(), CString((top + "/sub").c_str()));
        EXPECT_FALSE(preview.HasPicture());
        entries = UiTestFileDialogEntries(&d);
        EXPECT_TRUE(has(entries, "inner.usi"));
        EXPECT_FALSE(has(entries, "piece.usi"));
        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "inner.usi"));
        EXPECT_TRUE(preview.HasPicture());
        // Back to the parent folder; every type shows the text file too.
        ASSERT_TRUE(UiTestFileDialogParentFolder(&d));
        EXPECT_EQ(UiTestFileDialogText(&d, "folder"), CString(top.c_str()));
        EXPECT_FALSE(preview.HasPicture());
        ASSERT_TRUE(UiTestFileDialogChooseType(&d, 1));
        EXPECT_TRUE(has(UiTestFileDialogEntries(&d), "notes.txt"));
        ASSERT_TRUE(UiTestFileDialogChooseType(&d, 0));
        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "piece.usi"));
        if (getenv("MIVO_DOC_IMAGES"))  // the picture of docs/images, made on demand
            UiTestSaveWindowImage(&d, (std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/open_preview.png").c_str());
        // A double click on a file opens it.
        ASSERT_TRUE(UiTestFileDialogClickEntry(&d, "piece.usi", TRUE));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString((top + "/piece.usi").c_str()));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());

    // Cancel ends it without a path; a typed folder moves the browser into it.
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestFileDialogTypeName(&d, (top + "/sub").c_str()));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
        EXPECT_EQ(UiTestFileDialogText(&d, "folder"), CString((top + "/sub").c_str()));
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
