#include "fleetbank/MecaPage.h"

#include "base/dynlib.h"
#include "base/filesys.h"
#include "document/AppPaths.h"
#include "fleetbank/MachineDatabaseText.h"

CMecaPage::CMecaPage(CWnd* parent) : CTabPageSSL(IDD, parent)
{
    m_MaxFeed = "9999";
    m_MinFeed = "10";
    m_RapidFeed = "9999";
    m_MaxSpindle = "99999";
    m_MinSpindle = "10";
    m_ToolChangeTime = "2";
    m_HMini = "0";
    m_StartX = "0";
    m_StartY = "0";
    m_StartZ = "400";
    m_TlChgeX = "0";
    m_TlChgeY = "0";
    m_TlChgeZ = "400";
    m_strToolFile = "DEFAULT";
    m_strPostProcessor = "DEFAULT";
}

CMecaPage::~CMecaPage() = default;

void CMecaPage::WriteMachineDatabase(std::string& out) const
{
    using fleetbank_text::Q;
    out += "<MECA_CONFIGURATION v=\"2.0\">\n";
    out += "<datas type=\"" + std::to_string(m_nType) + "\" max_feed_rate=\"" + Q(m_MaxFeed) +
           "\" min_feed_rate=\"" + Q(m_MinFeed) + "\" output_first_move=\"" + std::to_string(m_bOutputFirstMove) +
           "\" rapid_feed=\"" + Q(m_RapidFeed) + "\" max_spindle=\"" + Q(m_MaxSpindle) + "\" min_spindle=\"" +
           Q(m_MinSpindle) + "\" tool_chge_time=\"" + Q(m_ToolChangeTime) + "\" h_mini=\"" + Q(m_HMini) + "\"/>\n";
    out += "<start_pos X=\"" + Q(m_StartX) + "\" Y=\"" + Q(m_StartY) + "\" Z=\"" + Q(m_StartZ) + "\"/>\n";
    out += "<tl_chge_pos X=\"" + Q(m_TlChgeX) + "\" Y=\"" + Q(m_TlChgeY) + "\" Z=\"" + Q(m_TlChgeZ) + "\"/>\n";
    out += "<tool_file name=\"" + Q(m_strToolFile) + "\"/>\n";
    out += "<postprocessor name=\"" + Q(m_strPostProcessor) + "\" options=\"" + Q(m_strPpOptions) + "\"/>\n";
    out += "</MECA_CONFIGURATION>\n";
}

