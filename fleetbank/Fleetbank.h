// fleetbank: the machine database (.mch) of Mivo and Telvo. A caller creates
// a CFleetbank, names the database file, activates a machine by number and
// copies the active machine's settings out through the GetCur operations, or
// runs the dialog "Gestion Base de Données Machines" that the object is.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "base/CString.h"
#include "base/dynlib.h"
#include "base/wintypes.h"
#include "fleetbank/MachineRecords.h"
#include "ui/Dialog.h"

class CImageList;
class CListCtrlEx;
class CTabCtrlPages;
class COneMachine;
struct FleetbankTestPeer;

// Strings of fleetbank's own table.
enum {
    IDS_FLEETBANK_NO_SELECTION = 8,     // "Erreur: Aucune Machine Selectionnée"
    IDS_FLEETBANK_TOO_MANY = 29,        // "Erreur: Le Nombre maximum de machine ..."
    IDS_FLEETBANK_NO_MACHINE = 32,      // "Erreur: Pas de machine N° 1: ..."
    IDS_FLEETBANK_NOT_READ_WHOLE = 35,  // the database was not read whole: not saved
    IDS_FLEETBANK_NOT_WRITTEN = 36,     // the database could not be written
};

class CFleetbank : public CDialog {
public:
    enum { IDD = 1500 };
    enum {
        IDC_DESCRIPTION = 1000, IDC_NAME = 1001, IDC_LIST = 1002, IDC_ADD = 1003, IDC_DELETE = 1005,
        IDC_ACTIVATE = 1006, IDC_MODIFY = 1008, IDC_TABS = 1026, IDC_GROUP = 1007,
    };
    // The command the help request sends to the main window.
    enum { ID_HELP_COMMAND = 57670 };

    explicit CFleetbank(CWnd* parent = nullptr);
    ~CFleetbank() override;
    CFleetbank(const CFleetbank&) = delete;
    CFleetbank& operator=(const CFleetbank&) = delete;

    // Runs the dialog modally; the result is not kept.
    void Init();

    // The .mch file that every later read and write uses; nothing is read yet.
    void SetDataBaseName(CString path);
    // The most machines the dialog lets the user have (0: no limit).
    void SetDataBaseMaxMachNb(int n);

    // Reads the database and makes machine n (1-based, file order) the current
    // record. Without such a machine (missing file included) shows message 32
    // and puts the built-in defaults into the current record.
    void ActiveMachine(int n);

    // Copy the current record out; none reads the file. GetCurPortProperties
    // trims the leading blanks of the record's XOFF and XON texts.
    void GetCurMachineProperties(MachineProperties* out) const;
    void GetCurMecaProperties(MachMecaProperties* out) const;
    void GetCurAxisProperties(MachAxisProperties* out) const;
    void GetCurFeedProperties(MachFeedProperties* out) const;
    void GetCurFilesProperties(MachFilesProperties* out) const;
    void GetCurPortProperties(MachPortsProperties* out);
    void GetCurSendProperties(MachSendProperties* out) const;
    void GetCurReceiveProperties(MachReceiveProperties* out) const;

    // Reads the database and writes every machine's name and description, in
    // file order, into the two arrays; returns the number written. The arrays
    // must hold maxCount elements (by default: every machine of the file);
    // machines beyond maxCount are neither written nor counted. 0 when the
    // file cannot be read.
    int GetMachinesNamesAndDescriptions(CString* names, CString* descriptions, int maxCount = INT_MAX);

    // The active machine's number, -1 for none: set by a caller before it runs
    // the dialog, kept up to date by the dialog.
    int m_nActiveMachine = -1;

    // The dialog.
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL DestroyWindow() override;
    // Back to the machine that was active when the dialog opened (bound to no control).
    virtual void OnCANCEL();
    void OnMachActivate();
    void OnMachAdd();
    void OnMachModify();
    void OnMachDelete();
    virtual void OnDblclkMachlist();
    virtual BOOL OnHelpInfo();

    // Whether the dialog shows the machining pages (Mivo) or the serial-transfer pages.
    BOOL IsMachiningHost() const { return m_bMachiningHost; }
    CTabCtrlPages* GetTabs() const { return m_pTabs.get(); }
    CListCtrlEx* GetList() const { return m_pList.get(); }
    // The host kind of an application name: "mivo" or "tornvale" in any case.
    static bool IsMachiningHostName(const char* appName);

private:
    friend struct FleetbankTestPeer;

    // The pages of the host kind, in tab order, on the current record.
    std::vector<CWnd*> Pages() const;
    // Controls into the current record (name, description, then the pages in the storing
    // order); a page whose formula does not evaluate stops at that field.
    void StorePages();
    // The current record into the controls, then the pages' derived views.
    void ShowPages();
    void build_list();
    void build_One_Item_list(int row, COneMachine* machine);
    int SelectedRow() const;
    void SelectRow(int row);
    void UnselectAll();
    // The modifying steps on a row.
    void ModifyRow(int row);
    void DestroyPages();

    // 1 when the file was opened and its header recognised, else 0 (a file
    // that cannot be opened leaves the list as it was).
    int ReadMachineDatabase();
    // 0 when the file cannot be written, or when the list came from a read
    // that stopped early (the file then keeps the machines the list lacks;
    // the user is told which line stopped the read). 1 otherwise.
    int WriteMachineDatabase();
    // "\dd" decimal escapes into the characters they stand for.
    static void ReplaceBackslashesByASCII(const CString& in, CString& out);

    void ClearMachines();
    void SetBuiltInDefaults();

    CString m_strDataBaseName;
    int m_nMaxMachNb = 0;
    std::vector<std::unique_ptr<COneMachine>> m_Machines;
    std::unique_ptr<COneMachine> m_pCurMachine;
    int m_nStartActiveMachine = -1;  // the number active when the dialog opened
    BOOL m_bMachiningHost = FALSE;   // the host is Mivo (machining pages) or not (serial pages)

    // Whether the list holds the whole file that was read last; else the
    // number of the line that stopped the read.
    bool m_bReadWhole = true;
    int m_nReadStopLine = 0;
    // Why the last write failed (empty after a write that succeeded).
    CString m_strWriteError;

    std::unique_ptr<CTabCtrlPages> m_pTabs;
    std::unique_ptr<CListCtrlEx> m_pList;
    std::unique_ptr<CImageList> m_pImages;
};

// fleetbank's module (its string table and pictures) and the text of one of its strings.
HMODULE Fleetbank_GetModule();
CString Fleetbank_LoadString(UINT id);
// Registers fleetbank's icons 1003, 1004, 1010, 1011, 1014, 1015 and 1016 in its module.
void Fleetbank_RegisterImages();
