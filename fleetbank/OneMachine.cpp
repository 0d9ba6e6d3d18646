#include "fleetbank/OneMachine.h"

COneMachine::COneMachine()
    : m_pMeca(std::make_unique<CMecaPage>()),
      m_pPort(std::make_unique<CPortPage>()),
      m_pSend(std::make_unique<CSendPage>()),
      m_pReceive(std::make_unique<CReceivePage>()),
      m_pFiles(std::make_unique<CFilesPage>()),
      m_pFeed(std::make_unique<CFeedPage>()),
      m_pAxis(std::make_unique<CAxisPage>())
{
}

COneMachine::COneMachine(const COneMachine& other) : COneMachine()
{
    *this = other;
}

COneMachine& COneMachine::operator=(const COneMachine& other)
{
    if (this == &other)
        return *this;
    m_nNumber = other.m_nNumber;
    m_strName = other.m_strName;
    m_strDescription = other.m_strDescription;
    *m_pMeca = *other.m_pMeca;
    *m_pPort = *other.m_pPort;
    *m_pSend = *other.m_pSend;
    *m_pReceive = *other.m_pReceive;
    *m_pFiles = *other.m_pFiles;
    *m_pFeed = *other.m_pFeed;
    *m_pAxis = *other.m_pAxis;
    return *this;
}

COneMachine::~COneMachine() = default;
