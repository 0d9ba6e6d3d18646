/*
 * Moves formula values between dialog controls and CFormulaValue objects, checking typed texts
 * with Evaluate_Formula on the way back. The DDX functions fetch their control through
 * BeginExchange, then either load the text into it or save from it through SaveMsg, SaveVars or a
 * direct evaluation. Texts with names first go through ReplaceFormulaNames, which puts numbers or
 * placeholders where the names stood. DialogFeedback is installed as a function pointer and called
 * back when an evaluation that was given a dialog fails.
 */
#include "expressions/FormulaDDX.h"

#include "expressions/FormulaCalc.h"

#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <cstring>

namespace {

void DialogFeedback(CWnd* dialog, int controlId, WORD position)
{
    CWnd* control = dialog ? dialog->GetDlgItem(controlId) : nullptr;
    if (!control)
        return;
    // The focus change is posted and waits in the message queue, while the selection is set at
    // once. TRUE says that the first parameter is a window handle.
    dialog->PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
    control->SendMessage(EM_SETSEL, position, position);
    control->SendMessage(EM_SCROLLCARET);
}

struct FeedbackInstaller {
    FeedbackInstaller() { InstallFormulaDialogFeedback(); }
} g_installer;

// '$' and '_' count as letters, so "$diam" begins with one and is not found in "a$diam". Callers
// cast to unsigned char, because a plain char above 127 may be negative and would miss the
// accented range.
bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
           c == 0x9C || c == 0x9E || c == 0x9F;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

CWnd* Control(CDataExchange* pDX, int id)
{
    HWND h = pDX->PrepareCtrl(id);
    return h ? CWnd::FromHandle(h) : nullptr;
}

void LoadEdit(CWnd* c, const CFormulaValue& v) { AfxSetWindowText(c->m_hWnd, v.text); }

void LoadCombo(CWnd* c, const CFormulaValue& v)
{
    if (c->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(v.text.GetString())) == CB_ERR)
        AfxSetWindowText(c->m_hWnd, v.text);
}

// The position tells where reading stopped but not why, so the kind of failure is taken from the
// detail in the message.
bool IsArithmeticFailure(const CString& error)
{
    return error.Find(CFormulaCalc::DetailDivision) >= 0 || error.Find(CFormulaCalc::DetailNegRoot) >= 0 ||
           error.Find(CFormulaCalc::DetailDomain) >= 0;
}

// Save direction of the variable forms.
void SaveVars(CDataExchange* pDX, int id, CWnd* c, CFormulaValue& value, const char* const names[4],
              const double* numbers)
{
    c->GetWindowText(value.text);
    const CString typed = value.text;
    CFormulaValue work(value);
    // Find is case-sensitive, so the text is lowered to meet the names; callers must pass names in
    // lower case.
    work.text.MakeLower();
    CString replacement[4];
    // "%lf" writes six decimals: 2.5 goes in as "2.500000", and digits beyond the sixth do not
    // reach the calculation.
    if (numbers)
        for (int i = 0; i < 4; ++i)
            replacement[i].Format("%lf", numbers[i]);
    const bool occurred = ReplaceFormulaNames(work.text, names, numbers ? replacement : nullptr);
    WORD position = 0;
    CString error;
    if (occurred && !numbers) {
        // The names stand for values only known later: with the placeholder the check can
        // only judge the syntax, so an arithmetic error of the placeholder is no failure.
        CFormulaValue probe(work);
        // The probe is a copy and gets no dialog, so a failure here makes no sound.
        // "1/($diam-$depth)" is checked as "1/(1-1)", and its division by zero is accepted.
        Evaluate_Formula(probe, &position, &error);
        if (position != 0 && IsArithmeticFailure(error)) {
            value = typed.GetString();
            return;
        }
        position = 0;
    }
    Evaluate_Formula(work, &position, &error, pDX->m_pDlgWnd, id);
    if (position != 0) {
        pDX->Fail();
        return;
    }
    // Without a name the checked copy is stored, so the text is kept lower-cased, or as its result
    // if it began with "=".
    if (!occurred) {
        value = work;
        return;
    }
    // This assignment evaluates the typed text and sets value.value too, so the number worked out
    // from the replaced names has to be written after it.
    value = typed.GetString();
    if (numbers)
        value.value = work.value;
}

// A combo's keyword entry (it holds a letter) found in the text keeps the text unevaluated.
// Entries that are numbers, or empty, do not: "10" is evaluated even when the list holds "1".
bool HoldsKeywordEntry(CWnd* c, const CString& text)
{
    for (int i = 0; i < static_cast<int>(c->SendMessage(CB_GETCOUNT)); ++i) {
        const LRESULT n = c->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
        if (n <= 0)
            continue;
        std::string buf(static_cast<size_t>(n) + 1, '\0');
        c->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
        const CString entry(buf.c_str());
        bool keyword = false;
        for (int k = 0; k < entry.GetLength() && !keyword; ++k)
            keyword = IsLetter(static_cast<unsigned char>(entry[k]));
        if (keyword && text.Find(entry.GetString()) >= 0)
            return true;
    }
    return false;
}

// Empty text: empty, value kept. Keyword entry: kept unevaluated. Returns true when handled.
bool ComboShortcut(CWnd* c, CFormulaValue& value)
{
    CString text;
    c->GetWindowText(text);
    if (text.IsEmpty()) {
        value.text.Empty();
        return true;
    }
    if (HoldsKeywordEntry(c, text)) {
        value.text = text;
        return true;
    }
    return false;
}

void SaveMsg(CDataExchange* pDX, CWnd* c, CFormulaValue& value)
{
    c->GetWindowText(value.text);
    WORD position = 0;
    CString error;
    // No dialog is passed, so there is no beep or caret move; the message box takes their place.
    // On failure value already holds the new text and the value read so far.
    Evaluate_Formula(value, &position, &error, nullptr, -1);
    if (position != 0) {
        AfxMessageBox(error);
        pDX->Fail();
    }
}

} // namespace

void InstallFormulaDialogFeedback()
{
    SetFormulaErrorFeedback(&DialogFeedback);
}

// Works through the names in order, each pass reading the text the previous one left: with "$diam"
// listed before "$depth", "2*$depth+$diam" first becomes "2*$depth+1" and then "2*1+1".
bool ReplaceFormulaNames(CString& text, const char* const names[4], const CString* replacement)
{
    bool occurred = false;
    for (int i = 0; i < 4; ++i) {
        const char* name = names ? names[i] : nullptr;
        // An empty name would match without moving pos on, so it is skipped.
        if (!name || !*name)
            continue;
        const int len = static_cast<int>(std::strlen(name));
        const bool wordStart = IsLetter(static_cast<unsigned char>(name[0])) || IsDigit(static_cast<unsigned char>(name[0]));
        const unsigned char last = static_cast<unsigned char>(name[len - 1]);
        const bool wordEnd = IsLetter(last) || IsDigit(last);
        CString out;
        int pos = 0;
        for (;;) {
            const int at = text.Find(name, pos);
            if (at < 0)
                break;
            // Neighbours are read from text, which stays unchanged during a pass, and not from
            // out, so an earlier replacement cannot affect the test. 0 stands for the start or end
            // of the text.
            const unsigned char before = at > 0 ? static_cast<unsigned char>(text[at - 1]) : 0;
            const unsigned char after = at + len < text.GetLength() ? static_cast<unsigned char>(text[at + len]) : 0;
            const bool whole = !(wordStart && before && IsLetter(before)) &&
                               !(wordEnd && after && (IsLetter(after) || IsDigit(after)));
            // Only one character is passed before searching again, so a whole match that overlaps
            // this one is still found.
            if (!whole) {
                out += text.Mid(pos, at + 1 - pos);
                pos = at + 1;
                continue;
            }
            // Without replacements "(2+3)mm*2" becomes "(2+3)*2", as the unit follows a bracket.
            out += text.Mid(pos, at - pos);
            if (replacement)
                out += replacement[i];
            else if (!(before && (IsDigit(before) || before == '.' || before == ')')))
                out += "1";
            pos = at + len;
            occurred = true;
        }
        out += text.Mid(pos);
        text = out;
    }
    return occurred;
}

namespace {

// The control of an exchange still going on (null once it failed), with the dialog feedback
// of failed evaluations in place.
CWnd* BeginExchange(CDataExchange* pDX, int id)
{
    InstallFormulaDialogFeedback();
    return pDX->m_bFailed ? nullptr : Control(pDX, id);
}

} // namespace

void DDX_Formula(CDataExchange* pDX, int id, CFormulaValue& value)
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadEdit(c, value);
        return;
    }
    c->GetWindowText(value.text);
    WORD position = 0;
    CString error;
    Evaluate_Formula(value, &position, &error, pDX->m_pDlgWnd, id);
    if (position != 0)
        pDX->Fail();
}

void DDX_FormulaMsg(CDataExchange* pDX, int id, CFormulaValue& value)
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadEdit(c, value);
        return;
    }
    SaveMsg(pDX, c, value);
}

void DDX_FormulaCombo(CDataExchange* pDX, int id, CFormulaValue& value)
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadCombo(c, value);
        return;
    }
    // Keywords have to be caught before SaveMsg, since an evaluation would overwrite value.value.
    if (ComboShortcut(c, value))
        return;
    SaveMsg(pDX, c, value);
}

void DDX_FormulaVars(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4])
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadEdit(c, value);
        return;
    }
    SaveVars(pDX, id, c, value, names, nullptr);
}

void DDX_FormulaVarsCombo(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4])
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadCombo(c, value);
        return;
    }
    if (ComboShortcut(c, value))
        return;
    SaveVars(pDX, id, c, value, names, nullptr);
}

void DDX_FormulaValues(CDataExchange* pDX, int id, CFormulaValue& value, const char* const names[4],
                       const double numbers[4])
{
    CWnd* c = BeginExchange(pDX, id);
    if (!c)
        return;
    if (!pDX->m_bSaveAndValidate) {
        LoadEdit(c, value);
        return;
    }
    SaveVars(pDX, id, c, value, names, numbers);
}
