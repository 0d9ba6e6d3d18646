// fleetbank: the machine database (.mch) of Mivo and Telvo. A caller creates
// a CFleetbank, names the database file, activates a machine by number and
// copies the active machine's settings out through the GetCur operations.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "base/CString.h"
#include "base/dynlib.h"
#include "base/wintypes.h"
#include "fleetbank/MachineRecords.h"

class CWnd;
class COneMachine;
struct FleetbankTestPeer;

// Strings of fleetbank's own table.
enum {
    IDS_FLEETBANK_NO_SELECTION = 8,     // "Erreur: Aucune Machine Selectionnée"
    IDS_FLEETBANK_TOO_MANY = 29,        // "Erreur: Le Nombre maximum de machine ..."
    IDS_FLEETBANK_NO_MACHINE = 32,      // "Erreur: Pas de machine N° 1: ..."
    IDS_FLEETBANK_NOT_READ_WHOLE = 35,  // the database was not read whole: not saved
};

class CFleetbank {
public:
    enum { IDD = 1500 };

    explicit CFleetbank(CWnd* parent = nullptr);
    virtual ~CFleetbank();
    CFleetbank(const CFleetbank&) = delete;
    CFleetbank& operator=(const CFleetbank&) = delete;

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

private:
    friend struct FleetbankTestPeer;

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
};

// fleetbank's module (its string table) and the text of one of its strings.
HMODULE Fleetbank_GetModule();
CString Fleetbank_LoadString(UINT id);
