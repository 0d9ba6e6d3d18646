// The edit view: a view that is a multi-line plain-text editor.
//
// Its text is the window text (GetWindowText / SetWindowText), Windows-1252 bytes with CR LF
// line ends; character positions count a CR LF as two, as the system's edit control does.
// Setting the text programmatically empties the undo history and does not mark the document
// modified; typing and ReplaceSel do (OnEditChange).
#pragma once

#include "ui/DocView.h"

#include <memory>

class CFont;
class CFindReplaceDialog;
struct EditViewImpl;

class CEditView : public CView {
public:
    CEditView();
    ~CEditView() override;

    BOOL CreateView(CWnd* parent, UINT id) override;
    void OnDraw(CDC*) override {}
    void RegisterHandlers(CHandlerTable& table) override;

    // The whole text (CR LF line ends); also the window text.
    CString GetEditText() const;
    void SetEditText(LPCTSTR text);
    int GetTextLength() const;

    // Selection in character positions; end -1 (or beyond the text) means the end.
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    CString GetSelText() const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void SelectAll() { SetSel(0, -1); }

    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Copy();
    void Cut();
    void Paste();
    void Clear();

    int GetLineCount() const;
    // The line (0-based) holding the character position; -1: the caret's line.
    int LineFromChar(int pos = -1) const;
    // The position of the first character of the line; -1: the caret's line; -1 beyond the last.
    int LineIndex(int line = -1) const;
    int LineLength(int line) const;
    int GetFirstVisibleLine() const;
    // Scrolls so that the line is the first visible one (as far as the text allows).
    void SetFirstVisibleLine(int line);
    void ScrollCaret();

    // Tab stops every 'dialogUnits' (four per average character of the font).
    void SetTabStops(int dialogUnits);
    int GetTabStops() const { return m_tabStops; }
    // Word wrap at the window's edge; text, selection, font and focus stay.
    void SetWordWrap(BOOL wrap);
    BOOL GetWordWrap() const;
    void SetReadOnly(BOOL readOnly);
    // The font of the text (stays the caller's).
    void SetEditFont(CFont* font);
    // Colours of the text and of the background (COLORREF).
    void SetColors(COLORREF text, COLORREF background);

    // Finds the text from the selection on (forward: after its start + 1; backward: before its
    // start) and selects it; FALSE when it is not there.
    BOOL FindText(LPCTSTR what, BOOL next = TRUE, BOOL matchCase = TRUE);

    // The document's file form: the raw text.
    void SerializeRaw(CArchive& ar);

    // The framework's find and replace: a modeless dialog per view (brought forward when it
    // is open), and Find Next with the last search, which every edit view shares.
    void OnEditFind();
    void OnEditReplace();
    void OnEditRepeat();
    CFindReplaceDialog* GetFindReplaceDialog() const;
    // The last search of every edit view: its text, replacement, direction and case rule.
    struct FindState {
        CString find;
        CString replace;
        BOOL next = TRUE;
        BOOL matchCase = FALSE;
    };
    static FindState& LastFind();

protected:
    // The user changed the text (typing, paste, ReplaceSel): marks the document modified.
    virtual void OnEditChange();
    // A search found nothing: a beep.
    virtual void OnTextNotFound(LPCTSTR what);

private:
    void OpenFindReplace(BOOL findOnly);
    void OnFindReplaceRequest(CFindReplaceDialog& dlg);
    std::unique_ptr<CFindReplaceDialog> m_pFindReplace;
    friend struct EditViewImpl;
    EditViewImpl* EditImpl() const;
    int m_tabStops = 32;
};
