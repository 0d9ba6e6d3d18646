// The mechanics settings of a machine: the record behind the "Propriétés"
// page of the machine database dialog. It writes its own block of the
// machine database file.
#pragma once

#include <string>

#include "base/CString.h"
#include "expressions/FormulaValue.h"

class CWnd;

class CMecaPage {
public:
    enum { IDD = 1501 };
    // Machine types, the indexes of the type list.
    enum { TYPE_MACHINING_CENTRE = 0, TYPE_MILLING = 1, TYPE_LATHE = 2, TYPE_LASER = 3 };

    explicit CMecaPage(CWnd* parent = nullptr);
    CMecaPage(const CMecaPage&) = default;
    CMecaPage& operator=(const CMecaPage&) = default;
    virtual ~CMecaPage();

    // Appends lines 2 to 8 of a machine (the "<MECA_CONFIGURATION" block), each
    // ended by "\n", from the fields as stored.
    void WriteMachineDatabase(std::string& out) const;

    int m_nType = TYPE_MILLING;
    CFormulaValue m_MaxFeed;        // maximum work feed
    CFormulaValue m_MinFeed;        // minimum work feed
    int m_bOutputFirstMove = 0;
    CFormulaValue m_RapidFeed;
    CFormulaValue m_MaxSpindle;
    CFormulaValue m_MinSpindle;
    CFormulaValue m_ToolChangeTime; // seconds
    CFormulaValue m_HMini;          // minimum height; turret side on a lathe
    CFormulaValue m_StartX, m_StartY, m_StartZ;
    CFormulaValue m_TlChgeX, m_TlChgeY, m_TlChgeZ;
    CString m_strToolFile;
    CString m_strPostProcessor;
    CString m_strPpOptions;
};

// The data folder and configuration file of a product, for the file choosers
// of the machine pages: a configuration file named after configName beside
// the running program, else the registry value DirData, else the shared
// fallback search of the application paths (AppPaths.h). One trailing
// separator is removed from the folder; without a configuration file beside
// the program the path is "<data folder>\conf\<configName>.cfg".
void FindDataFolder(const char* productName, const char* configName, CString& configPath, CString& dataFolder);
