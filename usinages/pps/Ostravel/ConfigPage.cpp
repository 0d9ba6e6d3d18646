#include "ConfigPage.h"

CConfigPage::CConfigPage(UINT templateId, CPpConfigDlg* config) : CDialog(templateId), m_pConfig(config) {}
