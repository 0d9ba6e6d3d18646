// The formula data exchange on real controls of a dialog.
#include "expressions/FormulaDDX.h"

#include "ui/Controls.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each id is also the value a test puts into m_which, so one number names the control and picks
// its exchange function.
enum { IDC_F = 100, IDC_MSG = 101, IDC_VARS = 102, IDC_VALUES = 103, IDC_COMBO = 104, IDC_UNITS = 105,
       IDC_VARSCOMBO = 106 };

const char* const kLNames[4] = {"l", "$tooldiam", "", ""};
const double kLValues[4] = {12.5, 0.0, 0.0, 0.0};

class CFormulaDlg : public CDialog
{
public:
    int m_which = 0;   // the one control exchanged
    CFormulaValue m_v;

    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Formules");
        t.Row().Edit(IDC_F).Edit(IDC_MSG).Edit(IDC_VARS);
        t.Row().Edit(IDC_VALUES).Combo(IDC_COMBO).Edit(IDC_UNITS).Combo(IDC_VARSCOMBO);
        t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
    }
    BOOL OnInitDialog() override
    {
        // "auto" goes in first because the load test expects it at index 0; "1" is the number
        // entry that a typed "10" must not be taken for.
        for (int id : {IDC_COMBO, IDC_VARSCOMBO}) {
            auto* c = static_cast<CComboBox*>(GetDlgItem(id));
            c->AddString("auto");
            c->AddString("1");
        }
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The controls share m_v, so only one may take part in an exchange: with several, a later
        // one would overwrite what an earlier one had stored.
        switch (m_which) {
        case IDC_F: DDX_Formula(pDX, IDC_F, m_v); break;
        case IDC_MSG: DDX_FormulaMsg(pDX, IDC_MSG, m_v); break;
        case IDC_VARS: DDX_FormulaVars(pDX, IDC_VARS, m_v, FormulaVars_AutoDiamDepthTooldiam); break;
        case IDC_VALUES: DDX_FormulaValues(pDX, IDC_VALUES, m_v, kLNames, kLValues); break;
        case IDC_COMBO: DDX_FormulaCombo(pDX, IDC_COMBO, m_v); break;
        case IDC_UNITS: DDX_FormulaVars(pDX, IDC_UNITS, m_v, FormulaVars_UnitsDegree); break;
        case IDC_VARSCOMBO: DDX_FormulaVarsCombo(pDX, IDC_VARSCOMBO, m_v, FormulaVars_DiamDepthTooldiam); break;
        default: break;
        }
    }
};

// Runs 'body' inside a shown dialog.
void WithDialog(const std::function<void(CFormulaDlg&)>& body)
{
    // Counts must not carry over between dialogs: the beep test wants 0 in its second dialog after
    // 1 in its first.
    UiTestReset();
    CFormulaDlg dlg;
    UiTestPushDialogStep([&](CDialog& d) {
        body(static_cast<CFormulaDlg&>(d));
        // Ends the modal loop. A failed ASSERT in 'body' leaves only that lambda, so this click
        // still comes and DoModal returns.
        UiTestClickButton(&d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST(FormulaDDX, ExchangeTable)
{
    const struct {
        int control;
        const char* typed;
        // The 4 in the combo rows shows whether the value was touched: "auto" leaves 4, "2*3"
        // makes it 6.
        double before;
        bool ok;
        // The text afterwards. A leading "=" has it replaced by the result, so "=2*3" becomes "6";
        // otherwise the formula stays, apart from SIN turning into sin, even when the exchange
        // fails.
        const char* text;
        // NAN marks a row whose value is not compared.
        double value;
    } cases[] = {
        {IDC_F, "=2*3", 0, true, "6", 6},
        {IDC_F, "=1/3", 0, true, "0.333333", 1.0 / 3},
        {IDC_F, "2,5", 0, true, "2,5", 2.5},
        {IDC_MSG, "10MM", 0, true, "10MM", 10},
        {IDC_VARS, "$diam/2", 0, true, "$diam/2", NAN},
        {IDC_VARS, "SIN(30)", 0, true, "sin(30)", std::sin(30.0)},
        {IDC_VALUES, "l/2", 0, true, "l/2", 6.25},
        // Names are whole words: "l" is not the l of LN, "in" not the one of SIN.
        {IDC_VALUES, "ln(l)", 0, true, "ln(l)", std::log(12.5)},
        {IDC_UNITS, "sin(30)", 0, true, "sin(30)", std::sin(30.0)},
        {IDC_UNITS, "3in", 0, true, "3in", 3},
        {IDC_UNITS, "50%", 0, true, "50%", 50},
        {IDC_COMBO, "auto", 4, true, "auto", 4},
        {IDC_COMBO, "Auto (auto)", 4, true, "Auto (auto)", 4},
        {IDC_COMBO, "", 4, true, "", 4},
        // A number entry of the list does not stop "10" from being evaluated.
        {IDC_COMBO, "10", 4, true, "10", 10},
        {IDC_COMBO, "2*3", 4, true, "2*3", 6},
        {IDC_VARSCOMBO, "auto", 4, true, "auto", 4},
        {IDC_VARSCOMBO, "$depth+1", 4, true, "$depth+1", NAN},
        {IDC_F, "3)+1", 0, false, "3)+1", 3},
        {IDC_VARS, "3)+$diam", 0, false, "3)+$diam", NAN},
        {IDC_VARS, "auto", 0, true, "auto", NAN},
        // Only the syntax is judged where names stand: the placeholder's division by zero is no error.
        {IDC_VARS, "10/($diam-$tooldiam)", 0, true, "10/($diam-$tooldiam)", NAN},
        {IDC_VARS, "10/(2-2)", 0, false, "10/(2-2)", NAN},
    };
    for (const auto& c : cases) {
        WithDialog([&](CFormulaDlg& d) {
            d.m_which = c.control;
            d.m_v.SetValue(c.before);
            const BOOL isCombo = c.control == IDC_COMBO || c.control == IDC_VARSCOMBO;
            // Removes any selection so that the typed text is what gets read. It comes before
            // SetDlgItemText because clearing a selection also empties the edit field of a combo
            // box.
            if (isCombo)
                static_cast<CComboBox*>(d.GetDlgItem(c.control))->SetCurSel(-1);
            d.SetDlgItemText(c.control, c.typed);
            const BOOL ok = d.UpdateData(TRUE);
            EXPECT_EQ(ok != FALSE, c.ok) << c.typed;
            EXPECT_EQ(d.m_v.GetText(), c.text) << c.typed;
            if (!std::isnan(c.value)) {
                // Tight enough to tell 1/3 from its shown text 0.333333, which is about 3.3e-7
                // less: the value must keep more digits than the text.
                EXPECT_NEAR(d.m_v.GetValue(), c.value, 1e-9) << c.typed;
            }
        });
    }
}

TEST(FormulaDDX, FailedExchangeBeepsFocusesAndPutsCaretAtError)
{
    WithDialog([](CFormulaDlg& d) {
        d.m_which = IDC_F;
        // Focus starts on another control, so finding it on IDC_F later proves that the failure
        // moved it.
        UiTestFocus(&d, IDC_MSG);
        d.SetDlgItemText(IDC_F, "3)+1");
        EXPECT_FALSE(d.UpdateData(TRUE));
        UiTestProcessEvents();
        EXPECT_EQ(UiTestBeepCount(), 1);
        EXPECT_TRUE(UiTestMessageBoxTexts().empty());
        EXPECT_TRUE(UiTestHasFocus(&d, IDC_F));
        int caret = -1;
        ASSERT_TRUE(UiTestEditCaret(&d, IDC_F, caret));
        // Offset 2 lies just behind the stray parenthesis, the second character of "3)+1".
        EXPECT_EQ(caret, 2);
    });
    // The message form shows the error text instead and does not beep.
    WithDialog([](CFormulaDlg& d) {
        d.m_which = IDC_MSG;
        d.SetDlgItemText(IDC_MSG, "7/0)");
        EXPECT_FALSE(d.UpdateData(TRUE));
        EXPECT_EQ(UiTestBeepCount(), 0);
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        // The words before it in the message take 20 one-byte characters. Position 4 is the
        // parenthesis in "7/0)", counted from 1, so that is reported rather than the division by
        // zero before it.
        EXPECT_EQ(UiTestMessageBoxTexts()[0].Find("Position 4"), 20) << UiTestMessageBoxTexts()[0].GetString();
    });
}

TEST(FormulaDDX, LoadShowsTextAndSelectsComboEntry)
{
    WithDialog([](CFormulaDlg& d) {
        d.m_which = IDC_COMBO;
        d.m_v = "auto";
        d.UpdateData(FALSE);
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_COMBO))->GetCurSel(), 0);
        d.m_v = "2*pi";
        d.UpdateData(FALSE);
        CString s;
        d.GetDlgItemText(IDC_COMBO, s);
        EXPECT_EQ(s, "2*pi");
        d.m_which = IDC_F;
        d.m_v.SetValue(12.3456789);
        d.UpdateData(FALSE);
        d.GetDlgItemText(IDC_F, s);
        // Six decimals, rounded: 12.3456789 shows as 12.345679.
        EXPECT_EQ(s, "12.345679");
    });
}

TEST(FormulaDDX, NamesMatchWholeWordsOnly)
{
    const char* const units[4] = {"%", "mm", "in", "\xB0"};
    // plus[i] replaces units[i]: "3in" gives "3I", while the "in" of "min" stays.
    const CString plus[4] = {"P", "M", "I", "D"};
    const struct { const char* in; const char* out; bool hit; } cases[] = {
        {"sin(30)", "sin(30)", false},
        {"min(3in,2)", "min(3I,2)", true},
        {"int(2.5)mm", "int(2.5)M", true},
        {"45\xB0", "45D", true},
        {"50%+3mm", "50P+3M", true},
        {"mmm", "mmm", false},
    };
    for (const auto& c : cases) {
        CString t = c.in;
        EXPECT_EQ(ReplaceFormulaNames(t, units, plus), c.hit) << c.in;
        EXPECT_EQ(t, c.out) << c.in;
    }
    const char* const vars[4] = {"$diam", "l", "", nullptr};
    // Checked without their values: units go, operands become 1.
    CString t = "$diameter+$diam*l+ln(l)+2l";
    // The place decides: "l" after "*" or "(" is an operand and becomes 1, but after the 2 it
    // counts as a unit and is dropped. "$diameter" stays because "$diam" is only its beginning.
    EXPECT_TRUE(ReplaceFormulaNames(t, vars, nullptr));
    EXPECT_EQ(t, "$diameter+1*1+ln(1)+2");
    t = "(2+3)in-4.mm+5%";
    EXPECT_TRUE(ReplaceFormulaNames(t, units, nullptr));
    EXPECT_EQ(t, "(2+3)-4.+5");
}

} // namespace
