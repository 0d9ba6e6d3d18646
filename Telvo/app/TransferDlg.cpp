/*
 * Sends the editor's text over a serial port, or receives a text from it, in a dialog with lights,
 * counters and a log. OnInitDialog copies the machine's settings, opens the port and starts the
 * monitoring; OnStart then enters one of two paths. SendProgram is a loop that pumps messages
 * itself, so the dialog may be closed under it and it has to test for that again and again.
 * StartReception returns at once, and the port's messages bring the bytes to HandleBytes, which
 * turns them into log rows. Those rows are the store of the reception: OnOK has HandOver rebuild
 * the text from them.
 */
#include "TransferDlg.h"

#include "MainFrm.h"
#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoStrings.h"

#include "base/msgbox.h"
#include "base/strtable.h"
#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

bool UiQuitRequested(int* code);   // platform/ui

namespace {

CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// The settings hold an index into this table, so the order must stay: index 5 is 9600.
const unsigned kBauds[] = {128000, 115200, 57600, 38400, 19200, 9600, 7200, 4800, 2400,
                           1800,   1200,   600,   300,   150,   134,  110,  75};
// Also chosen by index: 0 is 8 bits, 1 is 7.
const int kDataBits[] = {8, 7, 6, 5, 4};

// An index outside the table gives the fallback, so an odd setting still yields a usable rate or
// size.
template <size_t N, typename T>
T Pick(const T (&table)[N], int index, T fallback)
{
    return index >= 0 && index < static_cast<int>(N) ? table[index] : fallback;
}

void RegisterLights()
{
    // BuildTemplate comes here for every dialog, while the pictures need registering once in the
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;
    const struct {
        UINT id;
        COLORREF colour;
    } lights[] = {{CTransferDlg::IDB_LIGHT_ON, RGB(80, 255, 80)},
                  {CTransferDlg::IDB_LIGHT_OFF, RGB(0, 90, 0)},
                  {CTransferDlg::IDB_LIGHT_ERROR, RGB(255, 30, 30)}};
    for (const auto& l : lights) {
        // The drawing function keeps its own copy of the colour, because the table is gone by the
        // time it may run.
        const COLORREF c = l.colour;
        RegisterBitmapResource(nullptr, l.id, 14, 14, [c](CDC& dc, int w, int h) {
            const CRect all(0, 0, w, h);
            dc.FillSolidRect(&all, GetSysColor(COLOR_BTNFACE));
            CBrush brush;
            brush.CreateSolidBrush(c);
            CBrush* old = dc.SelectObject(&brush);
            dc.Ellipse(1, 1, w - 1, h - 1);
            // The old brush goes back before the new one is destroyed, as GDI does not delete an
            // object still selected.
            dc.SelectObject(old);
        });
    }
}

// An empty text counts as not found. std::string::find would report it at 0, and an option left
// blank would then match every line.
bool Contains(const std::string& s, const CString& what)
{
    return !what.IsEmpty() && s.find(what.GetString()) != std::string::npos;
}

// The set is a list of single characters, not a word: "(;" matches a line holding either one.
bool HoldsAnyOf(const std::string& s, const CString& set)
{
    return !set.IsEmpty() && s.find_first_of(set.GetString()) != std::string::npos;
}

std::string Without(const std::string& s, const CString& set)
{
    std::string out;
    for (char c : s)
        if (set.Find(c) < 0)
            out += c;
    return out;
}

std::string ShownControls(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // As signed values the bytes from 128 up are negative and pass unchanged, so accented
        // letters stay readable; a tab becomes "<9>".
        const int v = static_cast<signed char>(c);
        if (v >= 0 && v < 32)
            out += "<" + std::to_string(v) + ">";
        else
            out += c;
    }
    return out;
}

}  // namespace

// The unit grows with the time and the smaller part is dropped: 59 gives "59 Sec", 125 gives "2min
// 5''" and 3725 gives "1H2".
CString Telvo_ElapsedText(long long seconds)
{
    CString t;
    if (seconds < 60)
        t.Format("%d Sec", static_cast<int>(seconds));
    else if (seconds < 3600)
        t.Format("%dmin %d''", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    else
        t.Format("%dH%d", static_cast<int>(seconds / 3600), static_cast<int>((seconds % 3600) / 60));
    return t;
}

// Several bits give several names: CE_FRAME with CE_RXPARITY gives "ERROR: FRAME RXPARITY " and a
// line end. A bit not tested here adds no name, though OnLineError still counts it.
CString Telvo_LineErrorText(DWORD errors)
{
    CString t = "ERROR: ";
    if (errors & CE_BREAK)
        t += "BREAK ";
    if (errors & CE_FRAME)
        t += "FRAME ";
    if (errors & CE_RXOVER)
        t += "RXOVER ";
    if (errors & CE_OVERRUN)
        t += "OVERRUN ";
    if (errors & CE_RXPARITY)
        t += "RXPARITY ";
    t += "\r\n";
    return t;
}

CTransferDlg::CTransferDlg(CWnd* parent, int mode, CPadView* view, SerialSystem* system)
    : CDialog(IDD, parent), m_mode(mode), m_pView(view), m_serial(system ? *system : SerialSystem::Posix())
{
    // Replaceable source of whole seconds for the elapsed time; the waits of the sending loop use
    // steady_clock instead.
    clock = [] { return static_cast<long long>(std::time(nullptr)); };
}

// The port stays open until here, as OnOK and OnCancel stop the monitoring without closing it.
CTransferDlg::~CTransferDlg() { m_serial.ClosePort(); }

// A view given to the constructor wins; otherwise the active one is looked up at the call, so it
// may differ between Start and the end of a reception. The result can be null, and callers must
// test it.
CPadView* CTransferDlg::View() const
{
    if (m_pView)
        return m_pView;
    CTelvoApp* app = TelvoApp();
    return app && app->m_pMainFrame ? app->m_pMainFrame->GetActivePadView() : nullptr;
}

void CTransferDlg::BuildTemplate(CDialogTemplate& t)
{
    // The pictures must be registered before OnInitDialog loads them.
    RegisterLights();
    const bool fr = TelvoLanguage() == TELVO_LANGUAGE_FRENCH;
    t.Caption(fr ? "Communiquer" : "Communicate").Font("MS Sans Serif", 8);
    auto light = [&t](UINT id, const char* label) {
        t.Static(id, "", 14, SS_BITMAP).Static(0xFFFF, label, 0);
    };
    t.Row();
    light(IDC_LIGHT_RX, "RX");
    light(IDC_LIGHT_TX, "TX");
    light(IDC_LIGHT_CD, "CD");
    light(IDC_LIGHT_CTS, "CTS");
    light(IDC_LIGHT_RING, "Ring");
    light(IDC_LIGHT_DSR, "DSR");
    light(IDC_LIGHT_ERROR, fr ? "Erreur" : "Error");
    t.Stretch();
    t.Row();
    light(IDC_LIGHT_CTS_HOLD, "CTS");
    light(IDC_LIGHT_DSR_HOLD, "DSR");
    light(IDC_LIGHT_RLSD_HOLD, "RLSD");
    light(IDC_LIGHT_XON_HOLD, "XON");
    light(IDC_LIGHT_XOFF_SENT, "XONC");
    t.Stretch();
    t.Row().List(IDC_LOG, LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER, 460, 190).Grow();
    t.Row().Progress(IDC_PROGRESS, 380).Grow().Static(IDC_PERCENT, "", 50);
    t.Row().Static(0xFFFF, fr ? "Temps" : "Time", 40).Edit(IDC_ELAPSED, 70, ES_READONLY)
        .Static(0xFFFF, "Nb Octets", 55).Edit(IDC_BYTES, 70, ES_READONLY)
        .Static(0xFFFF, "Nb Lignes", 55).Edit(IDC_LINES, 60, ES_READONLY)
        .Static(0xFFFF, "Nb Erreurs", 60).Edit(IDC_ERRORS, 40, ES_READONLY);
    t.Row().Static(0xFFFF, "Buffer IN", 55).Edit(IDC_IN_QUEUE, 60, ES_READONLY)
        .Static(0xFFFF, "Buffer OUT", 60).Edit(IDC_OUT_QUEUE, 60, ES_READONLY)
        .List(IDC_ERROR_LIST, WS_VSCROLL | WS_BORDER, 200, 40).Grow();
    t.Row().Radio(IDC_CLEAR_FIRST, U(fr ? "Effacer avant de recevoir" : "Clear before receiving"), true)
        .Radio(IDC_APPEND, U(fr ? "Ajouter au fichier" : "Add to file"), false)
        .Check(IDC_TEST_MODE, "Mode Test").Stretch();
    t.Row().Button(IDC_START, U(fr ? "Démarrer" : "Start"), BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDOK, fr ? "Terminer" : "Finish", BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDCANCEL, fr ? "Annuler" : "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDC_REDUCE, U(fr ? "Réduire" : "reduce"), BS_PUSHBUTTON | WS_TABSTOP, 80)
        .Button(IDC_TRY_XON, "Try2sendXon", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch();
}

void CTransferDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LOG, m_log);
    DDX_Control(pDX, IDC_ERROR_LIST, m_errorList);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    // The index is 0 for clearing first and 1 for adding; HandOver relies on that order of the
    // radio buttons.
    DDX_Radio(pDX, IDC_CLEAR_FIRST, m_nReceiveMode);
    DDX_Check(pDX, IDC_TEST_MODE, m_bTestMode);
    DDX_Text(pDX, IDC_PERCENT, m_strPercent);
    DDX_Text(pDX, IDC_ELAPSED, m_strElapsed);
    DDX_Text(pDX, IDC_BYTES, m_nBytes);
    DDX_Text(pDX, IDC_LINES, m_nLines);
    DDX_Text(pDX, IDC_ERRORS, m_nErrors);
}

int CTransferDlg::Light(UINT id) const
{
    // The ids index m_lightState from IDC_LIGHT_RX on, so their values must stay in step with that
    // array; an id outside the range gives -1.
    return id >= IDC_LIGHT_RX && id <= IDC_LIGHT_XOFF_SENT ? m_lightState[id - IDC_LIGHT_RX] : -1;
}

void CTransferDlg::SetLight(UINT id, int state)
{
    // IDC_ERROR_LIST is passed over because it is a list, not a picture; the loop in OnInitDialog
    // skips it too.
    if (id < IDC_LIGHT_RX || id > IDC_LIGHT_XOFF_SENT || id == IDC_ERROR_LIST)
        return;
    // The state is kept even when the control is not there, so Light() can still report it.
    m_lightState[id - IDC_LIGHT_RX] = state;
    if (auto* s = dynamic_cast<CStatic*>(GetDlgItem(static_cast<int>(id))))
        s->SetBitmap(m_lights[state]);
}

BOOL CTransferDlg::OnInitDialog()
{
    if (CWnd* b = GetDlgItem(IDC_TRY_XON))
        b->ShowWindow(SW_HIDE);
    m_bTestMode = FALSE;
    CTelvoApp* app = TelvoApp();
    m_nReceiveMode = app && app->m_config.m_bDeleteBeforeReceive ? 0 : 1;
    // The members set above reach their controls in this call, and m_log, m_errorList and
    // m_progress are attached by it, so they can't be used earlier.
    CDialog::OnInitDialog();
    if (CWnd* start = GetDlgItem(IDC_START))
        start->EnableWindow(TRUE);
    m_log.SetBackgroundColour(RGB(0, 0, 0));
    // A row wider than the log ends with "..." rather than being cut anywhere.
    m_log.m_bFitText = TRUE;
    const bool receive = m_mode == MODE_RECEIVE;
    // A reception has no known length, so it shows no progress; the choice between clearing and
    // adding, below, means nothing for a send.
    for (int id : {static_cast<int>(IDC_PROGRESS), static_cast<int>(IDC_PERCENT)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(receive ? SW_HIDE : SW_SHOW);
    for (int id : {static_cast<int>(IDC_CLEAR_FIRST), static_cast<int>(IDC_APPEND)})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(receive ? SW_SHOW : SW_HIDE);
    m_nErrors = 0;
    // SetLight hands out these bitmaps, so they are loaded before the first light is set.
    LoadBitmapResource(IDB_LIGHT_OFF, m_lights[LIGHT_OFF]);
    LoadBitmapResource(IDB_LIGHT_ON, m_lights[LIGHT_ON]);
    LoadBitmapResource(IDB_LIGHT_ERROR, m_lights[LIGHT_ERROR]);
    for (UINT id = IDC_LIGHT_RX; id <= IDC_LIGHT_XOFF_SENT; ++id)
        if (id != IDC_ERROR_LIST)
            SetLight(id, LIGHT_OFF);
    CRect client;
    m_log.GetClientRect(&client);
    // Falls back to 15 pixels when the list reports no height, and never gives 0, which the next
    // line divides by. A client 186 high with rows of 15 gives 186 / 15 - 1 = 11 rows.
    const int rowHeight = std::max(1, m_log.GetItemHeight(0) > 0 ? m_log.GetItemHeight(0) : 15);
    m_nVisibleRows = std::max(1, client.Height() / rowHeight - 1);
    // Blank rows fill the window, so that the first real rows appear at its bottom.
    for (int i = 0; i < m_nVisibleRows; ++i)
        m_log.SetItemData(m_log.AddString(" "), 0);
    m_bPartialShown = false;
    if (app) {
        app->CopyMachineRecords(false);
        m_port = app->m_port;
        m_send = app->m_send;
        m_receive = app->m_receive;
    }
    // The parity index picks a letter of "NOEMS": 0 is N, 2 is E, and anything outside 0 to 4
    // falls back to N.
    const int opened = m_serial.InitPort(
        m_hWnd, 4096, static_cast<UINT>(m_port.number), Pick(kBauds, m_port.baudrate, 9600u),
        "NOEMS"[m_port.parity >= 0 && m_port.parity < 5 ? m_port.parity : 0],
        static_cast<UINT>(Pick(kDataBits, m_port.databits, 8)), static_cast<UINT>(m_port.stopbits), 0x1FF,
        m_port.ctrlflux, static_cast<char>(m_port.xon), static_cast<char>(m_port.xoff), m_port.Dtr_on, m_port.Rts_on);
    // Port number 0 stands for no port, even if the opening reports success.
    if (opened && m_port.number != 0) {
        m_serial.StartMonitoring();
        m_bStarted = FALSE;
        m_bWaitingForXon = FALSE;
    } else {
        AfxMessageBox(IDS_TELVO_PORT_NOT_OPENED, MB_OK | MB_ICONSTOP);
        // Posted, since the dialog is still being set up; OnCancel runs once this method has
        // returned.
        PostMessage(WM_COMMAND, IDCANCEL);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Lets waiting messages through during a long loop. False means that the program is quitting and
// the caller must return. True doesn't promise that the dialog still exists, so callers test
// IsWindow as well.
bool CTransferDlg::Pump()
{
    if (UiQuitRequested(nullptr))
        return false;
    AfxPumpWaitingMessages();
    return !UiQuitRequested(nullptr);
}

// The kind becomes the row's item data: 1 for a line sent, 2 for a line held back, the ready
// notice or bytes that come before Start, 0 for other received rows and blanks.
void CTransferDlg::AddRow(const CString& text, DWORD_PTR kind)
{
    if (!m_log.m_hWnd)
        return;
    m_log.SetItemData(m_log.AddString(text), kind);
}

void CTransferDlg::ScrollToEnd()
{
    // With 40 rows of which 11 are visible, row 29 goes to the top; a short log stays at 0.
    m_log.SetTopIndex(std::max(0, m_log.GetCount() - m_nVisibleRows));
}

// False tells the caller to stop at once: a message may have been shown meanwhile, and the window
// may be gone.
bool CTransferDlg::WriteRecord(const char* data, int length)
{
    SetLight(IDC_LIGHT_TX, LIGHT_ON);
    const int ok = m_serial.WriteToPort(data, length);
    SetLight(IDC_LIGHT_TX, LIGHT_OFF);
    if (!ok) {
        const CString reason = m_serial.WriteError();
        if (!reason.IsEmpty() && IsWindow(m_hWnd)) {
            CString text;
            text.Format(LoadString(IDS_TELVO_WRITE_FAILED), m_serial.DeviceName().GetString(), reason.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        }
        return false;
    }
    // A write can report success on a line that has dropped, so the hang-up is tested separately.
    if (m_serial.HungUp()) {
        OnLineLost();
        return false;
    }
    return true;
}

void CTransferDlg::OnStart()
{
    if (m_serial.IsSuspended() || !m_serial.IsOpen())
        return;
    // Takes the radio buttons and the test mode before they are disabled; later UpdateData(FALSE)
    // calls write these members back.
    UpdateData(TRUE);
    m_nErrors = 0;
    m_line.clear();
    m_bReceivedSinceStart = false;
    // SendProgram pumps messages, so an enabled Start button could begin a second send inside the
    // first.
    if (CWnd* start = GetDlgItem(IDC_START))
        start->EnableWindow(FALSE);
    m_bStarted = TRUE;
    for (int id : {static_cast<int>(IDC_CLEAR_FIRST), static_cast<int>(IDC_APPEND), static_cast<int>(IDC_TEST_MODE)})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    // StartReception returns at once and messages carry on the work; SendProgram returns when the
    // send has ended or was given up.
    if (m_mode == MODE_RECEIVE)
        StartReception();
    else
        SendProgram();
    // The window may have been destroyed while SendProgram pumped messages.
    if (IsWindow(m_hWnd))
        UpdateData(FALSE);
}

void CTransferDlg::SendProgram()
{
    const MachSendProperties& S = m_send;
    if (S.wait_for_xon && m_bWaitingForXon)
        return;
    m_startTime = clock();
    m_nLines = 0;
    m_nBytes = 0;
    m_bPartialShown = false;
    m_bSendComplete = false;
    const UINT baud = Pick(kBauds, m_port.baudrate, 9600u);
    const char parity = "NOEMS"[m_port.parity >= 0 && m_port.parity < 5 ? m_port.parity : 0];
    const UINT bits = static_cast<UINT>(Pick(kDataBits, m_port.databits, 8));
    if (S.wait_for_xon) {
        m_bWaitingForXon = TRUE;
        // The flow control argument is 0 during the wait, as a driver doing XON/XOFF itself would
        // keep the XON byte, and HandleBytes must see it to clear m_bWaitingForXon. The configured
        // value returns after the wait.
        m_serial.ConfigurePort(baud, parity, bits, static_cast<UINT>(m_port.stopbits), 0, static_cast<char>(m_port.xon),
                               static_cast<char>(m_port.xoff), m_port.Dtr_on, m_port.Rts_on);
        OnStatusRefresh();
        // There is no time limit: the wait ends with the XON, a suspended port, a closed window or
        // the program's end. Pump is what lets the received bytes through to HandleBytes.
        while (m_bWaitingForXon && !m_serial.IsSuspended() && IsWindow(m_hWnd)) {
            if (!Pump())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (m_bWaitingForXon || !IsWindow(m_hWnd))
            return;
        m_serial.ConfigurePort(baud, parity, bits, static_cast<UINT>(m_port.stopbits), m_port.ctrlflux,
                               static_cast<char>(m_port.xon), static_cast<char>(m_port.xoff), m_port.Dtr_on,
                               m_port.Rts_on);
        OnStatusRefresh();
    }
    // The editor's lines, whole (the empty line after a last CR LF is the text's end, not a
    // line of the program).
    CPadView* view = View();
    std::vector<std::string> lines;
    if (view) {
        const CString whole = view->GetEditText();
        // Built with its length, so a zero byte in the text does not cut it.
        const std::string text(whole.GetString(), static_cast<size_t>(whole.GetLength()));
        size_t from = 0;
        // Only CR LF separates lines; a lone CR or LF stays inside its line. "A\r\n\r\nB\r\n"
        // gives "A", "" and "B".
        while (from < text.size()) {
            const size_t end = text.find("\r\n", from);
            if (end == std::string::npos) {
                lines.push_back(text.substr(from));
                break;
            }
            lines.push_back(text.substr(from, end - from));
            from = end + 2;
        }
    }
    const int n = static_cast<int>(lines.size());
    // The programs of the text.
    int programs = 0;
    if (S.start_after.IsEmpty()) {
        programs = n;
    } else {
        // Counts the starts, looking for a new one only after the end text of the program before.
        // With start "O" and end "M30", the lines O1, M30, O2, M30 make 2. Without an end text the
        // first program runs to the end of the text, and the count is at most 1.
        bool inside = false;
        for (const std::string& l : lines) {
            std::string rest = l;
            if (inside && !S.end_by.IsEmpty()) {
                const size_t at = rest.find(S.end_by.GetString());
                if (at == std::string::npos)
                    continue;
                rest = rest.substr(at + static_cast<size_t>(S.end_by.GetLength()));
                inside = false;
            }
            if (!inside && Contains(rest, S.start_after)) {
                ++programs;
                inside = true;
            }
        }
    }
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    SetTimer(TIMER_ELAPSED, 250, nullptr);
    const std::string eol = S.endoflines.GetString();
    bool sending = S.start_after.IsEmpty();
    bool endSeen = false;
    int startsFound = 0;
    // Set a second back, so that the first line pumps right away.
    auto lastPump = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    for (int i = 0; i < n; ++i) {
        if (m_serial.IsSuspended() || !IsWindow(m_hWnd))
            return;
        std::string line = lines[static_cast<size_t>(i)];
        // The lines done before this one: with four lines it shows 0, 25, 50 and 75, and 100 is
        // set after the loop.
        const int p = i * 100 / n;
        m_strPercent.Format("%d%%", p);
        SetDlgItemText(IDC_PERCENT, m_strPercent);
        m_progress.SetPos(p);
        // Comes before the removal of spaces, so with both options a tab leaves nothing.
        if (S.replace_tab) {
            std::string t;
            for (char c : line)
                t += c == '\t' ? std::string("    ") : std::string(1, c);
            line = t;
        }
        if (S.remove_spaces)
            line = Without(line, " ");
        if (!S.ignore_those_car.IsEmpty())
            line = Without(line, S.ignore_those_car);
        // Tests the line as already stripped, so a character listed in ignore_those_car can't make
        // it skipped here. A skipped line is neither logged nor counted.
        if (HoldsAnyOf(line, S.ignore_lines_with))
            continue;
        // The interface's messages at least every 10 ms (not after every line: a repaint of
        // the log per line would cost more than the line).
        if (std::chrono::steady_clock::now() - lastPump > std::chrono::milliseconds(10)) {
            if (!Pump())
                return;
            lastPump = std::chrono::steady_clock::now();
        } else if (UiQuitRequested(nullptr)) {
            return;
        }
        if (!IsWindow(m_hWnd) || m_serial.IsSuspended())
            return;
        // The log of a send is for show, so old rows can go; those of a reception must stay, as
        // the text is rebuilt from them.
        while (m_log.GetCount() > m_nVisibleRows)
            m_log.DeleteString(0);
        if (sending) {
            // The end is noted and acted on after the write, so the line holding the end text is
            // sent too.
            if (Contains(line, S.end_by))
                endSeen = true;
        } else if (Contains(line, S.start_after)) {
            ++startsFound;
            sending = true;
            // What stands before the start text is dropped: with start "O", "N5 O100" is sent as
            // "O100".
            line = line.substr(line.find(S.start_after.GetString()));
            if (Contains(line, S.end_by))
                endSeen = true;
        }
        if (sending) {
            const std::string record = line + eol;
            ++m_nLines;
            // Counts the line without its line end, so the figure is lower than what goes over the
            // wire.
            m_nBytes += static_cast<int>(line.size());
            m_bReceivedSinceStart = true;
            if (!WriteRecord(record.data(), static_cast<int>(record.size())))
                return;
        }
        if (!IsWindow(m_hWnd) || m_serial.IsSuspended())
            return;
        // The control characters are made visible in the log; the record has already gone out
        // unchanged.
        const std::string shown = m_bTestMode ? ShownControls(line) : line;
        AddRow(CString(shown.c_str()), sending ? 1 : 2);
        UpdateData(FALSE);
        if (S.delay_before_next_line > 0) {
            // Waits in steps of a millisecond and pumps between them, so Cancel still works during
            // a long delay.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(S.delay_before_next_line);
            while (std::chrono::steady_clock::now() < until) {
                if (!Pump())
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (endSeen) {
            // With a start text and two programs counted, the first end asks and the second stops
            // the loop.
            if (startsFound >= programs)
                break;
            if (AfxMessageBox(U("Souhaitez vous envoyer le programme suivant ?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
                break;
            // The lines up to the next start text are then logged but not sent.
            sending = false;
            endSeen = false;
        }
    }
    // Goes out without an added line end, also when the user declined the next program.
    if (!S.close_tranfert_by.IsEmpty() && !WriteRecord(S.close_tranfert_by.GetString(), S.close_tranfert_by.GetLength()))
        return;
    m_strPercent = "100%";
    SetDlgItemText(IDC_PERCENT, m_strPercent);
    m_progress.SetPos(100);
    // Everything has been handed to the port, not yet sent; a queue that does not empty or a lost
    // line takes this back.
    m_bSendComplete = true;
    // Cancel stays: a controller holding the line, or a cable pulled now, must not leave the
    // dialog without a way out.
    if (CWnd* w = GetDlgItem(IDC_REDUCE))
        w->EnableWindow(FALSE);
    // Line errors keep the dialog open, so that the user can read them.
    if (m_nErrors > 0)
        return;
    if (CWnd* start = GetDlgItem(IDC_START))
        start->EnableWindow(TRUE);
    if (m_bTestMode)
        return;
    // Both queues empty, then two seconds, then Finish. The wait is bounded by the bytes left
    // at the line rate and a margin: a held or dead line ends it with a message.
    m_serial.ClearError(nullptr);
    COMSTAT st;
    m_serial.GetStatus(&st);
    // A start bit, the data bits, a parity bit if any, and the stop bits, where a nonzero setting
    // counts as two. With 8 data bits, no parity and one stop bit that is 10 bits: 9600 bytes left
    // at 9600 baud take 10 seconds, and the limit is 15.
    const double bitsPerByte = 1.0 + Pick(kDataBits, m_port.databits, 8) + (m_port.parity > 0 ? 1 : 0) +
                               (m_port.stopbits > 0 ? 2 : 1);
    const int limitSeconds = 5 + static_cast<int>(st.cbOutQue * bitsPerByte / baud);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        m_serial.ClearError(nullptr);
        m_serial.GetStatus(&st);
        if (st.cbInQue == 0 && st.cbOutQue == 0)
            break;
        if (!Pump() || !IsWindow(m_hWnd) || m_serial.IsSuspended())
            return;
        // Tested before the deadline, so a lost line is reported as such and not as a slow queue.
        if (m_serial.HungUp()) {
            OnLineLost();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            m_bQueueTimedOut = true;
            m_bSendComplete = false;
            CString text;
            text.Format(LoadString(IDS_TELVO_QUEUE_NOT_EMPTIED), m_serial.DeviceName().GetString(), limitSeconds);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An empty queue does not prove that the last bytes have left the device, hence the extra
    // time; a line lost during it is still reported.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (std::chrono::steady_clock::now() < until) {
        if (!Pump() || !IsWindow(m_hWnd) || m_serial.IsSuspended())
            return;
        if (m_serial.HungUp()) {
            OnLineLost();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Posted, so that this method and OnStart return before OnOK closes the dialog.
    PostMessage(WM_COMMAND, IDOK);
}

void CTransferDlg::StartReception()
{
    m_nIdleSeconds = 0;
    m_startTime = clock();
    m_nLines = 0;
    m_nBytes = 0;
    // Without a start text the first line received already belongs to the program.
    m_bWaitingForStart = !m_receive.start_receive_after.IsEmpty();
    m_bEndFound = false;
    m_bIncomplete = false;
    m_bReceivedSinceTick = false;
    m_bPartialShown = false;
    m_log.ResetContent();
    // ReceivedText skips exactly these blank rows and the notice after them, so a row added or
    // removed here must be matched there. Rows logged before Start are gone with the reset.
    for (int i = 0; i < m_nVisibleRows; ++i)
        AddRow(" ", 0);
    AddRow(U("Prêt à recevoir..."), 2);
    ScrollToEnd();
    m_line.clear();
    // IdleStep counts ticks as seconds, so this interval must stay at 1000 ms; a send uses 250
    // because it only refreshes the display.
    SetTimer(TIMER_ELAPSED, 1000, nullptr);
    if (!m_receive.send_to_receive.IsEmpty()) {
        SetLight(IDC_LIGHT_TX, LIGHT_ON);
        // The light goes out only after a successful write, so a request that failed leaves it on.
        if (m_serial.WriteToPort(m_receive.send_to_receive.GetString(), m_receive.send_to_receive.GetLength()))
            SetLight(IDC_LIGHT_TX, LIGHT_OFF);
    }
}

void CTransferDlg::OnReceiveChars()
{
    std::string chunk;
    // Empties the queue, as one message may stand for several blocks. OnOK and OnLineLost call
    // this directly to fetch what is still waiting.
    while (m_serial.TakeReceived(chunk))
        HandleBytes(chunk);
}

void CTransferDlg::HandleBytes(const std::string& bytes)
{
    const MachReceiveProperties& R = m_receive;
    SetLight(IDC_LIGHT_RX, LIGHT_ON);
    m_bReceivedSinceTick = true;
    m_bReceivedSinceStart = true;
    // m_nBytes is still 0 for the first block of a reception, so the reply goes out once.
    if (m_nBytes == 0 && !R.reply_to_start.IsEmpty()) {
        SetLight(IDC_LIGHT_TX, LIGHT_ON);
        m_serial.WriteToPort(R.reply_to_start.GetString(), R.reply_to_start.GetLength());
        SetLight(IDC_LIGHT_TX, LIGHT_OFF);
    }
    // An empty end text means that a CR or an LF ends the line.
    const std::string E = R.endoflines.GetString();
    const size_t e = E.size();
    bool endFound = false;
    for (char c : bytes) {
        bool lineEnd = false;
        // Serves SendProgram, whose waiting loop gets here through its pump. Both sides are
        // compared unsigned, so a value above 127 matches too.
        if (m_bWaitingForXon && static_cast<unsigned char>(c) == static_cast<unsigned char>(m_port.xon))
            m_bWaitingForXon = FALSE;
        // Unlike ShownControls, this also turns the bytes from 128 up into numbers, and negative
        // ones: 13 gives "<13>" and 200 gives "<-56>".
        if (m_bTestMode && static_cast<signed char>(c) < 32)
            m_line += "<" + std::to_string(static_cast<signed char>(c)) + ">";
        else
            m_line += c;
        ++m_nBytes;
        const size_t n = m_line.size();
        if (!(n > e || (n == e && !R.remove_empty_line)))
            continue;
        // CR and LF each end a line here, so a CR LF pair gives a second, empty line, which
        // remove_empty_line drops.
        if (e == 0 && (c == '\r' || c == '\n')) {
            if (!m_bTestMode)
                m_line.pop_back();
            lineEnd = true;
        }
        // A line is forced out at 253 characters only in test mode (where it shows the bytes
        // as they come); a program's lines are kept whole.
        const bool forced = m_bTestMode && n > 252;
        // Compares the tail of the buffer, so an end text split over two blocks is still found. In
        // test mode control characters stand in the buffer as "<13><10>" and don't match; the
        // length limit then breaks the row.
        const bool ended = e > 0 && n >= e && m_line.compare(n - e, e, E) == 0;
        if (!forced && !ended && !lineEnd)
            continue;
        ++m_nLines;
        if (!forced && !lineEnd && !m_bTestMode)
            m_line.erase(m_line.size() - e);
        // Done after the line end was recognised, as that may itself consist of control
        // characters. 1 drops zero bytes, 2 all bytes below 32; those from 128 up stay.
        if (R.ignored_char == 1 || R.ignored_char == 2) {
            std::string kept;
            for (char b : m_line)
                if (b != 0 && !(R.ignored_char == 2 && static_cast<unsigned char>(b) < 32))
                    kept += b;
            m_line = kept;
        }
        if (!m_bTestMode) {
            if (m_bWaitingForStart) {
                const size_t at = R.start_receive_after.IsEmpty() ? std::string::npos
                                                                   : m_line.find(R.start_receive_after.GetString());
                if (at != std::string::npos) {
                    // Keeps the start text and what follows it. This line is not tested for the
                    // end text, as that is the other branch.
                    m_line = m_line.substr(at);
                    m_bWaitingForStart = FALSE;
                } else {
                    m_line.clear();
                }
            } else if (Contains(m_line, R.end_reception)) {
                // Keeps the line up to and including the end text: with end "M30", "M30 %" becomes
                // "M30".
                m_line = m_line.substr(0, m_line.find(R.end_reception.GetString()) +
                                              static_cast<size_t>(R.end_reception.GetLength()));
                endFound = true;
                m_bEndFound = true;
            } else if (HoldsAnyOf(m_line, R.ignorelinewith)) {
                m_line.clear();
            }
            if (R.remove_spaces)
                m_line = Without(m_line, " ");
        }
        // A line emptied above still makes an empty row unless remove_empty_line is set.
        if (!(R.remove_empty_line && m_line.empty())) {
            // The partial row is the last one in the log; the finished line takes its place, or
            // the text would hold its beginning twice.
            if (m_bPartialShown && m_log.GetCount() > 0) {
                m_log.DeleteString(static_cast<UINT>(m_log.GetCount() - 1));
                m_bPartialShown = false;
            }
            AddRow(CString(m_line.c_str()), m_bStarted ? 0 : 2);
            ScrollToEnd();
            // Posted, so that this block is finished first. With line errors counted the dialog
            // stays open for the user.
            if (endFound && m_nErrors == 0)
                PostMessage(WM_COMMAND, IDOK);
        }
        m_line.clear();
        // What follows the end text in this block is not part of the program.
        if (endFound)
            break;
    }
    SetLight(IDC_LIGHT_RX, LIGHT_OFF);
    if (IsWindow(m_hWnd))
        UpdateData(FALSE);
}

void CTransferDlg::IdleStep()
{
    if (m_bReceivedSinceTick) {
        // Replaces the partial row of an earlier tick, so there is one at most. Its text may be
        // empty when the last byte ended a line, which ReceivedText allows for.
        if (m_bPartialShown && m_log.GetCount() > 0)
            m_log.DeleteString(static_cast<UINT>(m_log.GetCount() - 1));
        m_bPartialShown = true;
        AddRow(CString(m_line.c_str()), 0);
        ScrollToEnd();
        m_bReceivedSinceTick = false;
        m_nIdleSeconds = 0;
        return;
    }
    ++m_nIdleSeconds;
    const int T = m_receive.timeout;
    const bool begun = !m_line.empty() || m_log.GetCount() > m_nVisibleRows;
    if (T != 0 && begun) {
        // The sign chooses the case: 10 closes the dialog at the eleventh quiet second, but only
        // once something has come, while -10 does so even if nothing came. The notice row already
        // makes the log longer than m_nVisibleRows, so a reception counts as begun from Start.
        if ((T < 0 && m_nIdleSeconds > -T) || (T > 0 && m_nIdleSeconds > T && m_bReceivedSinceStart))
            PostMessage(WM_COMMAND, IDOK);
    }
}

void CTransferDlg::OnElapsedTimer()
{
    if (m_mode == MODE_RECEIVE)
        IdleStep();
    m_strElapsed = Telvo_ElapsedText(clock() - m_startTime);
    SetDlgItemText(IDC_ELAPSED, m_strElapsed);
    m_serial.ClearError(nullptr);
}

void CTransferDlg::OnStatusRefresh()
{
    COMSTAT st;
    m_serial.GetStatus(&st);
    // The light also shows the program's own wait for XON, which is why SendProgram calls this
    // method on entering and leaving that wait.
    SetLight(IDC_LIGHT_XON_HOLD, st.fCtsHold || m_bWaitingForXon ? LIGHT_ON : LIGHT_OFF);
    CString q;
    q.Format("%lu", static_cast<unsigned long>(st.cbInQue));
    SetDlgItemText(IDC_IN_QUEUE, q);
    q.Format("%lu", static_cast<unsigned long>(st.cbOutQue));
    SetDlgItemText(IDC_OUT_QUEUE, q);
}

void CTransferDlg::OnLineError()
{
    DWORD errors = 0;
    // Fetches the error bits; with none set, only the status is refreshed.
    m_serial.ClearError(&errors);
    if (errors) {
        SetLight(IDC_LIGHT_ERROR, LIGHT_ERROR);
        // Setting the same timer again restarts it, so errors in quick succession keep the light
        // on.
        SetTimer(TIMER_ERROR_LIGHT, 200, nullptr);
        // Each error of the block counts (a framing and a parity error at once are two).
        for (DWORD bit = 1; bit; bit <<= 1)
            if (errors & bit)
                ++m_nErrors;
        CString text = Telvo_LineErrorText(errors);
        // The line end is of no use in a list row.
        text.Replace("\r\n", "");
        m_errorList.AddString(text);
        // Keeps the latest three in view: with five entries, entry 2 goes to the top.
        if (m_errorList.GetCount() > 3)
            m_errorList.SetTopIndex(m_errorList.GetCount() - 3);
        UpdateData(FALSE);
    }
    OnStatusRefresh();
}

void CTransferDlg::OnModemLight(UINT light, unsigned bit, WPARAM status)
{
    SetLight(light, (status & bit) ? LIGHT_ON : LIGHT_OFF);
}

void CTransferDlg::OnLineLost()
{
    if (m_bLineLost || !IsWindow(m_hWnd))
        return;
    // Set before the message box, which lets messages through: another hang-up report would
    // otherwise enter here a second time.
    m_bLineLost = true;
    m_bSendComplete = false;
    KillTimer(TIMER_ELAPSED);
    CString text;
    if (m_mode == MODE_SEND) {
        text.Format(LoadString(IDS_TELVO_LINE_LOST_SEND), m_serial.DeviceName().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        // The dialog stays: it says what was sent; the user leaves it.
        if (CWnd* c = GetDlgItem(IDCANCEL))
            c->EnableWindow(TRUE);
        return;
    }
    // Nothing was asked for yet, so there is nothing to save and no message.
    if (!m_bStarted)
        return;
    // What came so far goes to a new untitled document, never over a file.
    OnReceiveChars();
    CString received = ReceivedText();
    // The unfinished line is added only when no partial row is shown, as it otherwise has its row
    // in the log already.
    if (!m_line.empty() && !m_bPartialShown)
        received += CString(m_line.c_str()) + "\r\n";
    HandToNewDocument(received);
    text.Format(LoadString(IDS_TELVO_LINE_LOST_RECEIVE), m_serial.DeviceName().GetString());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    KillTimer(TIMER_ERROR_LIGHT);
    m_serial.StopMonitoring();
    // Cleared so that a later OnOK would not hand the text over a second time.
    m_bStarted = FALSE;
    EndDialog(IDCANCEL);
}

CString CTransferDlg::ReceivedText() const
{
    CString text;
    // A partial row of an empty line buffer is no line of the program.
    const int end = m_log.GetCount() - (m_bPartialShown && m_line.empty() ? 1 : 0);
    // With 11 blank rows, 0 to 10, the notice is row 11 and the program begins at row 12. Rows are
    // joined with CR LF, whatever end text the line used.
    for (int i = m_nVisibleRows + 1; i < end; ++i) {
        CString row;
        m_log.GetText(i, row);
        text += row + "\r\n";
    }
    return text;
}

void CTransferDlg::HandToNewDocument(const CString& text)
{
    CTelvoApp* app = TelvoApp();
    // A null name opens a new untitled document; the modified flag then makes closing it ask for
    // saving.
    if (app && app->m_pDocTemplate)
        if (CDocument* doc = app->m_pDocTemplate->OpenDocumentFile(nullptr))
            if (CPadView* v = dynamic_cast<CPadDoc*>(doc) ? static_cast<CPadDoc*>(doc)->GetPadView() : nullptr) {
                v->SetEditText(text);
                doc->SetModifiedFlag(TRUE);
            }
}

void CTransferDlg::HandOver()
{
    // A configured end text that never came: the program may be cut; it goes to a new
    // untitled document and the user is told.
    if (!m_receive.end_reception.IsEmpty() && !m_bEndFound && !m_bTestMode) {
        m_bIncomplete = true;
        HandToNewDocument(ReceivedText());
        CString text;
        text.Format(LoadString(IDS_TELVO_END_NOT_RECEIVED), m_receive.end_reception.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Looked up now, so without a fixed view the text goes to the editor active at the end of the
    // reception.
    CPadView* view = View();
    if (!view) {
        // No editor: the reception makes one.
        HandToNewDocument(ReceivedText());
        return;
    }
    // When adding, the received text follows the old one directly, with no line end put between
    // them.
    CString text = m_nReceiveMode == 0 ? CString() : view->GetEditText();
    text += ReceivedText();
    view->SetEditText(text);
    if (CDocument* doc = view->GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CTransferDlg::OnOK()
{
    UpdateData(TRUE);
    // The timers stop before HandOver, whose message box would otherwise let their ticks through.
    KillTimer(TIMER_ELAPSED);
    KillTimer(TIMER_ERROR_LIGHT);
    // Monitoring stops before the last fetch, so OnReceiveChars picks up what is left and the text
    // is then complete.
    m_serial.StopMonitoring();
    // Without a Start, closing the dialog changes no document.
    if (m_mode == MODE_RECEIVE && m_bStarted) {
        OnReceiveChars();
        HandOver();
    }
    m_bStarted = FALSE;
    CDialog::OnOK();
}

void CTransferDlg::OnCancel()
{
    // Can run from within SendProgram's pump, so the send may still be on the stack here. What a
    // reception has gathered is dropped.
    KillTimer(TIMER_ELAPSED);
    KillTimer(TIMER_ERROR_LIGHT);
    m_serial.StopMonitoring();
    m_bStarted = FALSE;
    CDialog::OnCancel();
}

void CTransferDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_START, [this] { OnStart(); });
    table.OnCommand(IDC_REDUCE, [this] {
        if (CWnd* main = AfxGetMainWnd())
            main->ShowWindow(SW_MINIMIZE);
    });
    table.OnTimer([this](UINT_PTR id) {
        if (id == TIMER_ERROR_LIGHT) {
            // Makes the timer fire once, as a window timer repeats until it is killed.
            KillTimer(TIMER_ERROR_LIGHT);
            SetLight(IDC_LIGHT_ERROR, LIGHT_OFF);
        } else if (id == TIMER_ELAPSED) {
            OnElapsedTimer();
        }
    });
    table.OnMessage(WM_COMM_RXCHAR, [this](WPARAM, LPARAM) -> LRESULT {
        OnReceiveChars();
        return 0;
    });
    table.OnMessage(WM_COMM_STATUS_REFRESH, [this](WPARAM, LPARAM) -> LRESULT {
        OnStatusRefresh();
        return 0;
    });
    table.OnMessage(WM_COMM_ERR_DETECTED, [this](WPARAM, LPARAM) -> LRESULT {
        OnLineError();
        return 0;
    });
    table.OnMessage(WM_COMM_CTS_DETECTED, [this](WPARAM w, LPARAM) -> LRESULT {
        OnModemLight(IDC_LIGHT_CTS, SERIAL_MS_CTS, w);
        return 0;
    });
    table.OnMessage(WM_COMM_DSR_DETECTED, [this](WPARAM w, LPARAM) -> LRESULT {
        OnModemLight(IDC_LIGHT_DSR, SERIAL_MS_DSR, w);
        return 0;
    });
    table.OnMessage(WM_COMM_RING_DETECTED, [this](WPARAM w, LPARAM) -> LRESULT {
        OnModemLight(IDC_LIGHT_RING, SERIAL_MS_RING, w);
        return 0;
    });
    table.OnMessage(WM_COMM_RLSD_DETECTED, [this](WPARAM w, LPARAM) -> LRESULT {
        OnModemLight(IDC_LIGHT_CD, SERIAL_MS_RLSD, w);
        // The carrier signal going off is not enough by itself: the port decides whether the line
        // is lost.
        if (m_serial.HungUp())
            OnLineLost();
        return 0;
    });
    table.OnMessage(WM_COMM_BREAK_DETECTED, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    table.OnMessage(WM_COMM_RXFLAG_DETECTED, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    table.OnMessage(WM_COMM_PORT_ERROR, [this](WPARAM, LPARAM) -> LRESULT {
        CString text;
        // Several errors may be waiting behind one message, so they are all taken.
        while (m_serial.TakePortError(text))
            ::MessageBox(nullptr, text, "ERREUR Telvo", MB_OK | MB_ICONSTOP);
        return 0;
    });
}
