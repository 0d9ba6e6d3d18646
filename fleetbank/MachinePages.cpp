#include "fleetbank/MachinePages.h"

CFilesPage::CFilesPage(CWnd* parent) : CTabPageSSL(IDD, parent), m_strExtension("iso") {}

CFilesPage::~CFilesPage() = default;

CFeedPage::CFeedPage(CWnd* parent) : CTabPageSSL(IDD, parent)
{
    m_Factor = "$RC/$RB";
}

CFeedPage::~CFeedPage() = default;

CExtraAxis::CExtraAxis()
{
    m_DirX = "1";
    m_DirY = "0";
    m_DirZ = "0";
    m_OrgX = "0";
    m_OrgY = "0";
    m_OrgZ = "0";
    m_FreqMin = "2";
    m_FreqMax = "6";
    m_FreqRapid = "0";
    m_LimitMinus = "-360";
    m_LimitPlus = "360";
}

CAxisPage::CAxisPage(CWnd* parent) : CTabPageSSL(IDD, parent) {}

CAxisPage::~CAxisPage() = default;
