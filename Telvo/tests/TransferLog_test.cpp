// The transfer log's row colours and the fitting of a text too wide, drawn into a bitmap.
#include "controls/ListBoxKaldo.h"

#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferLog, RowKindsChooseTheirColours)
{
    UiTestReset();
    EXPECT_EQ(CListBox_KALDO::KindColour(1), RGB(255, 255, 0));
    EXPECT_EQ(CListBox_KALDO::KindColour(2), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(CListBox_KALDO::KindColour(0), RGB(0, 255, 0));
    EXPECT_EQ(CListBox_KALDO::KindColour(3), RGB(0, 255, 0));
}

TEST(TransferLog, ATextTooWideEndsWithThreeDots)
{
    UiTestReset();
    CBitmap bmp;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&screen, 400, 40);
    CBitmap* old = screen.SelectObject(&bmp);
    const CString text = "N10 G1 X10 Y20 (A COMMENT LONGER THAN THE ROOM)";
    const int whole = screen.GetTextExtent(text).cx;
    EXPECT_STREQ(FitTextWithEllipsis(screen, text, whole + 4, 4).GetString(), text.GetString()) << "it fits";
    EXPECT_STREQ(FitTextWithEllipsis(screen, "", 1, 4).GetString(), "");
    const CString cut = FitTextWithEllipsis(screen, text, whole / 2, 4);
    ASSERT_GT(cut.GetLength(), 3);
    EXPECT_EQ(cut.Right(3), CString("..."));
    EXPECT_EQ(text.Left(cut.GetLength() - 3), cut.Left(cut.GetLength() - 3)) << "its leading characters";
    EXPECT_LE(screen.GetTextExtent(cut).cx + 4, whole / 2);
    // One character more would not fit.
    const CString more = text.Left(cut.GetLength() - 2) + "...";
    EXPECT_GT(screen.GetTextExtent(more).cx + 4, whole / 2);
    // Nothing fits: the first character and the dots.
    EXPECT_STREQ(FitTextWithEllipsis(screen, text, 2, 4).GetString(), "N...");
    screen.SelectObject(old);
}

} // namespace
