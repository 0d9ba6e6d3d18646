// A list box of named groups that the user opens and closes, like a one-level tree: header
// lines with a push box showing a plus or a minus, and the items of an open group below its
// header. Each item carries a 32-bit value of the caller's choosing. The control in the
// template is an owner-drawn list box with fixed line height.
#pragma once

#include "ui/Controls.h"

#include <map>
#include <memory>
#include <vector>

typedef long HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif

class CGroupListBox : public CListBox
{
public:
    CGroupListBox();
    ~CGroupListBox() override;

    HRESULT AddGroup(LPCTSTR name);
    // The item's index within its group, -1 on failure. Creates the group when missing.
    int AddItem(LPCTSTR group, LPCTSTR text);
    HRESULT SetItemValue(LPCTSTR group, int item, DWORD value);
    // The value, -1 for no name, an index outside the group or a missing group.
    long GetItemValue(LPCTSTR group, int item) const;
    BOOL IsGroupHeader(int line) const;
    // line - header line - 1 of the line's group (-1 for a header), -1 for a line without group.
    int GetItemIndex(int line) const;
    // The group of a line; FALSE when the line carries none.
    BOOL GetGroupName(int line, CString& name) const;
    HRESULT OpenGroup(BOOL open, LPCTSTR group);
    // The header line of a group, -1 for a missing one (for callers and tests).
    int GetGroupHeader(LPCTSTR group) const;
    BOOL IsGroupOpen(LPCTSTR group) const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

    struct Item {
        CString text;
        DWORD value = 0;
    };
    struct Group {
        CString name;
        BYTE open = 0;
        int header = -1;
        std::vector<Item> items;
    };

private:
    struct Less {
        bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
    };
    Group* Find(LPCTSTR name) const;
    Group* GroupOfLine(int line) const;
    // Moves every header below 'from' by 'delta' lines.
    void ShiftHeadersBelow(int from, int delta, const Group* except);
    void Toggle(int line);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    std::map<CString, std::unique_ptr<Group>, Less> m_groups;
    BOOL m_bRedraw = TRUE;
};
