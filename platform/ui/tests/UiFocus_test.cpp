// The focus of a wizard, whose tabs are hidden: on what shows, and nothing left behind that
// takes the focus a later dialog gives.
#include "ui/Dialog.h"
#include "ui/PropertySheet.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

namespace {

enum { IDC_FIRST = 1001, IDC_SECOND = 1002, IDC_LABEL0 = 2000 };

// Labels (the controls a stale focus record would hit), then two boxes and the buttons; the
// second box takes the focus in OnInitDialog when `focusSecond` is set.
class CLabelsDlg : public CDialog
{
public:
    CLabelsDlg(int labels, bool focusSecond) : CDialog(501), m_labels(labels), m_focusSecond(focusSecond) {}
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Etiquettes");
        for (int i = 0; i < m_labels; ++i)
            t.Row().Static(static_cast<UINT>(IDC_LABEL0 + i), "x");
        t.Row().Edit(IDC_FIRST).Edit(IDC_SECOND);
        t.Row().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (!m_focusSecond)
            return TRUE;
        GetDlgItem(IDC_SECOND)->SetFocus();
        return FALSE;
    }
    int m_labels;
    bool m_focusSecond;
};

// A wizard page with one box, or with a text only (as a welcome page).
class CBoxPage : public CPropertyPage
{
public:
    bool textOnly = false;
    void BuildTemplate(CDialogTemplate& t) override
    {
        if (textOnly)
            t.Row().Static(IDC_LABEL0, "Bienvenue");
        else
            t.Row().Edit(IDC_FIRST);
    }
};

// The window made the active one (the off-screen display activates a window by an event).
bool MadeActive(CWnd& w, const char* title)
{
    for (int i = 0; i < 500; ++i) {
        UiTestProcessEvents();
        if (QWidget* active = QApplication::activeWindow())
            if (w.IsWindowVisible() && active->windowTitle() == QString::fromUtf8(title))
                return true;
    }
    return false;
}

// The modal dialog of labels that focuses its second box: true when the box has the focus as
// the dialog's step begins; `where` names the class that took it otherwise.
bool LaterDialogKeepsItsFocus(std::string& where)
{
    bool focused = false;
    UiTestPushDialogStep([&](CDialog& d) {
        for (int i = 0; i < 50 && !focused; ++i)
            focused = UiTestHasFocus(&d, IDC_SECOND) != FALSE;
        if (!focused)
            if (QWidget* f = QApplication::focusWidget())
                where = f->metaObject()->className();
        UiTestClickButton(&d, IDCANCEL);
    });
    CLabelsDlg later(30, true);
    EXPECT_EQ(later.DoModal(), IDCANCEL);
    return focused;
}

class UiFocusTest : public ::testing::Test
{
protected:
    void SetUp() override { UiTestReset(); }
};

// A wizard (its tabs hidden) made active gives the focus to its page's box, and to the next
// page's when it turns the page; on a page of text only, to one of its buttons. Destroyed, it
// leaves nothing that takes the focus of a later dialog.
TEST_F(UiFocusTest, AWizardGivesTheFocusToWhatShowsAndLeavesNothingBehind)
{
    for (int round = 0; round < 20; ++round) {
        for (const bool textFirst : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (textFirst ? ", a text page first" : ""));
            {
                CBoxPage pages[2];
                pages[0].textOnly = textFirst;
                CPropertySheet sheet("Assistant");
                sheet.SetWizardMode();
                for (CBoxPage& p : pages)
                    sheet.AddPage(&p);
                ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
                ASSERT_TRUE(MadeActive(sheet, "Assistant"));
                for (int shown = 0; shown < (textFirst ? 1 : 2); ++shown) {
                    if (shown)
                        ASSERT_TRUE(UiTestClickButton(&sheet, ID_WIZNEXT));
                    UiTestProcessEvents();
                    ASSERT_EQ(sheet.GetActiveIndex(), shown);
                    QWidget* f = QApplication::focusWidget();
                    EXPECT_NE(f, nullptr) << "page " << shown;
                    if (!f)
                        continue;
                    EXPECT_TRUE(f->isVisible()) << "page " << shown << ": " << f->metaObject()->className();
                    if (textFirst)
                        EXPECT_TRUE(f->inherits("QAbstractButton")) << f->metaObject()->className();
                    else
                        EXPECT_EQ(sheet.GetFocus(), pages[shown].GetDlgItem(IDC_FIRST)) << "page " << shown;
                }
                sheet.DestroyWindow();
            }
            UiTestProcessEvents();
            std::string where;
            EXPECT_TRUE(LaterDialogKeepsItsFocus(where)) << "the focus is on a " << where;
        }
    }
}

} // namespace
