// One machine of the machine database: its number, name and description and
// its seven groups of settings, each kept by the record of its dialog page.
#pragma once

#include <memory>

#include "base/CString.h"
#include "fleetbank/MachinePages.h"
#include "fleetbank/MecaPage.h"
#include "fleetbank/SerialPages.h"

class COneMachine {
public:
    COneMachine();
    COneMachine(const COneMachine& other);
    // Copies the number, name, description and every setting of the groups.
    COneMachine& operator=(const COneMachine& other);
    virtual ~COneMachine();

    int m_nNumber = -1;  // position in the database, from 1; -1 in a new record
    CString m_strName;
    CString m_strDescription;

    std::unique_ptr<CMecaPage> m_pMeca;
    std::unique_ptr<CPortPage> m_pPort;
    std::unique_ptr<CSendPage> m_pSend;
    std::unique_ptr<CReceivePage> m_pReceive;
    std::unique_ptr<CFilesPage> m_pFiles;
    std::unique_ptr<CFeedPage> m_pFeed;
    std::unique_ptr<CAxisPage> m_pAxis;
};
