// The machining definition: how one machining of an operation is done (the cycle page with
// its parameters, the definition's own copy of its tool, its own cutting conditions and
// its linking strategies), and its "<machining_definition>" record in the document.
//
// It is also the dialog "Definition d'usinage" (template 361) on four tabs; that dialog is
// built on the UI layer's dialog base, so the definition exists and is stored without any
// window.
#pragma once

#include "base/wintypes.h"
#include "tools/Tool.h"
#include "ui/Dialog.h"

class CArchive;
class CCyclesUsi;
class CImageList;
class CStrategies;
class CStrategyDlg;
class CTabCtrlPages;
class CToolUsiCondCoupeDlg;
class CToolUsiDlg;

class CDefUsi : public CDialog {
public:
    enum { IDD = 361 };

    // A new tool with the tool record's defaults, default cutting conditions, no cycle
    // page, no strategies, tool index -1, the tool's cutting conditions in use.
    explicit CDefUsi(CWnd* parent = nullptr);
    // Deletes the cycle page, the tool and the strategies record.
    ~CDefUsi() override;
    CDefUsi(const CDefUsi&) = delete;
    CDefUsi& operator=(const CDefUsi&) = delete;

    // The cutting conditions; the cycle parameters through the cycle page's CopyFrom (when
    // both have a page); the other's tool (when it has one); the tool index and the flag;
    // the strategies when both definitions have a record.
    virtual void CopyFrom(const CDefUsi& other);
    virtual CTool* GetTool() const { return tool; }
    // The document tool that the definition refers to (the document tool list's
    // GetToolOf); none without a document tool list.
    virtual CTool* GetDbTool() const;
    // The own tool's diameter field; 0 without a tool.
    virtual double GetToolDiameter() const;
    virtual int GetToolIndex() const { return tool_index; }
    // A new definition with a clone of the cycle page and, when this one has strategies, a
    // strategies record of the page's mode; then filled by CopyFrom. The caller owns it.
    virtual CDefUsi* Clone() const;
    // A new strategies record with its defaults and the given mode (0 milling, 1 turning,
    // 2 drilling); an existing record is replaced.
    virtual void CreateStrategies(int mode);

    // The strategies mode of the cycle page's kind: 1 turning (30112), 2 drilling (175),
    // else 0.
    int StrategiesModeOfCycle() const;
    // Replaces the cycle page (the previous one is deleted).
    void SetCycle(CCyclesUsi* page);

    // Storing writes the whole block, opening and closing lines included. Loading starts
    // after the opening line (read by the caller, who has attached a cycle page of the
    // right kind) and ends with the first line that is none of the block's, which it
    // consumes.
    virtual void Serialize(CArchive& ar);

    // The record's half of the dialog's "Aperçu": the edited operation's definition takes
    // the index of a copy of its tool appended to the document tool list, the operation's
    // tool path is rebuilt, the copy is removed again and the definition's previous index
    // is restored. Nothing without a document or without an edited operation.
    void PreviewToolpath();

    // ---- The dialog (tools/pages).
    enum { IDC_TABS = 1451, IDC_PREVIEW = 1352, CMD_UPDATE_TOOL_PAGES = 1500 };
    enum { MIN_HEIGHT = 568, EXTRA_WIDTH = 39 };
    // The cutting-conditions page and the tool page's parameter pages show the own tool.
    virtual void UpdateToolPages();
    // The switch of the cutting-conditions pages: the flag stored and given to both pages,
    // which show their values again and refresh their controls.
    void SwitchToolConditions(bool useToolConditions);
    // "Aperçu": the pages saved, the edited operation's path rebuilt, the view repainted.
    void OnPreview();
    // F1: the help topic of the cycle page.
    void ShowHelp();

    CTabCtrlPages* GetTabs() const { return m_pTabs; }
    CToolUsiDlg* GetToolPage() const { return m_pToolPage; }
    CToolUsiCondCoupeDlg* GetConditionsPage() const { return m_pConditionsPage; }
    CStrategyDlg* GetStrategyPage() const { return m_pStrategyPage; }
    int GetPageWidth() const { return m_nPageWidth; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CCyclesUsi* cycle = nullptr;          // owned
    CTool* tool = nullptr;                // owned
    CCutConditions cut_conditions;
    CStrategies* strategies = nullptr;    // owned; none until CreateStrategies
    int tool_index = -1;                  // zero-based in the document tool list, -1 none
    BYTE use_tool_cut_condition = 1;      // 1: the document tool's conditions, 0: the own ones

private:
    void DestroyPages();
    void OnSize(int cx, int cy);
    // Saves every page; false when a value does not evaluate.
    bool SavePages();

    // While the dialog is open.
    CTabCtrlPages* m_pTabs = nullptr;
    CToolUsiDlg* m_pToolPage = nullptr;
    CToolUsiCondCoupeDlg* m_pConditionsPage = nullptr;
    CStrategyDlg* m_pStrategyPage = nullptr;
    CImageList* m_pImages = nullptr;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
};

// The older milling-cycle lines written before the definition had its own record act on the
// document's edited definition and the document tool list; nothing without them.
// "TOOL NUMBER": the tool database is read again and its tool at number - 1 becomes the
// definition's tool, found or added in the document tool list; without such a tool the
// definition's own tool is found or added.
void DefUsi_LegacyToolNumber(int number);
// "FEEDRATE": with "TOOL DEFAULT" the document tool's feeds and the use of its conditions;
// otherwise the definition's own conditions.
void DefUsi_LegacyFeedrate(bool toolDefault);
// "COOLANT": the same for the coolant (otherwise the given coolant).
void DefUsi_LegacyCoolant(bool toolDefault, int coolant);
// The document tool of the edited definition, or none.
const CTool* DefUsi_EditedDbTool();

// The two references that the document tool list keeps for the definition dialog and the
// older record forms: the definition being edited or read, and the working operation (a
// machining made for that definition while it is edited). A definition that is destroyed
// while it is the edited one clears the reference.
void DefUsi_SetEdited(CDefUsi* definition);
CDefUsi* DefUsi_GetEdited();
class COneUsinage;
void DefUsi_SetWorkingOperation(COneUsinage* operation);
COneUsinage* DefUsi_GetWorkingOperation();
