// The full mode of the updater: a wizard of nine pages, one per task of the run, driven by
// the controller (CUpdateProcess). The sheet shows the page of the running task, sets the
// wizard buttons, asks the questions and reports the user's choices to the controller.
#pragma once

#include "ui/PropertySheet.h"
#include "ui/GdiObjects.h"
#include "ui/TreeCtrl.h"
#include "updater/ui/SmallControls.h"
#include "updater/ui/UpdaterIcon.h"
#include "updater/ui/WebBrowser.h"

#include "UpdaterMode.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CUpdateProcess;
class CModeFullSheet;

// The page controls' ids.
enum : UINT {
    IDC_EXPLANATION = 1001, IDC_STATUS = 1002, IDC_TITLE = 1009, IDC_ITEMLABEL = 1010, IDC_ITEMPROGRESS = 1011,
    IDC_ITEMPERCENT = 1012, IDC_TOTALLABEL = 1013, IDC_TOTALPROGRESS = 1014, IDC_TOTALPERCENT = 1015,
    IDC_FEATURESTITLE = 1017, IDC_ABOUTLINK = 1019, IDC_SECTIONTREE = 1033, IDC_SECTIONTITLE = 1034,
    IDC_SECTIONDESCRIPTION = 1035, IDC_LICENSE = 1036, IDC_AGREE = 1037, IDC_NOTAGREE = 1038,
    IDC_FEATURE1 = 1051, IDC_MOREINFO = 1052, IDC_SHORTCUTS = 1060, IDC_SHORTCUTS2 = 1061, IDC_BROWSER = 1050,
};

class CModeFullPage : public CPropertyPage
{
public:
    explicit CModeFullPage(CModeFullSheet& sheet) : m_sheet(sheet) {}

protected:
    CModeFullSheet& m_sheet;
    void SetText(UINT id, const std::u16string& text);
};

class CModeFullPropWelcome : public CModeFullPage
{
public:
    explicit CModeFullPropWelcome(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void RegisterHandlers(CHandlerTable& table) override;
    CFont m_titleFont;
    CBitmap m_sideLogo;
    bool m_sideLogoBuiltIn = true;
};

class CModeFullPropCheck : public CModeFullPage
{
public:
    explicit CModeFullPropCheck(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    BOOL OnInitDialog() override;
    void ShowCheckResult(bool newVersion);
    // The features' links (1051 to 1055), opened by the desktop's opener.
    CHyperlinkLabel m_features[5];
};

class CModeFullPropHtmlMessage : public CModeFullPage
{
public:
    explicit CModeFullPropHtmlMessage(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnTimer(UINT_PTR id);
    int m_countdown = 0;
    // The message's page (control 1050), made when a page is first shown.
    CWebBrowser m_browser;
};

class CModeFullPropLicense : public CModeFullPage
{
public:
    explicit CModeFullPropLicense(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnAgree();
    void OnNotAgree();
    CEditLicense m_text;
};

// The sections' tree: check boxes whose rules keep a section's ancestors checked with it and
// its descendants unchecked with it; a box that may not change goes back at once. Kept
// expanded when asked.
class CTreeUpdater : public CTreeCtrl
{
public:
    HTREEITEM AddSection(const CString& text, bool checked, bool changeable, HTREEITEM parent);
    // Checked: every ancestor too; unchecked: every descendant too (fixed ones included).
    void SetItemChecked(HTREEITEM item, bool checked);
    void SetAlwaysExpanded(bool on);
    bool IsChangeable(HTREEITEM item) const;
    void Clear();
    // After a click: the box that turned over gets its rules.
    void OnClick();
    void RegisterHandlers(CHandlerTable& table) override;
    std::function<void()> m_onClick;

private:
    void Remember(HTREEITEM item);
    std::map<HTREEITEM, bool> m_checked, m_changeable;
    bool m_alwaysExpanded = false;
};

class CModeFullPropSelectUpdate : public CModeFullPage
{
public:
    explicit CModeFullPropSelectUpdate(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Adds the section of that name under the parent item when its offered version is newer
    // than the installed one.
    void AddSectionItem(const std::u16string& name, HTREEITEM parent);
    // The item's check state into every section of its title, then its children's.
    void StoreChecks(HTREEITEM item);
    void OnTreeClick();
    BOOL OnInitDialog() override;
    CTreeUpdater m_tree;
};

class CModeFullPropDownload : public CModeFullPage
{
public:
    enum class Kind { Download, Install, Rollback };
    CModeFullPropDownload(CModeFullSheet& sheet, Kind kind);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    void OnFileProgress(long percent, const std::u16string& item);
    void OnTotalProgress(long percent);
    // Finish on the download page: the second file's first action when it is a run action
    // whose program is there and verified; the run ends in every case.
    void StartDownloadedSetup();
    Kind m_kind;
};
using CModeFullPropInstall = CModeFullPropDownload;
using CModeFullPropRollback = CModeFullPropDownload;

class CModeFullPropFinish : public CModeFullPage
{
public:
    explicit CModeFullPropFinish(CModeFullSheet& sheet);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    CBitmap m_sideLogo;
};

// The picture file when it loads and has exactly that size; false otherwise (the caller then
// takes its built-in picture).
bool LoadExactBitmap(const std::u16string& path, int width, int height, CBitmap& bitmap);
// The built-in side picture of the welcome and finish pages (164 x 314).
void MakeBuiltInSideLogo(CBitmap& bitmap);
// The welcome and finish pages' background: white, the side picture at the top left.
void PaintExteriorPage(CWnd* page, CBitmap& sideLogo);

// The part of the text before the separator's last occurrence; the whole text without one.
std::u16string GetFolderPart(const std::u16string& text, char16_t separator);
// The status line of an offered version: "Nouvelle version disponible : 3.1 du 15/09/10" from
// the language's text filled with the version, the part between its first "(" and ")".
std::u16string NewVersionSentence(const std::u16string& languageText, const std::u16string& version);

class CModeFullSheet : public CPropertySheet
{
public:
    enum { PAGE_WELCOME, PAGE_CHECK, PAGE_HTMLMESSAGE, PAGE_LICENSE, PAGE_SELECT, PAGE_DOWNLOAD, PAGE_INSTALL,
           PAGE_FINISH, PAGE_ROLLBACK };
    CModeFullSheet(CUpdateProcess& process, int task);
    ~CModeFullSheet() override;

    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnCancel() override;

    // The controller's messages.
    void Send(const UpdaterReport& m);
    void OnTaskStarted(int task);
    void OnTaskComplete(int task);
    void OnUpdaterError(long code, long value, const std::u16string& text);
    void OnUpdaterWarning(long code, const std::u16string& path);
    void OnUpdaterQuestion(long kind, const std::u16string& text);
    bool ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName);

    // 1 Next, 4 Finish; others pressed as PSM_PRESSBUTTON.
    void PressWizardButton(int button);
    void ConfirmStop();
    void UpdateCloseCommands();
    bool IsCloseEnabled() const;
    void OnAbout();
    // The link label: the controller shows the about dialog.
    void OnHyperlinkClicked();
    CHyperlinkLabel m_aboutLink;

    CUpdateProcess& Process() { return m_process; }
    // Where the sheet's reports go (the controller's queue; tests record them).
    void SetPoster(std::function<void(unsigned, long, long)> poster) { m_poster = std::move(poster); }
    int GetCurrentTask() const { return m_task; }
    bool IsRollbackFinished() const { return m_rollbackFinished; }
    // The page object of a place in the table (also once removed from the sheet).
    CPropertyPage* PageAt(int place);
    bool IsHeaderLogoBuiltIn() const { return m_headerBuiltIn; }

    CModeFullPropWelcome m_welcome;
    CModeFullPropCheck m_check;
    CModeFullPropHtmlMessage m_html;
    CModeFullPropLicense m_license;
    CModeFullPropSelectUpdate m_select;
    CModeFullPropDownload m_download;
    CModeFullPropDownload m_install;
    CModeFullPropFinish m_finishPage;
    CModeFullPropDownload m_rollback;

private:
    void Post(unsigned message, long wParam = 0, long lParam = 0);
    void Activate(CPropertyPage* page);
    CUpdateProcess& m_process;
    int m_createdAt, m_task;
    bool m_rollbackFinished = false;
    bool m_headerBuiltIn = true;
    CBitmap m_headerLogo;
    CFont m_linkFont;
    CUpdaterWindowIcon m_icon;
    std::function<void(unsigned, long, long)> m_poster;
};

// The full mode as the controller sees it.
class CModeFull : public IUpdaterMode
{
public:
    CModeFull(CUpdateProcess& process, int task);
    ~CModeFull() override;
    void Create() override;
    void Send(const UpdaterReport& message) override;
    void Destroy() override;
    bool ChoosesSections() const override { return true; }
    bool ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName) override;
    // The authentication dialog, without a parent window.
    void AskProxyCredentials() override;
    CModeFullSheet* GetSheet() const { return m_sheet.get(); }

private:
    CUpdateProcess& m_process;
    int m_task;
    std::unique_ptr<CModeFullSheet> m_sheet;
};

// Registers the full mode with the controller.
void RegisterFullMode();
