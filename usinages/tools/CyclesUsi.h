// The base of the cycle pages (milling, turning, drilling). A cycle page is both the first
// tab of the machining definition dialog and the parameter record that the operation keeps
// and writes into the document; it exists without a window.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/TabPage.h"

class CArchive;
class CTool;

// The cells of a definition list (ten columns per row) that a cycle page fills.
class CDefinitionListCells {
public:
    virtual ~CDefinitionListCells();
    virtual void SetItemText(int row, int column, const char* text) = 0;
};

class CCyclesUsi : public CTabPageSSL {
public:
    // The dialog ids that tell the kinds of machining.
    enum { IDD_MILLING = 30116, IDD_TURNING = 30112, IDD_DRILLING = 175 };

    CCyclesUsi(UINT templateId, CWnd* parent);
    ~CCyclesUsi() override;
    CCyclesUsi(const CCyclesUsi&) = delete;
    CCyclesUsi& operator=(const CCyclesUsi&) = delete;

    virtual void Notify() {}
    virtual void SyncStrategiesPage() {}
    // The one-line description of the cycle in the lists and the side tree.
    virtual CString GetDescription(int markFlag, int toolNumber) = 0;
    // The ten cells of the cycle's row in a definition list.
    virtual void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) = 0;
    // Island group numbers follow the document's renumbering of its operations.
    virtual void RemapGroups() = 0;
    // A new page of the same kind holding the same parameters; the caller owns it.
    virtual CCyclesUsi* Clone() const = 0;
    // Accepts the parameters for the tool; the base accepts.
    virtual bool Validate(CTool* tool);
    // The strategy index and the comment.
    virtual void CopyFrom(const CCyclesUsi& other);
    virtual int GetDialogId() const = 0;
    virtual void GetTypes(int& first, int& second) const = 0;

    // The page's " <cycle_params>" record.
    virtual void Serialize(CArchive& ar) = 0;

    // Enter and Escape never close an embedded page (the page base); F1 shows the help
    // topic of the page's dialog id.
    void RegisterHandlers(CHandlerTable& table) override;

    // The milling strategy number, or the cycle type of the turning and drilling pages.
    int strategy = 0;
    // Free comment; replaces the strategy name in the description when not empty.
    CString comment;
};
