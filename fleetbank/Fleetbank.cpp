/*
 * Keeps the machine the program works with and hands its settings out as plain structures, with
 * the texts and feed limits that go with them. ActiveMachine reads the database and copies the
 * chosen machine into m_pCurMachine, or fills in built-in defaults when it cannot. The GetCur
 * methods then read that one object, so a machine is chosen before they are asked. On the way out,
 * formulas are evaluated, some are cut to whole numbers, and backslash codes in the transfer texts
 * become characters.
 */
#include "fleetbank/Fleetbank.h"

#include <cmath>
#include <mutex>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "controls/ListCtrlEx.h"
#include "controls/TabPages.h"
#include "expressions/RecordReaders.h"
#include "fleetbank/OneMachine.h"
#include "ui/ImageList.h"

namespace {

// Texts are found by number, so a row's number must stay with its text; the numbers have gaps and
// need not follow one another. The texts are UTF-8, and those with %s or %d fix the order of the
// arguments that callers pass.
const StringTableRow kFleetbankStrings[] = {
    {1, "Propriétés"},
    {2, "Ports"},
    {3, "Reception"},
    {4, "Emission"},
    {5, "Numero"},
    {6, "Machine"},
    {7, "Description"},
    {9, "Dossier"},
    {10, "Centre d'usinage"},
    {11, "Fraiseuse"},
    {12, "Aucun"},
    {13, "Impaire"},
    {14, "Paire"},
    {15, "Marque"},
    {16, "Espace"},
    {17, "Tous ASCII < 32"},
    {18, "ASCII 0"},
    {19, "CtsRts"},
    {20, "CtsDtr"},
    {21, "DsrRts"},
    {22, "DsrDtr"},
    {23, "XonXoff"},
    {24, "Tour"},
    {25, "XonXoff + RtsCts"},
    {26, "H mini entre usinages"},
    {27, "Coté Tourelle"},
    {28, "Modulation des Avances"},
    {30, "Machine Decoupe Laser"},
    {31, "Axes Supplémentaires"},
    {33, "Tous Controles materiel"},
    {34, "Tous Controles"},
    {IDS_FLEETBANK_NOT_WRITTEN, "Erreur: La base de données machines %s n'a pas pu être enregistrée: %s."},
    {IDS_FLEETBANK_NO_SELECTION, "Erreur: Aucune Machine Selectionnée"},
    {IDS_FLEETBANK_TOO_MANY, "Erreur: Le Nombre maximum de machine que vous pouvez définir est dépassé."},
    {IDS_FLEETBANK_NO_MACHINE, "Erreur: Pas de machine N° 1: Utilisation des parametres internes par defaut..."},
    {IDS_FLEETBANK_NOT_READ_WHOLE,
     "Erreur: La base de données machines %s n'a pas été lue entièrement: la ligne %d n'est pas reconnue.\n"
     "Le fichier n'est pas enregistré, pour ne perdre aucune des machines qui la suivent."},
};

// A formula value as an int: truncated toward zero, bounded to the int range.
int TruncToInt(const CFormulaValue& f) { return Record_TruncToInt(f.GetValue()); }

} // namespace

// The table is registered on first use rather than at load time: the
// program's string-table store may not be constructed yet while the
// library's initialisers run.
HMODULE Fleetbank_GetModule()
{
    // The address of this function identifies the module that contains it, so the table belongs to
    // the library's module and not necessarily to the main program.
    static HMODULE module = GetModuleHandleOfAddress(reinterpret_cast<const void*>(&Fleetbank_GetModule));
    static std::once_flag once;
    // Several threads may arrive here together: one registers the table and the others wait until
    // it is done.
    std::call_once(once, [] {
        RegisterStringTableUtf8(module, kFleetbankStrings, sizeof kFleetbankStrings / sizeof kFleetbankStrings[0]);
    });
    return module;
}

// Asking for the module first is what makes sure that the table is registered before the lookup.
CString Fleetbank_LoadString(UINT id)
{
    CString text;
    LoadStringFrom(Fleetbank_GetModule(), id, text);
    return text;
}

// Bounds a feed to the machine's limits. A limit of 0 or less means no limit, and a feed of nearly
// zero is returned as it is, so the minimum does not turn it into a movement. With limits 50 and
// 1000, 1500 becomes 1000, 20 becomes 50 and 0.0001 stays. The minimum is applied last and wins if
// the two contradict each other.
double MachMeca_LimitFeed(const MachMecaProperties& meca, double feed)
{
    if (std::fabs(feed) < 0.0005)
        return feed;
    if (meca.max_feed_rate > 0 && feed > meca.max_feed_rate)
        feed = meca.max_feed_rate;
    if (meca.min_feed_rate > 0 && feed < meca.min_feed_rate)
        feed = meca.min_feed_rate;
    return feed;
}

double MachMeca_LimitSpindle(const MachMecaProperties& meca, double speed)
{
    // Zero and negative speeds pass unchanged, where LimitFeed looks at the magnitude. Written as
    // a negation, the test also returns a NaN as it is.
    if (!(speed > 0.0005))
        return speed;
    if (meca.max_spindle > 0 && speed > meca.max_spindle)
        speed = meca.max_spindle;
    if (meca.min_spindle > 0 && speed < meca.min_spindle)
        speed = meca.min_spindle;
    return speed;
}

// The current machine exists from construction on, which is why the other methods use
// m_pCurMachine without testing it.
CFleetbank::CFleetbank(CWnd* parent) : CDialog(IDD, parent), m_pCurMachine(std::make_unique<COneMachine>())
{
    // Room for ten avoids early reallocations; it is not a limit on the number of machines.
    m_Machines.reserve(10);
}

CFleetbank::~CFleetbank()
{
    ClearMachines();
}

// Empties the list only. The current machine is a separate object and remains.
void CFleetbank::ClearMachines()
{
    m_Machines.clear();
}

void CFleetbank::SetDataBaseName(CString path)
{
    m_strDataBaseName = path;
}

void CFleetbank::SetDataBaseMaxMachNb(int n)
{
    m_nMaxMachNb = n;
}

void CFleetbank::ActiveMachine(int n)
{
    // The database is read again at each call. Machine numbers start at 1, so n = 1 is element 0;
    // an unreadable database and a number outside the list both lead to the message and the
    // defaults.
    const int read = ReadMachineDatabase();
    if (read && n >= 1 && n <= static_cast<int>(m_Machines.size())) {
        *m_pCurMachine = *m_Machines[static_cast<size_t>(n - 1)];
        return;
    }
    AfxMessageBox(Fleetbank_LoadString(IDS_FLEETBANK_NO_MACHINE), MB_OK);
    SetBuiltInDefaults();
}

void CFleetbank::SetBuiltInDefaults()
{
    // Only the fields named in this method change; the others keep what the current machine
    // already held. The zero feeds and spindle speeds mean no limit to MachMeca_LimitFeed and
    // MachMeca_LimitSpindle.
    COneMachine& m = *m_pCurMachine;
    CMecaPage& meca = *m.m_pMeca;
    m.m_strDescription.Empty();
    meca.m_strToolFile = "DEFAULT";
    meca.m_strPostProcessor = "DEFAULT";
    for (CFormulaValue* f : {&meca.m_MaxFeed, &meca.m_MinFeed, &meca.m_RapidFeed, &meca.m_MaxSpindle,
                             &meca.m_MinSpindle, &meca.m_ToolChangeTime, &meca.m_HMini, &meca.m_StartX,
                             &meca.m_StartY, &meca.m_TlChgeX, &meca.m_TlChgeY})
        *f = "0";
    meca.m_StartZ = "1000";
    meca.m_TlChgeZ = "1000";
    meca.m_bOutputFirstMove = 0;
    for (CExtraAxis& axis : m.m_pAxis->m_Axis) {
        axis.m_bActive = 0;
        axis.m_bSpindleAxis = 0;
    }
}

// As in the other GetCur methods, a null pointer is accepted and nothing is done.
void CFleetbank::GetCurMachineProperties(MachineProperties* out) const
{
    if (!out)
        return;
    out->name = m_pCurMachine->m_strName;
    out->description = m_pCurMachine->m_strDescription;
    out->number = m_pCurMachine->m_nNumber;
}

void CFleetbank::GetCurMecaProperties(MachMecaProperties* out) const
{
    if (!out)
        return;
    const CMecaPage& m = *m_pCurMachine->m_pMeca;
    out->tl_chge_X = m.m_TlChgeX.GetValue();
    out->start_X = m.m_StartX.GetValue();
    out->tl_chge_Y = m.m_TlChgeY.GetValue();
    out->start_Y = m.m_StartY.GetValue();
    out->tl_chge_Z = m.m_TlChgeZ.GetValue();
    out->start_Z = m.m_StartZ.GetValue();
    out->h_mini = m.m_HMini.GetValue();
    // From here on the values are whole numbers, cut toward zero: 1500.9 becomes 1500. A minimum
    // feed of 0.5 becomes 0, which MachMeca_LimitFeed takes as no limit.
    out->tool_chge_time = TruncToInt(m.m_ToolChangeTime);
    out->rapid_feed = TruncToInt(m.m_RapidFeed);
    out->min_spindle = TruncToInt(m.m_MinSpindle);
    out->min_feed_rate = TruncToInt(m.m_MinFeed);
    out->max_spindle = TruncToInt(m.m_MaxSpindle);
    out->max_feed_rate = TruncToInt(m.m_MaxFeed);
    out->pp_options = m.m_strPpOptions;
    out->postprocessor = m.m_strPostProcessor;
    out->tool_file = m.m_strToolFile;
    out->output_first_move = m.m_bOutputFirstMove;
    out->type = m.m_nType;
}

void CFleetbank::GetCurAxisProperties(MachAxisProperties* out) const
{
    if (!out)
        return;
    // Both additional axes are copied whether in use or not; the caller looks at axe[i] to know if
    // one is active.
    for (int i = 0; i < 2; ++i) {
        const CExtraAxis& a = m_pCurMachine->m_pAxis->m_Axis[i];
        out->axe[i] = a.m_bActive;
        out->axe_broche[i] = a.m_bSpindleAxis;
        out->sens_rotation[i] = a.m_nRotationSense;
        out->m_name[i] = a.m_strName;
        out->dx[i] = a.m_DirX.GetValue();
        out->dy[i] = a.m_DirY.GetValue();
        out->dz[i] = a.m_DirZ.GetValue();
        out->ox[i] = a.m_OrgX.GetValue();
        out->oy[i] = a.m_OrgY.GetValue();
        out->oz[i] = a.m_OrgZ.GetValue();
        out->f_mini[i] = a.m_FreqMin.GetValue();
        out->fmaxi[i] = a.m_FreqMax.GetValue();
        out->frapid[i] = a.m_FreqRapid.GetValue();
        out->limit_moins[i] = a.m_LimitMinus.GetValue();
        out->limit_plus[i] = a.m_LimitPlus.GetValue();
    }
}

void CFleetbank::GetCurFeedProperties(MachFeedProperties* out) const
{
    if (!out)
        return;
    const CFeedPage& f = *m_pCurMachine->m_pFeed;
    out->f_mini = f.m_FeedMin;
    out->f_maxi = f.m_FeedMax;
    out->r_mini = f.m_RadiusMin;
    out->r_maxi = f.m_RadiusMax;
    out->factor = f.m_Factor;
    // Only the caller's copy is put in capitals; the page keeps the text as it was entered.
    out->factor.text.MakeUpper();
}

void CFleetbank::GetCurFilesProperties(MachFilesProperties* out) const
{
    if (!out)
        return;
    out->default_dir = m_pCurMachine->m_pFiles->m_strDefaultDir;
    out->ext_file = m_pCurMachine->m_pFiles->m_strExtension;
}

void CFleetbank::GetCurPortProperties(MachPortsProperties* out)
{
    if (!out)
        return;
    CPortPage& p = *m_pCurMachine->m_pPort;
    out->baudrate = p.m_nBaudRate;
    out->ctrlflux = p.m_nFlowControl;
    out->databits = p.m_nDataBits;
    out->number = p.m_nPort;
    out->parity = p.m_nParity;
    out->stopbits = p.m_nStopBits;
    // This trims the page's own texts, so the current machine itself changes, which is why this
    // method is not const while the other GetCur methods are.
    p.m_strXoff.TrimLeft();
    p.m_strXon.TrimLeft();
    CString decoded;
    ReplaceBackslashesByASCII(p.m_strXoff, decoded);
    // Only the first decoded character counts, as a signed value: \19 gives 19, \200 gives -56,
    // and an empty text gives 0.
    out->xoff = decoded.IsEmpty() ? 0 : static_cast<int>(static_cast<signed char>(decoded.str()[0]));
    ReplaceBackslashesByASCII(p.m_strXon, decoded);
    out->xon = decoded.IsEmpty() ? 0 : static_cast<int>(static_cast<signed char>(decoded.str()[0]));
    out->Rts_on = p.m_bRts;
    out->Dtr_on = p.m_bDtr;
}

void CFleetbank::GetCurSendProperties(MachSendProperties* out) const
{
    if (!out)
        return;
    const CSendPage& s = *m_pCurMachine->m_pSend;
    // The texts are decoded on the way out, so \13\10 reaches the caller as a carriage return and
    // a line feed while the page keeps the typed form.
    ReplaceBackslashesByASCII(s.m_strEndOfLine, out->endoflines);
    ReplaceBackslashesByASCII(s.m_strEndBy, out->end_by);
    ReplaceBackslashesByASCII(s.m_strIgnoreLinesWith, out->ignore_lines_with);
    ReplaceBackslashesByASCII(s.m_strIgnoreThoseCar, out->ignore_those_car);
    ReplaceBackslashesByASCII(s.m_strStartAfter, out->start_after);
    ReplaceBackslashesByASCII(s.m_strCloseTransferBy, out->close_tranfert_by);
    out->remove_spaces = s.m_bRemoveSpaces;
    out->replace_tab = s.m_bReplaceTab;
    out->wait_for_xon = s.m_bWaitForXon;
    out->delay_before_next_line = TruncToInt(s.m_Delay);
}

void CFleetbank::GetCurReceiveProperties(MachReceiveProperties* out) const
{
    if (!out)
        return;
    const CReceivePage& r = *m_pCurMachine->m_pReceive;
    ReplaceBackslashesByASCII(r.m_strEndOfLine, out->endoflines);
    ReplaceBackslashesByASCII(r.m_strEndReception, out->end_reception);
    ReplaceBackslashesByASCII(r.m_strIgnoreLinesWith, out->ignorelinewith);
    ReplaceBackslashesByASCII(r.m_strReplyToStart, out->reply_to_start);
    ReplaceBackslashesByASCII(r.m_strSendToReceive, out->send_to_receive);
    ReplaceBackslashesByASCII(r.m_strStartReceiveAfter, out->start_receive_after);
    out->remove_spaces = r.m_bRemoveSpaces;
    out->remove_empty_line = r.m_bRemoveEmptyLines;
    out->timeout = TruncToInt(r.m_TimeOut);
    out->ignored_char = r.m_nIgnoredChar;
}

// Fills the caller's arrays, either of which may be null, and returns the number of machines
// covered. The arrays given need room for maxCount entries: with 12 machines and a maxCount of 10
// it returns 10. A database that cannot be read gives 0.
int CFleetbank::GetMachinesNamesAndDescriptions(CString* names, CString* descriptions, int maxCount)
{
    if (!ReadMachineDatabase())
        return 0;
    int n = 0;
    for (const auto& m : m_Machines) {
        if (n >= maxCount)
            break;
        if (names)
            names[n] = m->m_strName;
        if (descriptions)
            descriptions[n] = m->m_strDescription;
        ++n;
    }
    return n;
}

void CFleetbank::ReplaceBackslashesByASCII(const CString& in, CString& out)
{
    // The work is done on a copy and stored at the end, so in and out may be the same string.
    std::string s = in.str();
    size_t pos = s.find('\\');
    while (pos != std::string::npos) {
        size_t end = pos + 1;
        unsigned code = 0;
        // All digits that follow belong to the code, however many there are, and the value is kept
        // modulo 256: \13 is a carriage return, \300 gives 44. A literal digit right after a code
        // is therefore taken into it.
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
            code = (code * 10 + static_cast<unsigned>(s[end] - '0')) & 0xFFu;
            ++end;
        }
        // A backslash without digits stays in the text.
        if (end > pos + 1)
            s.replace(pos, end - pos, 1, static_cast<char>(code));
        // The search goes on after the character just handled, so a backslash produced by \92 is
        // not read as the start of another code: \92\65 gives a backslash and an A.
        pos = s.find('\\', pos + 1);
    }
    out = CString(std::move(s));
}
