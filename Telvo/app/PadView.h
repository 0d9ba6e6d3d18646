// The NC program editor: its document, its view and its child frame.
#pragma once

#include "TelvoDialogs.h"

#include "ui/EditView.h"
#include "ui/MDI.h"

class CPadDoc : public CDocument {
    DECLARE_DYNCREATE(CPadDoc)
public:
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    // Save As in the machine's folder with the machine's extension.
    BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
    // The proposed name and the filter of Save As.
    static void SaveAsStart(const CString& docPath, const CString& folder, const CString& ext,
                            CString& name, CString& filter);
    class CPadView* GetPadView() const;
};

class CPadView : public CEditView {
public:
    CPadView();
    BOOL CreateView(CWnd* parent, UINT id) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Runs a text command on the whole text; the document is marked modified and the text
    // replaced only when the command changed something.
    bool ApplyTextCommand(bool (*command)(CString&));
    // Whether the command's enabling (by the text) allows it.
    bool CommandEnabled(UINT id) const;

    void OnCleanFile();
    void OnInsertSpaces();
    void OnRemoveSpaces();
    void OnRemoveEmptyLines();
    void OnEditLineEnds();
    void OnSetTabStops();
    void OnWordWrap();
    void OnGoTop();
    void OnGoEnd();
    void OnRepeatFind();

    // The settings of the profile, read once and written at the end when changed.
    static int s_tabStops;
    static BOOL s_wordWrap;
    CLineEndsDlg m_lineEndsDlg;
    CString m_strLastFind;
};

class CPadFrame : public CMDIChildWnd {
public:
    // Shown as the stored ShowCmd by default.
    void ActivateFrame(int showCommand = -1) override;
    void OnChildSize(UINT type) override;
    static int s_showCmd;
};
