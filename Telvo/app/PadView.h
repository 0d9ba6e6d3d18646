// The NC program editor: its document, its view and its child frame.
#pragma once

#include "AdjustDlg.h"
#include "TelvoDialogs.h"

#include "ui/EditView.h"
#include "ui/GdiObjects.h"
#include "ui/MDI.h"

#include <ctime>
#include <vector>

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
    void OnChooseFont();
    void OnChoosePrintFont();
    void OnMirrorDisplayFont();
    // The whole document or the selected range, as plain text.
    void OnEditCopy();
    void OnEditCut();
    // Command 30013: the editor colours again.
    void OnColorsChanged();

    // Printing: the header and footer of the page setup, the text's lines page by page in the
    // printer font (the display font when none is set).
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // Leaving the preview on another page than the one it opened at puts the caret at the start
    // of the page shown.
    void OnEndPrintPreview(CPrintInfo* info) override;
    // The lines of each printed page (the index of its first line) and the text's character at
    // which each begins, set by OnBeginPrinting.
    std::vector<int> m_pageStarts;
    std::vector<int> m_pageStartChars;
    // The page at which the open preview opened (0: none open).
    UINT m_nPreviewPage = 0;

    // The font the view shows (the stored display font, or none) and the printer font (a
    // height of 0: printing uses the display font).
    const LOGFONT& GetPrintFont() const { return m_printFont; }

    // The settings of the profile, read once and written at the end when changed.
    static int s_tabStops;
    static BOOL s_wordWrap;
    // The display and printer fonts ("Font", "PrintFont"); a height of 0: none stored.
    static LOGFONT s_displayFont;
    static LOGFONT s_printFont;
    static void ReadFontSetting(const char* section, LOGFONT& lf);
    // Each value only when it differs from the one read.
    static void WriteFontSetting(const char* section, const LOGFONT& lf, const LOGFONT& read);
    CLineEndsDlg m_lineEndsDlg;
    // Commands 30038 and 30039: their dialogs keep the tools of the last use.
    CFeedAdjustDlg m_feedDlg{this};
    CSpindleAdjustDlg m_spindleDlg{this};

private:
    void UseDisplayFont(const LOGFONT& lf);
    std::vector<CString> m_printLines;
    CFont m_printingFont;
    CFont* m_pOldPrintFont = nullptr;
    int m_printLineHeight = 1;
    time_t m_headerTime = 0, m_footerTime = 0;
    CString m_printName;
    CFont m_font;
    LOGFONT m_printFont{};
};

class CPadFrame : public CMDIChildWnd {
public:
    // Shown as the stored ShowCmd by default.
    void ActivateFrame(int showCommand = -1) override;
    void OnChildSize(UINT type) override;
    static int s_showCmd;
};
