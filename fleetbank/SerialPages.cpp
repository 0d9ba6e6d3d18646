#include "fleetbank/SerialPages.h"

CPortPage::CPortPage(CWnd* parent) : CTabPageSSL(IDD, parent), m_strXoff("\\19"), m_strXon("\\17") {}

CPortPage::~CPortPage() = default;

CReceivePage::CReceivePage(CWnd* parent) : CTabPageSSL(IDD, parent), m_strEndOfLine("\\13\\10")
{
    m_TimeOut = "30";
}

CReceivePage::~CReceivePage() = default;

CSendPage::CSendPage(CWnd* parent) : CTabPageSSL(IDD, parent), m_strEndOfLine("\\13\\10") {}

CSendPage::~CSendPage() = default;
