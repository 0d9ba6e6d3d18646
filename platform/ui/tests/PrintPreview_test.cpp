// The print preview of a view: its page as printing draws it, "Fermer" back to the frame.
#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A page of three blocks placed in fractions of the printable area.
class CPageView : public CView
{
public:
    int printed = 0;
    void OnDraw(CDC*) override {}
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        ++printed;
        const CRect r = info->m_rectDraw;
        const auto part = [&](double l, double t, double rr, double b) {
            return CRect(static_cast<int>(r.Width() * l), static_cast<int>(r.Height() * t),
                         static_cast<int>(r.Width() * rr), static_cast<int>(r.Height() * b));
        };
        dc->FillSolidRect(part(0.1, 0.1, 0.5, 0.3), RGB(0, 0, 0));
        dc->FillSolidRect(part(0.6, 0.5, 0.9, 0.9), RGB(255, 0, 0));
        dc->FillSolidRect(part(0.2, 0.7, 0.4, 0.95), RGB(0, 0, 255));
    }
};

class CPreviewFrame : public CFrameWnd
{
public:
    std::vector<BOOL> modes;
    void OnSetPreviewMode(BOOL preview) override { modes.push_back(preview); }
};

struct PreviewFixture : ::testing::Test {
    CPreviewFrame frame;
    CPageView* view = new CPageView;
    std::string dir;
    void SetUp() override
    {
        UiTestReset();
        char tmpl[] = "/tmp/preview-XXXXXX";
        dir = mkdtemp(tmpl);
        ASSERT_TRUE(frame.LoadFrame("preview", nullptr, CRect(0, 0, 700, 600)));
        ASSERT_TRUE(view->CreateView(&frame, AFX_IDW_PANE_FIRST));
        frame.SetClientWindow(view);
        frame.ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        delete view;
        std::filesystem::remove_all(dir);
        UiTestReset();
    }
    QImage PreviewPage()
    {
        CBitmap page;
        CPrintInfo info;
        EXPECT_TRUE(view->RenderPrintPage(&info, 100, page));
        const QImage* im = gdi::BitmapImage(&page);
        return im ? im->convertToFormat(QImage::Format_RGB32) : QImage();
    }
};

// The share of pixels that differ by more than a small amount in a channel.
double Mismatch(const QImage& a, const QImage& b)
{
    // poppler rounds the sheet's 826.8 x 1169.3 pixels up, the preview down.
    if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return 1.0;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    long bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 || std::abs(qBlue(p) - qBlue(q)) > 40)
                ++bad;
        }
    return static_cast<double>(bad) / (static_cast<double>(w) * h);
}

} // namespace

TEST_F(PreviewFixture, ThePreviewShowsThePrintedPageAndFermerReturnsToTheFrame)
{
    // The printed page, as poppler draws the PDF at 100 dpi.
    CPrintInfo print;
    print.m_strPdfPath = (dir + "/page.pdf").c_str();
    ASSERT_TRUE(view->PrintPages(&print));
    const std::string cmd = "pdftoppm -r 100 -png -singlefile '" + dir + "/page.pdf' '" + dir + "/printed' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const QImage printed = QImage(QString::fromStdString(dir + "/printed.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(printed.isNull());
    const QImage page = PreviewPage();
    // Only the blocks' edges may differ: the preview averages the printed resolution's pixels,
    // poppler puts an edge on whole pixels (the edges are about 0.4 % of the page).
    EXPECT_LT(Mismatch(page, printed), 0.004);
    QImage blank(page.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(Mismatch(page, blank), 0.1);   // the blocks are there

    // Opened: the frame is told, the window covers the frame's area, with its buttons.
    for (int run = 0; run < 2; ++run) {
        const int before = view->printed;
        ASSERT_TRUE(view->PrintPreview());
        EXPECT_EQ(view->printed, before + 1);
        EXPECT_EQ(frame.modes.back(), TRUE);
        CWnd* preview = frame.GetPreviewWindow();
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(view->PrintPreview());   // one at a time
        CRect pr, fr;
        preview->GetClientRect(&pr);
        frame.GetClientRect(&fr);
        EXPECT_EQ(pr.Width(), fr.Width());
        CString text;
        preview->GetDlgItem(5)->GetWindowText(text);
        EXPECT_EQ(text, CString("Fermer"));
        EXPECT_FALSE(preview->GetDlgItem(3)->IsWindowEnabled());   // one page: no next page
        // "Fermer": the frame is told the preview ended and the window goes.
        ASSERT_TRUE(UiTestClickButton(preview, 5));
        UiTestProcessEvents();
        EXPECT_EQ(frame.modes.back(), FALSE);
        EXPECT_EQ(frame.GetPreviewWindow(), nullptr);
    }
    EXPECT_EQ(frame.modes, (std::vector<BOOL>{TRUE, FALSE, TRUE, FALSE}));
    // Opened twice the page is the same.
    EXPECT_EQ(Mismatch(PreviewPage(), page), 0.0);
}
