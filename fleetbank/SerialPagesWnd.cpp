// The windows of the serial-transfer pages: "Ports" (template 1502), "Reception" (1503) and
// "Emission" (1504).
#include "fleetbank/SerialPages.h"

#include "expressions/FormulaDDX.h"
#include "fleetbank/Fleetbank.h"
#include "serial/SerialDevice.h"
#include "ui/Controls.h"

namespace {

// String id of the first entry of the parity, flow-control and ignored-character lists, so index 0
// of those three is the same string.
enum : UINT { IDS_NONE = 12 };

// The cast is unchecked: id has to name a combo box of the page's template. A control that does
// not exist comes back as null, which is why the callers test the result before using it.
CComboBox* Combo(CWnd* page, int id) { return static_cast<CComboBox*>(page->GetDlgItem(id)); }

// Replaces the whole content of a list and keeps the order given. For the lists exchanged through
// DDX_CBIndex that order is the meaning of the stored number, so a new entry goes at the end: one
// put in the middle would shift the meaning of the values already stored.
void Fill(CComboBox* c, std::initializer_list<const char*> items)
{
    if (!c)
        return;
    c->ResetContent();
    for (const char* i : items)
        c->AddString(i);
}

// As Fill, with the texts taken from the string table. The position in ids is what gets stored,
// not the string id.
void FillFromStrings(CComboBox* c, std::initializer_list<UINT> ids)
{
    if (!c)
        return;
    c->ResetContent();
    for (UINT id : ids)
        c->AddString(Fleetbank_LoadString(id));
}

// The port number of a device of the list; a device chosen without a number yet gets one now
// (the database keeps numbers, the settings store the device of each).
int PortOfItem(CComboBox* port, int item)
{
    // Item data 0 stands for "no number yet". The number received is put back into the item, so a
    // second choice of the same device finds it there without asking again. The result can still
    // be 0 or less, and the callers keep their previous port then.
    if (port->GetItemData(item) == 0) {
        CString device;
        port->GetLBText(item, device);
        port->SetItemData(item, static_cast<DWORD_PTR>(SerialPortOfDevice(device, true)));
    }
    return static_cast<int>(port->GetItemData(item));
}

// Neither style has CBS_SORT: the entries stay in the order they were added, which the index-based
// members rely on. kEditable also lets the user type a text that is not in the list, as the line
// ends need.
const DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
const DWORD kEditable = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

} // namespace

// ---- port page

CPortPage::CPortPage(const CPortPage& other) : CTabPageSSL(other)
{
    *this = other;
}

// Copies the settings and works on a page with or without a window. The item index copied from the
// other page belongs to that page's list; when this page has a window, SelectPort finds the index
// again from m_nPort.
CPortPage& CPortPage::operator=(const CPortPage& other)
{
    if (this == &other)
        return *this;
    CTabPageSSL::operator=(other);
    m_nPort = other.m_nPort;
    m_nBaudRate = other.m_nBaudRate;
    m_nParity = other.m_nParity;
    m_nDataBits = other.m_nDataBits;
    m_nStopBits = other.m_nStopBits;
    m_nFlowControl = other.m_nFlowControl;
    m_strXoff = other.m_strXoff;
    m_strXon = other.m_strXon;
    m_bRts = other.m_bRts;
    m_bDtr = other.m_bDtr;
    m_nPortItem = other.m_nPortItem;
    // Only the port list is brought in line here. The other controls show the copied values at the
    // next UpdateData(FALSE).
    if (m_hWnd)
        SelectPort();
    return *this;
}

// The labels share the id 0xFFFF, so code that has to change or hide one of them must first give
// it an id of its own.
void CPortPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    const int label = 160, list = 160;
    t.Row().Static(0xFFFF, "Port de connexion", label).Combo(IDC_PORT, kList, list).Stretch();
    t.Row().Static(0xFFFF, "Vitesse de transmission", label).Combo(IDC_BAUD_RATE, kList, list).Stretch();
    // The literal is cut after \xE9 because a hexadecimal escape takes in the hexadecimal digits
    // that follow it: the "e" written straight after would become part of the character code. The
    // same cut is needed wherever a letter from a to f follows such an escape.
    t.Row().Static(0xFFFF, "Controle de Parit\xE9" "e", label).Combo(IDC_PARITY, kList, list).Stretch();
    t.Row().Static(0xFFFF, "Nbre de bit de donn\xE9" "es", label).Combo(IDC_DATA_BITS, kList, list).Stretch();
    t.Row().Static(0xFFFF, "Nbre de bit de stop", label).Combo(IDC_STOP_BITS, kList, list).Stretch();
    t.Row().Static(0xFFFF, "Control du flux", label).Combo(IDC_FLOW_CONTROL, kList, list).Stretch();
    t.Row().Static(0xFFFF, "Caract\xE8re XON", label).Edit(IDC_XON, 60).Stretch();
    t.Row().Static(0xFFFF, "Caract\xE8re XOFF", label).Edit(IDC_XOFF, 60).Stretch();
    t.Row().Check(IDC_RTS, "RTS Activ\xE9").Check(IDC_DTR, "DTR Activ\xE9").Stretch();
}

// Moves the settings both ways. The port is handled by hand because m_nPort is a port number,
// while DDX_CBIndex would store the position in a list that depends on the devices plugged in.
void CPortPage::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate && m_hWnd)
        SelectPort();
    if (CComboBox* port = Combo(this, IDC_PORT)) {
        if (pDX->m_bSaveAndValidate) {
            const int item = port->GetCurSel();
            // With nothing selected, GetCurSel gives -1 and both port members keep their values.
            if (item >= 0) {
                m_nPortItem = item;
                // A device that could not be given a number leaves m_nPort as it was, though
                // m_nPortItem already follows the selection.
                if (const int n = PortOfItem(port, item); n > 0)
                    m_nPort = n;
            }
        }
    }
    // These members hold positions in the lists filled by OnInitDialog, not the values shown: a
    // baud rate index of 5 is "9600" and a data bits index of 0 is "8".
    DDX_CBIndex(pDX, IDC_BAUD_RATE, m_nBaudRate);
    DDX_CBIndex(pDX, IDC_PARITY, m_nParity);
    DDX_CBIndex(pDX, IDC_DATA_BITS, m_nDataBits);
    DDX_CBIndex(pDX, IDC_STOP_BITS, m_nStopBits);
    DDX_CBIndex(pDX, IDC_FLOW_CONTROL, m_nFlowControl);
    DDX_Text(pDX, IDC_XON, m_strXon);
    DDX_Text(pDX, IDC_XOFF, m_strXoff);
    DDX_Check(pDX, IDC_RTS, m_bRts);
    DDX_Check(pDX, IDC_DTR, m_bDtr);
}

// Selects the entry whose item data equals m_nPort, adding one if there is none. With four devices
// present and m_nPort at 300 unknown to them, a fifth entry is added and item 4 is selected.
void CPortPage::SelectPort()
{
    CComboBox* port = Combo(this, IDC_PORT);
    if (!port)
        return;
    int item = -1;
    // The condition on item ends the loop at the first match, so the first of two entries with the
    // same number wins.
    for (int i = 0; i < port->GetCount() && item < 0; ++i)
        if (static_cast<int>(port->GetItemData(i)) == m_nPort)
            item = i;
    if (item < 0) {
        // The machine's port names no device present (unplugged adapter, another computer):
        // kept, and shown for what it is.
        item = port->AddString(SerialDeviceOfPort(m_nPort) + " (absent)");
        // The entry carries the number itself, so PortOfItem returns it directly and does not try
        // to allot one to the "(absent)" text.
        port->SetItemData(item, static_cast<DWORD_PTR>(m_nPort));
    }
    m_nPortItem = item;
    port->SetCurSel(item);
}

// The lists are filled before UpdateData, since an index can select nothing in an empty list.
// ApplyFlowControl comes last because it reads the selection that UpdateData has just made.
BOOL CPortPage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    if (CComboBox* port = Combo(this, IDC_PORT)) {
        // The devices present, each with its port number when it has one (0 until chosen).
        port->ResetContent();
        for (const CString& device : SerialDevicesPresent()) {
            const int item = port->AddString(device);
            // Passing false looks the number up without allotting one: opening the page must not
            // use up port numbers for devices nobody has chosen.
            port->SetItemData(item, static_cast<DWORD_PTR>(SerialPortOfDevice(device, false)));
        }
    }
    Fill(Combo(this, IDC_BAUD_RATE), {"128000", "115200", "57600", "38400", "19200", "9600", "7200", "4800", "2400",
                                       "1800", "1200", "600", "300", "150", "134", "110", "75"});
    FillFromStrings(Combo(this, IDC_PARITY), {IDS_NONE, 13, 14, 15, 16});
    Fill(Combo(this, IDC_DATA_BITS), {"8", "7", "6", "5"});
    Fill(Combo(this, IDC_STOP_BITS), {"1", "2"});
    // The string ids have gaps, but the members and ApplyFlowControl work with the positions 0 to
    // 8. The seventh entry, id 25, is flow control 6.
    FillFromStrings(Combo(this, IDC_FLOW_CONTROL), {IDS_NONE, 19, 20, 21, 22, 23, 25, 33, 34});
    UpdateData(FALSE);
    ApplyFlowControl();
    return TRUE;
}

// Enables or greys the RTS and DTR boxes to suit the flow control; their ticks are left alone. It
// prefers the selection of the list and falls back on m_nFlowControl when nothing is selected.
void CPortPage::ApplyFlowControl()
{
    if (!m_hWnd)
        return;
    int flow = m_nFlowControl;
    if (CComboBox* c = Combo(this, IDC_FLOW_CONTROL))
        if (c->GetCurSel() >= 0)
            flow = c->GetCurSel();
    // The numbers are positions in the flow-control list. Position 1 (CtsRts) gives rts false and
    // dtr true; position 4 (DsrDtr) gives the reverse; 0 and 5 (none and XonXoff) leave both boxes
    // usable; 2, 3, 7 and 8 grey both.
    const bool rts = flow == 0 || flow == 5 || flow == 4;
    const bool dtr = flow == 0 || flow == 5 || flow == 1 || flow == 6;
    if (CWnd* w = GetDlgItem(IDC_RTS))
        w->EnableWindow(rts ? TRUE : FALSE);
    if (CWnd* w = GetDlgItem(IDC_DTR))
        w->EnableWindow(dtr ? TRUE : FALSE);
}

void CPortPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    // Stores the choice at once instead of waiting for the next UpdateData. This is also the
    // moment a device without a number gets one, through PortOfItem.
    table.OnControl(CBN_SELCHANGE, IDC_PORT, [this]() {
        CComboBox* port = Combo(this, IDC_PORT);
        const int item = port ? port->GetCurSel() : -1;
        if (item >= 0) {
            m_nPortItem = item;
            if (const int n = PortOfItem(port, item); n > 0)
                m_nPort = n;
        }
    });
    // The member is updated before the boxes, so that both agree even if the list is later found
    // without a selection.
    table.OnControl(CBN_SELCHANGE, IDC_FLOW_CONTROL, [this]() {
        if (CComboBox* c = Combo(this, IDC_FLOW_CONTROL))
            if (c->GetCurSel() >= 0)
                m_nFlowControl = c->GetCurSel();
        ApplyFlowControl();
    });
}

// ---- reception page

void CReceivePage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    const int label = 170;
    // Line ends are kept as text, not as a position, hence the editable list: a sequence missing
    // from the list can be typed.
    t.Row().Static(0xFFFF, "Fin de ligne", label).Combo(IDC_END_OF_LINE, kEditable, 120).Stretch();
    t.Row().Static(0xFFFF, "Debut de reception apr\xE8s", label).Edit(IDC_START_AFTER).Grow();
    t.Row().Static(0xFFFF, "Fin de reception", label).Edit(IDC_END_RECEPTION).Grow();
    t.Row().Static(0xFFFF, "Ignorer lignes contenants", label).Edit(IDC_IGNORE_LINES).Grow();
    t.Row().Static(0xFFFF, "Caract\xE8res ignor\xE9s", label).Combo(IDC_IGNORED_CHARS, kList, 160).Stretch();
    t.Row().Static(0xFFFF, "Dur\xE9" "e maxi d'inactivit\xE9" "e (sec)", label).Edit(IDC_TIME_OUT, 70).Stretch();
    t.Row().Check(IDC_REMOVE_SPACES, "Enleve les espaces").Check(IDC_REMOVE_EMPTY, "Enleve les lignes vides").Stretch();
    t.BeginGroup(IDC_ADVANCED, "Param\xE8tres avanc\xE9s");
    t.Row().Static(0xFFFF, "Emettre avant de recevoir", label).Edit(IDC_SEND_TO_RECEIVE).Grow();
    t.Row().Static(0xFFFF, "Envoyer d\xE9s Reception", label).Edit(IDC_REPLY_TO_START).Grow();
    t.EndGroup();
}

// The line end travels as its text and the ignored characters as a list position. The time-out is
// a formula member, so it goes through DDX_Formula, which keeps it apart from the plain texts.
void CReceivePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBString(pDX, IDC_END_OF_LINE, m_strEndOfLine);
    DDX_Text(pDX, IDC_START_AFTER, m_strStartReceiveAfter);
    DDX_Text(pDX, IDC_END_RECEPTION, m_strEndReception);
    DDX_Check(pDX, IDC_REMOVE_SPACES, m_bRemoveSpaces);
    DDX_Text(pDX, IDC_IGNORE_LINES, m_strIgnoreLinesWith);
    DDX_CBIndex(pDX, IDC_IGNORED_CHARS, m_nIgnoredChar);
    DDX_Formula(pDX, IDC_TIME_OUT, m_TimeOut);
    DDX_Check(pDX, IDC_REMOVE_EMPTY, m_bRemoveEmptyLines);
    DDX_Text(pDX, IDC_SEND_TO_RECEIVE, m_strSendToReceive);
    DDX_Text(pDX, IDC_REPLY_TO_START, m_strReplyToStart);
}

BOOL CReceivePage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    // The entries are the written form of the codes: a backslash and the decimal code of the
    // character, 13 for carriage return and 10 for line feed. "\\13\\10" in the source is the six
    // characters \13\10, which stand for CR LF.
    Fill(Combo(this, IDC_END_OF_LINE), {"", "\\13", "\\10", "\\13\\10", "\\10\\13", "\\10\\10\\13", "\\13\\13\\10"});
    // The ids are deliberately out of numerical order here: position 1 is string 18 and position 2
    // is string 17. Sorting them would swap the meaning of the stored m_nIgnoredChar.
    FillFromStrings(Combo(this, IDC_IGNORED_CHARS), {IDS_NONE, 18, 17});
    UpdateData(FALSE);
    return TRUE;
}

void CReceivePage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    // Checks the formula as soon as the field loses the focus. The text goes into m_TimeOut first,
    // so the member holds what was typed whatever the evaluation finds. The result is not used
    // here; the page and the control id passed along tell the evaluator which field the text came
    // from.
    table.OnControl(EN_KILLFOCUS, IDC_TIME_OUT, [this]() {
        CString text;
        GetDlgItemText(IDC_TIME_OUT, text);
        m_TimeOut = text.GetString();
        // Evaluation starts at the first character; the position is passed by address and so needs
        // a variable of its own.
        WORD position = 0;
        Evaluate_Formula(m_TimeOut, &position, nullptr, this, IDC_TIME_OUT);
    });
}

// ---- emission page

void CSendPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    const int label = 170;
    t.Row().Static(0xFFFF, "Fin de ligne", label).Combo(IDC_END_OF_LINE, kEditable, 120).Stretch();
    t.Row().Static(0xFFFF, "Debut d'emission apr\xE8s", label).Edit(IDC_START_AFTER).Grow();
    t.Row().Static(0xFFFF, "Fin d'emission", label).Edit(IDC_END_BY).Grow();
    t.Row().Static(0xFFFF, "Terminaison de Transmission", label).Edit(IDC_CLOSE_TRANSFER).Grow();
    t.Row().Static(0xFFFF, "Ignorer lignes contenants", label).Edit(IDC_IGNORE_LINES).Grow();
    t.Row().Static(0xFFFF, "Caract\xE8res ignor\xE9s", label).Edit(IDC_IGNORE_CHARS).Grow();
    t.Row().Static(0xFFFF, "Tempo entre les lignes (ms)", label).Edit(IDC_DELAY, 70).Stretch();
    t.Row().Check(IDC_REMOVE_SPACES, "Enleve les espaces").Check(IDC_WAIT_XON, "Attendre XON")
        .Check(IDC_REPLACE_TAB, "Remplacer TAB par espace").Stretch();
}

// The delay is a formula like the reception time-out, while the ignored characters are a free text
// here and not a list position as on the reception page.
void CSendPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBString(pDX, IDC_END_OF_LINE, m_strEndOfLine);
    DDX_Text(pDX, IDC_START_AFTER, m_strStartAfter);
    DDX_Text(pDX, IDC_END_BY, m_strEndBy);
    DDX_Text(pDX, IDC_CLOSE_TRANSFER, m_strCloseTransferBy);
    DDX_Text(pDX, IDC_IGNORE_LINES, m_strIgnoreLinesWith);
    DDX_Text(pDX, IDC_IGNORE_CHARS, m_strIgnoreThoseCar);
    DDX_Formula(pDX, IDC_DELAY, m_Delay);
    DDX_Check(pDX, IDC_REMOVE_SPACES, m_bRemoveSpaces);
    DDX_Check(pDX, IDC_WAIT_XON, m_bWaitForXon);
    DDX_Check(pDX, IDC_REPLACE_TAB, m_bReplaceTab);
}

BOOL CSendPage::OnInitDialog()
{
    // The line-end list of the template.
    Fill(Combo(this, IDC_END_OF_LINE), {"\\13", "\\10", "\\13\\10", "\\10\\13", "\\13\\10\\10", "\\10\\10\\13"});
    // This page makes no UpdateData call of its own, unlike the two others. The base class
    // therefore runs after the list is filled, so that whatever it loads finds the entries in
    // place.
    return CTabPageSSL::OnInitDialog();
}

void CSendPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    // Same check as for the reception time-out: the member takes the typed text, then the formula
    // is evaluated for this field.
    table.OnControl(EN_KILLFOCUS, IDC_DELAY, [this]() {
        CString text;
        GetDlgItemText(IDC_DELAY, text);
        m_Delay = text.GetString();
        WORD position = 0;
        Evaluate_Formula(m_Delay, &position, nullptr, this, IDC_DELAY);
    });
}
