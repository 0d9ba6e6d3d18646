// The dialog "Gestion Base de Données Machines" (template 1500): the machine list, the
// pages of the current record in tabs, and the commands that activate, add, modify and
// delete machines; OK writes the database.
#include <iterator>

#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "controls/TabPages.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"
#include "ui/ImageList.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

namespace {

enum : UINT {
    IDS_PROPERTIES = 1, IDS_PORTS = 2, IDS_RECEPTION = 3, IDS_EMISSION = 4, IDS_NUMBER = 5, IDS_MACHINE = 6,
    IDS_DESCRIPTION = 7, IDS_FOLDER = 9, IDS_FEED = 28, IDS_AXES = 31,
};

struct Tab {
    UINT title;
    UINT templateId;
};

// The tabs of each host kind, in order, and the icons of the tab images.
const Tab kMachiningTabs[] = {{IDS_PROPERTIES, 1501}, {IDS_FOLDER, 1505}, {IDS_FEED, 1506}, {IDS_AXES, 1507}};
const Tab kSerialTabs[] = {
    {IDS_PROPERTIES, 1501}, {IDS_PORTS, 1502}, {IDS_RECEPTION, 1503}, {IDS_EMISSION, 1504}, {IDS_FOLDER, 1505}};
const UINT kMachiningIcons[] = {1003, 1014, 1015, 1016};
const UINT kSerialIcons[] = {1003, 1004, 1011, 1010, 1014};

// fleetbank's module as the resource module while it lives.
class FleetbankResources {
public:
    FleetbankResources() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(Fleetbank_GetModule()); }
    ~FleetbankResources() { AfxSetResourceHandle(m_previous); }

private:
    HMODULE m_previous;
};

} // namespace

bool CFleetbank::IsMachiningHostName(const char* appName)
{
    CString name = appName ? appName : "";
    name.MakeLower();
    return name == "mivo" || name == "tornvale";
}

void CFleetbank::Init()
{
    DoModal();
}

void CFleetbank::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Gestion Base de Donn\xE9" "es Machines").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Nom", 40).Edit(IDC_NAME, 200).Static(0xFFFF, "Description", 70).Edit(IDC_DESCRIPTION).Grow();
    CDlgItem tabs;
    tabs.className = WC_TABCONTROL;
    tabs.id = IDC_TABS;
    tabs.style = WS_TABSTOP;
    tabs.width = 660;
    tabs.height = 390;
    t.Row().Add(tabs).Grow();
    t.Row().BeginGroup(IDC_GROUP, "Bd Machines");
    CDlgItem list;
    list.className = WC_LISTVIEW;
    list.id = IDC_LIST;
    list.style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP;
    list.width = 640;
    list.height = 110;
    t.Row().Add(list).Grow();
    t.Row().Button(IDC_ACTIVATE, "Activer", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_ADD, "Ajouter", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_MODIFY, "Modifier", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_DELETE, "Detruire", BS_PUSHBUTTON | WS_TABSTOP, 90).Stretch();
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CFleetbank::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_pCurMachine->m_strName);
    DDX_Text(pDX, IDC_DESCRIPTION, m_pCurMachine->m_strDescription);
}

std::vector<CWnd*> CFleetbank::Pages() const
{
    COneMachine& m = *m_pCurMachine;
    if (m_bMachiningHost)
        return {m.m_pMeca.get(), m.m_pFiles.get(), m.m_pFeed.get(), m.m_pAxis.get()};
    return {m.m_pMeca.get(), m.m_pPort.get(), m.m_pReceive.get(), m.m_pSend.get(), m.m_pFiles.get()};
}

BOOL CFleetbank::OnInitDialog()
{
    FleetbankResources resources;
    // 1.
    CDialog::OnInitDialog();
    m_bMachiningHost = IsMachiningHostName(AfxGetAppName()) ? TRUE : FALSE;
    // 2.
    Fleetbank_RegisterImages();
    m_pImages = std::make_unique<CImageList>();
    m_pImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 1);
    const UINT* icons = m_bMachiningHost ? kMachiningIcons : kSerialIcons;
    const size_t tabCount = m_bMachiningHost ? std::size(kMachiningTabs) : std::size(kSerialTabs);
    for (size_t i = 0; i < tabCount; ++i)
        if (HICON icon = LoadIconResource(icons[i])) {
            m_pImages->Add(icon);
            DestroyIcon(icon);
        }
    m_pTabs = std::make_unique<CTabCtrlPages>();
    m_pTabs->SubclassDlgItem(IDC_TABS, this);
    m_pTabs->SetImageList(m_pImages.get());
    // 3.
    const Tab* tabs = m_bMachiningHost ? kMachiningTabs : kSerialTabs;
    const std::vector<CWnd*> pages = Pages();
    for (size_t i = 0; i < tabCount; ++i) {
        auto* page = static_cast<CTabPageSSL*>(pages[i]);
        page->Create(tabs[i].templateId, this);
        m_pTabs->AddPage(Fleetbank_LoadString(tabs[i].title), static_cast<int>(i), page, static_cast<int>(tabs[i].templateId));
    }
    // 4.
    ReadMachineDatabase();
    // 5.
    m_pList = std::make_unique<CListCtrlEx>();
    m_pList->SubclassDlgItem(IDC_LIST, this);
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CRect client;
    m_pList->GetClientRect(&client);
    const CString number = Fleetbank_LoadString(IDS_NUMBER);
    const int numberWidth = m_pList->GetStringWidth(number) + 15;
    const int half = (client.Width() - numberWidth) / 2;
    m_pList->InsertColumn(0, number, LVCFMT_CENTER, numberWidth);
    m_pList->InsertColumn(1, Fleetbank_LoadString(IDS_MACHINE), LVCFMT_LEFT, half);
    m_pList->InsertColumn(2, Fleetbank_LoadString(IDS_DESCRIPTION), LVCFMT_LEFT, half);
    build_list();
    // 6.
    m_nStartActiveMachine = m_nActiveMachine;
    // 7. A number that designates no machine selects nothing and keeps the current record.
    if (m_nActiveMachine >= 1 && m_nActiveMachine <= static_cast<int>(m_Machines.size())) {
        SelectRow(m_nActiveMachine - 1);
        *m_pCurMachine = *m_Machines[static_cast<size_t>(m_nActiveMachine - 1)];
        m_nActiveMachine = m_pCurMachine->m_nNumber;
    }
    ShowPages();
    return TRUE;
}

void CFleetbank::StorePages()
{
    if (!m_hWnd)
        return;
    UpdateData(TRUE);
    COneMachine& m = *m_pCurMachine;
    std::vector<CWnd*> order = {m.m_pMeca.get(), m.m_pFiles.get()};
    if (m_bMachiningHost) {
        order.push_back(m.m_pFeed.get());
        order.push_back(m.m_pAxis.get());
    } else {
        order.push_back(m.m_pPort.get());
        order.push_back(m.m_pReceive.get());
        order.push_back(m.m_pSend.get());
    }
    for (CWnd* page : order)
        if (page->m_hWnd)
            page->UpdateData(TRUE);
}

void CFleetbank::ShowPages()
{
    if (!m_hWnd)
        return;
    COneMachine& m = *m_pCurMachine;
    std::vector<CWnd*> order = {m.m_pFiles.get()};
    if (m_bMachiningHost) {
        order.push_back(m.m_pFeed.get());
        order.push_back(m.m_pAxis.get());
    } else {
        order.push_back(m.m_pSend.get());
        order.push_back(m.m_pReceive.get());
        order.push_back(m.m_pPort.get());
    }
    order.push_back(m.m_pMeca.get());
    for (CWnd* page : order)
        if (page->m_hWnd)
            page->UpdateData(FALSE);
    if (m_bMachiningHost && m.m_pAxis->m_hWnd)
        m.m_pAxis->DeriveDirectionChoices();
    if (m.m_pMeca->m_hWnd)
        m.m_pMeca->AdaptToType();
    UpdateData(FALSE);
}

void CFleetbank::build_One_Item_list(int row, COneMachine* machine)
{
    CString number;
    number.Format("%d", machine->m_nNumber);
    number.Trim();
    const bool active = machine->m_nNumber == m_nActiveMachine;
    if (active)
        number = "*" + number;
    const int item = m_pList->InsertItem(row, number);
    m_pList->SetItemUserData(item, reinterpret_cast<DWORD_PTR>(machine));
    CString name = machine->m_strName, description = machine->m_strDescription;
    name.Trim();
    description.Trim();
    m_pList->SetItemText(item, 1, name);
    m_pList->SetItemText(item, 2, description);
    if (active) {
        m_pList->EnsureVisible(item, FALSE);
        m_pList->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

void CFleetbank::build_list()
{
    if (!m_pList || !m_pList->m_hWnd)
        return;
    m_pList->DeleteAllItems();
    int row = 0;
    for (const auto& m : m_Machines) {
        if (m_nMaxMachNb > 0 && row >= m_nMaxMachNb)
            break;
        build_One_Item_list(row++, m.get());
    }
}

int CFleetbank::SelectedRow() const
{
    return m_pList && m_pList->m_hWnd ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CFleetbank::SelectRow(int row)
{
    if (!m_pList || row < 0 || row >= m_pList->GetItemCount())
        return;
    m_pList->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->EnsureVisible(row, FALSE);
}

void CFleetbank::UnselectAll()
{
    if (!m_pList)
        return;
    for (int r = 0; r < m_pList->GetItemCount(); ++r)
        m_pList->SetItemState(r, 0, LVIS_SELECTED);
}

void CFleetbank::ModifyRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_Machines.size()))
        return;
    StorePages();
    m_pCurMachine->m_nNumber = row + 1;
    *m_Machines[static_cast<size_t>(row)] = *m_pCurMachine;
    m_nActiveMachine = row + 1;
    build_list();
    ShowPages();
}

void CFleetbank::OnMachActivate()
{
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_Machines.size()))
        return;
    UnselectAll();
    // The user's edits go into the machine that was active.
    if (m_nActiveMachine >= 1 && m_nActiveMachine <= static_cast<int>(m_Machines.size())) {
        SelectRow(m_nActiveMachine - 1);
        ModifyRow(m_nActiveMachine - 1);
    }
    UnselectAll();
    StorePages();
    *m_pCurMachine = *m_Machines[static_cast<size_t>(row)];
    m_nActiveMachine = m_pCurMachine->m_nNumber;
    ShowPages();
    build_list();
}

void CFleetbank::OnMachAdd()
{
    StorePages();
    const int rows = m_pList ? m_pList->GetItemCount() : static_cast<int>(m_Machines.size());
    if (m_nMaxMachNb <= 0 || rows < m_nMaxMachNb) {
        auto machine = std::make_unique<COneMachine>(*m_pCurMachine);
        machine->m_nNumber = rows + 1;
        m_nActiveMachine = machine->m_nNumber;
        m_Machines.push_back(std::move(machine));
        build_list();
    } else {
        AfxMessageBox(Fleetbank_LoadString(IDS_FLEETBANK_TOO_MANY), MB_OK | MB_ICONEXCLAMATION);
    }
    ShowPages();
}

void CFleetbank::OnMachModify()
{
    const int row = SelectedRow();
    if (row < 0) {
        AfxMessageBox(Fleetbank_LoadString(IDS_FLEETBANK_NO_SELECTION), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ModifyRow(row);
}

void CFleetbank::OnMachDelete()
{
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_Machines.size())) {
        AfxMessageBox(Fleetbank_LoadString(IDS_FLEETBANK_NO_SELECTION), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int n = m_pCurMachine->m_nNumber;
    const int d = row + 1;
    if (d == n)
        m_nActiveMachine = -1;
    else if (d < n)
        --m_nActiveMachine;
    m_pCurMachine->m_nNumber = m_nActiveMachine;
    m_pList->DeleteItem(row, FALSE);
    m_Machines.erase(m_Machines.begin() + row);
    for (size_t i = static_cast<size_t>(row); i < m_Machines.size(); ++i)
        --m_Machines[i]->m_nNumber;
    build_list();
}

void CFleetbank::OnDblclkMachlist()
{
    OnMachActivate();
}

void CFleetbank::OnOK()
{
    UnselectAll();
    if (m_nActiveMachine >= 1 && m_nActiveMachine <= static_cast<int>(m_Machines.size())) {
        SelectRow(m_nActiveMachine - 1);
        ModifyRow(m_nActiveMachine - 1);
    }
    if (!UpdateData(TRUE))
        return;
    // The dialog ends only when the database was written: a failure keeps every edit.
    if (!WriteMachineDatabase()) {
        if (m_bReadWhole) {
            CString text;
            text.Format(Fleetbank_LoadString(IDS_FLEETBANK_NOT_WRITTEN).GetString(), m_strDataBaseName.GetString(),
                        m_strWriteError.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    EndDialog(IDOK);
}

void CFleetbank::OnCANCEL()
{
    m_nActiveMachine = m_nStartActiveMachine;
    m_pCurMachine->m_nNumber = m_nStartActiveMachine;
    UnselectAll();
    SelectRow(m_nStartActiveMachine - 1);
    OnMachActivate();
}

BOOL CFleetbank::OnHelpInfo()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, ID_HELP_COMMAND, IDD);
    return TRUE;
}

void CFleetbank::DestroyPages()
{
    // The page windows go, last tab first; the page objects stay the current record's.
    std::vector<CWnd*> pages = Pages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if ((*it)->m_hWnd)
            (*it)->DestroyWindow();
    if (m_pTabs && m_pTabs->m_hWnd)
        m_pTabs->UnsubclassWindow();
    if (m_pList && m_pList->m_hWnd) {
        m_pList->DeleteAllItems();
        m_pList->UnsubclassWindow();
    }
}

BOOL CFleetbank::DestroyWindow()
{
    m_pImages.reset();
    return CDialog::DestroyWindow();
}

void CFleetbank::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_ACTIVATE, [this]() { OnMachActivate(); });
    table.OnCommand(IDC_ADD, [this]() { OnMachAdd(); });
    table.OnCommand(IDC_MODIFY, [this]() { OnMachModify(); });
    table.OnCommand(IDC_DELETE, [this]() { OnMachDelete(); });
    table.OnNotify(NM_DBLCLK, IDC_LIST, [this](NMHDR*, LRESULT*) { OnDblclkMachlist(); });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) { return LRESULT(OnHelpInfo()); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        DestroyPages();
        return Default();
    });
}
