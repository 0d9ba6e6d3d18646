/*
 * Keeps the 21 output words in parallel arrays (word text, format, decimal flag, preview) that
 * share one index, the letter's position in Letters. Load and the controls fill the first three,
 * and Previews is derived from them, so a change of settings needs RecomputePreviews before the
 * previews are read. An edit goes from the controls through StoreControls into the arrays, then
 * back to the window as fresh preview texts. CheckFormats judges the formats by those previews
 * alone.
 */
#include "WordFormatsPage.h"

#include <cmath>

#include "base/msgbox.h"
#include "pp_host/PpInterface.h"

#include "DppText.h"
#include "PpsFormatSample.h"

// The position here is the key to kDefaults, the arrays and the control ids, so a letter added or
// moved needs the same change in kDefaults. E, L, U, V and W have no entry.
const char CWordFormatsPage::Letters[PP_WORD_COUNT + 1] = "ABCDFGHIJKMNOPQRSTXYZ";

namespace {

struct WordDefault {
    const char* format;
    int forced;
};

// In the order of Letters: the fifth entry, "4" with 0, belongs to F and the seventeenth, "4."
// with 1, to S.
const WordDefault kDefaults[PP_WORD_COUNT] = {
    {"4.3", 1}, {"4.3", 1}, {"4.3", 1}, {"2", 0},  {"4", 0},    {"02", 0}, {"2", 0},
    {"4.3", 1}, {"4.3", 1}, {"4.3", 1}, {"02", 0}, {"04", 0},   {"4", 0},  {"4.3", 0},
    {"4.3", 0}, {"+4.3", 0}, {"4.", 1}, {"2", 0},  {"4.3", 1},  {"4.3", 1}, {"4.3", 1},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CWordFormatsPage::CWordFormatsPage(CPpConfigDlg* config) : CConfigPage(IDD, config)
{
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        Word[i] = CString(Letters[i]);
        Format[i] = kDefaults[i].format;
        Decim_Forced[i] = kDefaults[i].forced;
    }
    // Gives valid previews from the defaults even if Load is not called or finds no word line.
    RecomputePreviews();
}

// The terminator is not compared, so a zero character gives -1 too. Test the result before
// indexing unless the letter is known to be in the table.
int CWordFormatsPage::IndexOf(char letter)
{
    for (int i = 0; i < PP_WORD_COUNT; ++i)
        if (Letters[i] == letter)
            return i;
    return -1;
}

CString CWordFormatsPage::Preview(const CString& word, const CString& format, int decimForced)
{
    return Pps_FormatSample(word, format, decimForced, true);
}

void CWordFormatsPage::RecomputePreviews()
{
    for (int i = 0; i < PP_WORD_COUNT; ++i)
        Previews[i] = Preview(Word[i], Format[i], Decim_Forced[i]);
}

bool CWordFormatsPage::CheckFormats()
{
    // The verdict is read from the previews, so they must first match the current settings.
    RecomputePreviews();
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        // A bad format for O neither shows the message nor fails the check.
        if (Letters[i] == 'O')
            continue;
        if (Previews[i].GetAt(0) == '#') {
            AfxMessageBox("Mauvais format", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

// Lines are matched by letter, so their order is free: a letter without a line keeps its earlier
// values, and a repeated one ends with the last.
BOOL CWordFormatsPage::Load(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line)) {
        int index = -1;
        if (line.GetLength() > 1 && line[0] == '<' && Dpp_StartsWith(line.Mid(2), " word"))
            index = IndexOf(line[1]);
        if (index < 0) {
            // The first line that is not a known letter's word goes back, so that the next reader
            // of the file still finds it.
            file.UnreadLine();
            break;
        }
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        if (v.size() > 0)
            Word[index] = Dpp_DecodeText(v[0]);
        if (v.size() > 1)
            Format[index] = Dpp_DecodeText(v[1]);
        if (v.size() > 2) {
            // The single character just before the closing quote of the third value.
            const char c = v[2].IsEmpty() ? 0 : v[2][v[2].GetLength() - 1];
            // Gives one digit from 0 to 9: "1" gives 1, "12" gives 2, an empty value or "x" gives
            // 0.
            Decim_Forced[index] = IsDigit(c) ? c - '0' : 0;
        }
    }
    RecomputePreviews();
    return TRUE;
}

// Load expects the letter at position 1 and a blank followed by "word" from position 2, so this
// layout and the order of the three values must change in both.
BOOL CWordFormatsPage::Save(CDppFile& file)
{
    for (int i = 0; i < PP_WORD_COUNT; ++i)
        file.Printf("<%c word=\"%s\", format=\"%s\", decim_forced=\"%d\"></%c>\n", Letters[i],
                    Dpp_EncodeText(Word[i]).GetString(), Dpp_EncodeText(Format[i]).GetString(), Decim_Forced[i],
                    Letters[i]);
    return TRUE;
}

// ---- the page

void CWordFormatsPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    // Two columns of letters: A to M on the left, N to Z on the right.
    const int half = (PP_WORD_COUNT + 1) / 2;
    // With 21 words half is 11, so row r holds indexes r and r + 11: A stands beside N, and M (10)
    // stands alone because 21 is past the end.
    for (int r = 0; r < half; ++r) {
        t.Row();
        for (int i = r; i < PP_WORD_COUNT; i += half) {
            if (i != r)
                t.Space(30);
            const char letter[2] = {Letters[i], 0};
            t.Static(0xFFFF, letter, 20).Edit(static_cast<UINT>(IDC_WORD0 + i), 70).Edit(static_cast<UINT>(IDC_FORMAT0 + i), 70)
                .Check(static_cast<UINT>(IDC_DECIM0 + i), "", BS_AUTOCHECKBOX | WS_TABSTOP)
                .Static(static_cast<UINT>(IDC_PREVIEW0 + i), "", 140);
        }
        t.Stretch();
    }
    t.Row().Static(0xFFFF, "Format des Nombres: +04,03 Avec: \n+ force la presence du signe,\n- Force l'absence du signe\n"
                           "-- Inverse le signe\n0 Force les zeros de t\xEAtes suivi du nbre de chiffre significatifs").Grow()
        .Static(0xFFFF, ", caract\xE8re decimal (N pour l'omettre)\n0 Force les zeros de queu suivi du nombre de chiffres "
                        "significatifs").Grow();
    t.Row().Static(0xFFFF, "Cocher la case permet de forcer la pr\xE9sence du caract\xE8re d\xE9" "cimal m\xEAme si la valeur "
                           "est enti\xE8re.").Grow();
}

void CWordFormatsPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    // The id bases lie 30 apart, which leaves room for the 21 indexes without overlap.
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        DDX_Text(pDX, IDC_WORD0 + i, Word[i]);
        DDX_Text(pDX, IDC_FORMAT0 + i, Format[i]);
        DDX_Check(pDX, IDC_DECIM0 + i, Decim_Forced[i]);
    }
}

void CWordFormatsPage::ShowPreviews()
{
    // Done before the window test, so Previews is current even without a window.
    RecomputePreviews();
    if (!HasWindow())
        return;
    for (int i = 0; i < PP_WORD_COUNT; ++i)
        SetDlgItemText(IDC_PREVIEW0 + i, Previews[i]);
}

void CWordFormatsPage::ShowSettings()
{
    CConfigPage::ShowSettings();
    ShowPreviews();
}

void CWordFormatsPage::OnOK()
{
    // Stored first, so that the check sees what was just typed.
    StoreControls();
    CheckFormats();
}

void CWordFormatsPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    auto changed = [this]() {
        // Filling a control can itself raise a change; storing then could read back controls that
        // do not yet show their settings.
        if (m_nShowing > 0)
            return;
        StoreControls();
        ShowPreviews();
    };
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        table.OnControl(EN_CHANGE, static_cast<UINT>(IDC_WORD0 + i), changed);
        table.OnControl(EN_CHANGE, static_cast<UINT>(IDC_FORMAT0 + i), changed);
        table.OnCommand(static_cast<UINT>(IDC_DECIM0 + i), changed);
    }
}
