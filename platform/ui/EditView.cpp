// The edit view over the toolkit's plain-text editor.
#include "ui/EditView.h"

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "ui/FindReplaceDlg.h"
#include "ui/GdiObjects.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The editor's text with "\n" between lines, no character changed (the plain-text form of
// the toolkit turns non-breaking spaces into blanks).
QString RawText(const QTextDocument* doc)
{
    QString t = doc->toRawText();
    for (QChar& c : t)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return t;
}

QString FromWindowsText(const char* text)
{
    std::string s = text ? text : "";
    std::string out;
    out.reserve(s.size());
    // CR LF and a lone CR become one line feed, and a lone line feed passes through: "a\r\nb\rc"
    // gives "a\nb\nc".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return ToQString(out.c_str());
}

CString ToWindowsText(const QString& t)
{
    CString s = FromQString(t);
    // The input must have bare line feeds, as RawText gives; an existing CR LF would come out as
    // CR CR LF.
    s.Replace("\n", "\r\n");
    return s;
}

} // namespace

// The window side of the view: it answers the text and font messages by calling the view, and
// converts between two ways of counting. The toolkit counts a line end as one character, the
// system as two.
struct EditViewImpl : CWndImpl {
    QPlainTextEdit* edit = nullptr;
    CEditView* view = nullptr;
    // While this is above zero, changes to the text do not reach OnEditChange, so loading text
    // does not mark the document modified.
    int setting = 0;   // programmatic changes under way

    QTextDocument* Doc() const { return edit->document(); }
    // The toolkit's count includes a closing paragraph mark, so an empty document counts 1 and has
    // length 0.
    int QtLength() const { return std::max(0, Doc()->characterCount() - 1); }

    // A position of the toolkit (one character per line end) as the system counts it.
    int ToWin(int q) const
    {
        q = std::clamp(q, 0, QtLength());
        // The block number is the number of line ends before q, each one character longer for the
        // system. With the lines "ab" and "cd", the c is at 3 for the toolkit and at 4 for the
        // system.
        return q + Doc()->findBlock(q).blockNumber();
    }

    // A system position as the toolkit's; inside a CR LF it is the line's end.
    int FromWin(int w) const
    {
        if (w < 0)
            return QtLength();
        // Finds the last line whose system start is at or before w. mid rounds up, so lo = mid
        // moves on even when hi is lo + 1.
        int lo = 0, hi = Doc()->blockCount() - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            const QTextBlock b = Doc()->findBlockByNumber(mid);
            if (b.position() + mid <= w)
                lo = mid;
            else
                hi = mid - 1;
        }
        const QTextBlock b = Doc()->findBlockByNumber(lo);
        const int inLine = w - (b.position() + lo);
        return b.position() + std::min(inLine, std::max(0, b.length() - 1));
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETTEXT:
            view->SetEditText(reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            // A zero size is turned away before wParam - 1, which would wrap round. A buffer of 4
            // for "hello" gets "hel" and a terminator, and 3 is returned.
            if (!buf || wParam == 0)
                return 0;
            const CString t = view->GetEditText();
            const size_t n = std::min<size_t>(static_cast<size_t>(t.GetLength()), wParam - 1);
            std::memcpy(buf, t.GetString(), n);
            buf[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return view->GetTextLength();
        case WM_SETFONT: {
            // The base sets the font first; the tab stops are pixels worked out from its character
            // width, so they are set again after it.
            const LRESULT r = CWndImpl::ClassProc(message, wParam, lParam);
            view->SetTabStops(view->GetTabStops());
            return r;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

CEditView::CEditView() = default;
CEditView::~CEditView() = default;

EditViewImpl* CEditView::EditImpl() const
{
    return static_cast<EditViewImpl*>(Impl());
}

BOOL CEditView::CreateView(CWnd* parent, UINT id)
{
    EnsureUiApplication();
    auto* impl = new EditViewImpl;
    impl->view = this;
    QWidget* parentWidget = WidgetOf(parent);
    impl->edit = new QPlainTextEdit(parentWidget);
    impl->edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    impl->edit->setFrameShape(QFrame::NoFrame);
    impl->widget = impl->edit;
    QObject::connect(impl->edit->document(), &QTextDocument::contentsChange, impl->edit,
                     [this, impl](int, int removed, int added) {
                         if (impl->setting == 0 && (removed || added))
                             OnEditChange();
                     });
    if (!AttachWidgetImpl(this, impl, parent, id, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0))
        return FALSE;
    // Tab stops set before the editor existed were just stored, so they are applied now.
    SetTabStops(m_tabStops);
    return TRUE;
}

void CEditView::RegisterHandlers(CHandlerTable& table)
{
    // The editor paints itself.
    CWnd::RegisterHandlers(table);
}

// Runs for typing, undo and ReplaceSel alike, but not for SetEditText, which raises setting.
void CEditView::OnEditChange()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

CString CEditView::GetEditText() const
{
    EditViewImpl* impl = EditImpl();
    return impl ? ToWindowsText(RawText(impl->Doc())) : CString();
}

void CEditView::SetEditText(LPCTSTR text)
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return;
    ++impl->setting;
    // setPlainText also drops the undo history.
    impl->edit->setPlainText(FromWindowsText(text));
    --impl->setting;
}

int CEditView::GetTextLength() const
{
    EditViewImpl* impl = EditImpl();
    return impl ? impl->ToWin(impl->QtLength()) : 0;
}

void CEditView::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (EditViewImpl* impl = EditImpl()) {
        const QTextCursor c = impl->edit->textCursor();
        start = impl->ToWin(c.selectionStart());
        end = impl->ToWin(c.selectionEnd());
    }
}

void CEditView::SetSel(int start, int end, BOOL noScroll)
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return;
    QTextCursor c = impl->edit->textCursor();
    // A start of -1 drops the selection and leaves the caret. Otherwise FromWin turns an end of -1
    // into the end of the text, so SetSel(0, -1) selects everything, with the caret at the end
    // position.
    if (start == -1) {
        c.clearSelection();
    } else {
        c.setPosition(impl->FromWin(start));
        c.setPosition(impl->FromWin(end), QTextCursor::KeepAnchor);
    }
    // Setting the cursor can scroll it into view, so the first line is noted before and put back
    // after when noScroll is set.
    const int first = GetFirstVisibleLine();
    impl->edit->setTextCursor(c);
    if (noScroll)
        SetFirstVisibleLine(first);
}

CString CEditView::GetSelText() const
{
    int a, b;
    GetSel(a, b);
    return GetEditText().Mid(a, b - a);
}

void CEditView::ReplaceSel(LPCTSTR text, BOOL canUndo)
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return;
    QTextCursor c = impl->edit->textCursor();
    // Switching undo off clears the toolkit's history, so with canUndo FALSE the earlier steps are
    // lost too, not just this one.
    if (!canUndo)
        impl->Doc()->setUndoRedoEnabled(false);
    // Takes the selection's place, or goes in at the caret when nothing is selected, and leaves
    // the caret behind the new text with no selection.
    c.insertText(FromWindowsText(text));
    if (!canUndo)
        impl->Doc()->setUndoRedoEnabled(true);
    impl->edit->setTextCursor(c);
}

BOOL CEditView::CanUndo() const
{
    EditViewImpl* impl = EditImpl();
    return impl && impl->Doc()->isUndoAvailable();
}

BOOL CEditView::Undo()
{
    if (!CanUndo())
        return FALSE;
    EditImpl()->edit->undo();
    return TRUE;
}

void CEditView::EmptyUndoBuffer()
{
    if (EditViewImpl* impl = EditImpl())
        impl->Doc()->clearUndoRedoStacks();
}

void CEditView::Copy()
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->copy();
}

void CEditView::Cut()
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->cut();
}

void CEditView::Paste()
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->paste();
}

void CEditView::Clear()
{
    if (EditViewImpl* impl = EditImpl()) {
        QTextCursor c = impl->edit->textCursor();
        c.removeSelectedText();
        impl->edit->setTextCursor(c);
    }
}

int CEditView::GetLineCount() const
{
    EditViewImpl* impl = EditImpl();
    return impl ? impl->Doc()->blockCount() : 1;
}

int CEditView::LineFromChar(int pos) const
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return 0;
    const int q = pos < 0 ? impl->edit->textCursor().position() : impl->FromWin(pos);
    return impl->Doc()->findBlock(q).blockNumber();
}

int CEditView::LineIndex(int line) const
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return -1;
    if (line < 0)
        line = LineFromChar(-1);
    const QTextBlock b = impl->Doc()->findBlockByNumber(line);
    if (!b.isValid())
        return -1;
    return b.position() + line;
}

int CEditView::LineLength(int line) const
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return 0;
    const QTextBlock b = impl->Doc()->findBlockByNumber(line);
    return b.isValid() ? static_cast<int>(FromQString(b.text()).GetLength()) : 0;
}

int CEditView::GetFirstVisibleLine() const
{
    EditViewImpl* impl = EditImpl();
    // The plain-text editor's vertical scroll bar counts in lines, not pixels, so its value serves
    // as a line number.
    return impl ? impl->edit->verticalScrollBar()->value() : 0;
}

void CEditView::SetFirstVisibleLine(int line)
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->verticalScrollBar()->setValue(line);
}

void CEditView::ScrollCaret()
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->ensureCursorVisible();
}

void CEditView::SetTabStops(int dialogUnits)
{
    m_tabStops = dialogUnits;
    if (EditViewImpl* impl = EditImpl()) {
        const QFontMetricsF fm(impl->edit->font());
        // Four dialog units are one average character width: 32 units at 7 pixels give 56, or
        // eight characters. The floor of 1 keeps a zero or negative setting from giving no
        // distance.
        impl->edit->setTabStopDistance(std::max(1.0, dialogUnits * fm.averageCharWidth() / 4.0));
    }
}

void CEditView::SetWordWrap(BOOL wrap)
{
    if (EditViewImpl* impl = EditImpl()) {
        impl->edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        impl->edit->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        impl->edit->ensureCursorVisible();
    }
}

BOOL CEditView::GetWordWrap() const
{
    EditViewImpl* impl = EditImpl();
    return impl && impl->edit->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void CEditView::SetReadOnly(BOOL readOnly)
{
    if (EditViewImpl* impl = EditImpl())
        impl->edit->setReadOnly(readOnly);
}

void CEditView::SetEditFont(CFont* font)
{
    SetFont(font, TRUE);
}

void CEditView::SetColors(COLORREF text, COLORREF background)
{
    EditViewImpl* impl = EditImpl();
    if (!impl)
        return;
    QPalette p = impl->edit->palette();
    p.setColor(QPalette::Text, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
    p.setColor(QPalette::Base, QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    impl->edit->setPalette(p);
}

// Searches from the selection to the end or back to the start, without wrapping round, and selects
// the match; a failure leaves the selection alone. It works on the CR LF text because SetSel takes
// system positions.
BOOL CEditView::FindText(LPCTSTR what, BOOL next, BOOL matchCase)
{
    if (!what || !*what)
        return FALSE;
    const CString text = GetEditText();
    int a, b;
    GetSel(a, b);
    const std::string hay(text.GetString(), static_cast<size_t>(text.GetLength()));
    const std::string needle(what);
    auto same = [matchCase](char x, char y) {
        if (matchCase)
            return x == y;
        // Only A to Z are folded to lower case; other characters must match exactly.
        auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return low(x) == low(y);
    };
    auto matchesAt = [&](size_t i) {
        if (i + needle.size() > hay.size())
            return false;
        for (size_t k = 0; k < needle.size(); ++k)
            if (!same(hay[i + k], needle[k]))
                return false;
        return true;
    };
    long found = -1;
    if (next) {
        // With a selection the search starts one character on, so the current match is not found
        // again, but one overlapping it can be: for "aa" in "aaa" with 0 to 2 selected, it starts
        // at 1 and finds the match there.
        const size_t from = a == b ? static_cast<size_t>(a) : static_cast<size_t>(a) + 1;
        for (size_t i = from; i + needle.size() <= hay.size(); ++i)
            if (matchesAt(i)) { found = static_cast<long>(i); break; }
    } else {
        for (long i = static_cast<long>(a) - 1; i >= 0; --i)
            if (matchesAt(static_cast<size_t>(i))) { found = i; break; }
    }
    if (found < 0)
        return FALSE;
    SetSel(static_cast<int>(found), static_cast<int>(found + static_cast<long>(needle.size())));
    return TRUE;
}

void CEditView::SerializeRaw(CArchive& ar)
{
    if (ar.IsStoring()) {
        const CString t = GetEditText();
        // The bytes go out without a length before them, so reading takes all that is left in the
        // archive.
        ar.Write(t.GetString(), static_cast<UINT>(t.GetLength()));
        return;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const UINT n = ar.Read(buf, sizeof buf);
        bytes.append(buf, n);
        // A short read marks the end; exactly 65536 bytes take a second read, which returns 0.
        if (n < sizeof buf)
            break;
    }
    SetEditText(bytes.c_str());
}

CEditView::FindState& CEditView::LastFind()
{
    // One state for the views together, so a repeat in one view goes on with a search made in
    // another.
    static FindState state;
    return state;
}

CFindReplaceDialog* CEditView::GetFindReplaceDialog() const
{
    return m_pFindReplace && m_pFindReplace->m_hWnd ? m_pFindReplace.get() : nullptr;
}

void CEditView::OnEditFind() { OpenFindReplace(TRUE); }
void CEditView::OnEditReplace() { OpenFindReplace(FALSE); }

void CEditView::OpenFindReplace(BOOL findOnly)
{
    if (CFindReplaceDialog* open = GetFindReplaceDialog()) {
        // An open dialog of the same kind is brought up; one of the other kind is destroyed, since
        // find or replace is chosen at creation.
        if (open->IsFindOnly() == findOnly) {
            open->ShowWindow(SW_SHOW);
            open->BringWindowToTop();
            return;
        }
        open->DestroyWindow();
    }
    // The selection, when it is one piece of a line, is what to find.
    FindState& last = LastFind();
    CString what = GetSelText();
    if (what.IsEmpty() || what.Find('\r') >= 0 || what.Find('\n') >= 0)
        what = last.find;
    if (!m_pFindReplace)
        m_pFindReplace = std::make_unique<CFindReplaceDialog>();
    m_pFindReplace->onRequest = [this](CFindReplaceDialog& dlg) { OnFindReplaceRequest(dlg); };
    DWORD flags = last.next ? FR_DOWN : 0;
    if (last.matchCase)
        flags |= FR_MATCHCASE;
    m_pFindReplace->Create(findOnly, what, last.replace, flags, AfxGetMainWnd());
}

void CEditView::OnFindReplaceRequest(CFindReplaceDialog& dlg)
{
    if (dlg.IsTerminating())
        return;
    FindState& last = LastFind();
    // Kept before the request is carried out, so OnEditRepeat can go on with it later, even if
    // nothing was found.
    last.find = dlg.GetFindString();
    last.replace = dlg.GetReplaceString();
    last.next = dlg.SearchDown();
    last.matchCase = dlg.MatchCase();
    if (last.find.IsEmpty())
        return;
    auto selectionIsFound = [&] {
        const CString sel = GetSelText();
        return last.matchCase ? sel == last.find : sel.CompareNoCase(last.find) == 0;
    };
    if (dlg.FindNext()) {
        if (FindText(last.find, last.next, last.matchCase))
            ScrollCaret();
        else
            OnTextNotFound(last.find);
    } else if (dlg.ReplaceCurrent()) {
        // Replaces just a selection that equals the search text; a press with anything else
        // selected only moves to the next match. The search then goes down, whatever direction was
        // chosen.
        if (selectionIsFound())
            ReplaceSel(last.replace, TRUE);
        if (FindText(last.find, TRUE, last.matchCase))
            ScrollCaret();
        else
            OnTextNotFound(last.find);
    } else if (dlg.ReplaceAll()) {
        // From the top, each replacement searched for after the one before.
        SetSel(0, 0);
        int count = 0;
        while (FindText(last.find, TRUE, last.matchCase)) {
            ReplaceSel(last.replace, TRUE);
            int a, b;
            GetSel(a, b);
            // The next search starts right behind the inserted text, so replacing "a" by "aa"
            // comes to an end.
            SetSel(b, b);
            ++count;
        }
        if (count == 0)
            OnTextNotFound(last.find);
    }
}

void CEditView::OnEditRepeat()
{
    const FindState& last = LastFind();
    // With no earlier search to repeat, the dialog opens instead.
    if (last.find.IsEmpty()) {
        OnEditFind();
        return;
    }
    if (FindText(last.find, last.next, last.matchCase))
        ScrollCaret();
    else
        OnTextNotFound(last.find);
}

void CEditView::OnTextNotFound(LPCTSTR) { MessageBeep(MB_ICONEXCLAMATION); }
