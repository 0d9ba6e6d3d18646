/*
 * Keeps one saved view and moves it between the name dialog and the text of the machining
 * document. Serialize writes the block as "key = value" lines; ReadBlock takes them back in
 * whatever order they come, after the caller has consumed the opening line. The labels written by
 * Serialize and the prefixes tested in ReadBlock must stay the same, or saved views no longer
 * load.
 */
#include "document/SaveView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "ui/Controls.h"

namespace {

bool BeginsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Writes row r from elements 4r to 4r + 3, the layout ReadRow fills. Six decimals are kept, so
// smaller differences are lost in the file.
void WriteMatrix(CArchive& ar, const char* label, const CMatrix44& m)
{
    CString line;
    for (int r = 0; r < 4; ++r) {
        line.Format(" %s %d = %lf %lf %lf %lf\n", label, r, m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2],
                    m.m[4 * r + 3]);
        ar.WriteString(line);
    }
}

// "ROTATION MATRIX 2" with the value "a b c d": row 2 of the matrix; a row outside 0-3 or
// fewer than four numbers change nothing.
void ReadRow(const CString& line, size_t labelLength, const CString& value, CMatrix44& m)
{
    const char* p = line.GetString() + labelLength;
    while (*p == ' ')
        ++p;
    // The second test refuses numbers of several digits: "12" would otherwise pass as row 1.
    if (*p < '0' || *p > '3' || (p[1] >= '0' && p[1] <= '9'))
        return;
    const int row = *p - '0';
    // Parsed into a local array first, so a short line cannot leave a row half changed.
    double v[4];
    if (std::sscanf(value.GetString(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4)
        return;
    for (int c = 0; c < 4; ++c)
        m.m[4 * row + c] = v[c];
}

}  // namespace

CSaveView::CSaveView(CWnd* parent) : CDialog(IDD, parent)
{
    rotation.SetIdentity();
    translation.SetIdentity();
}

void CSaveView::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Sauver Vue").Font("MS Sans Serif", 8).MinSize(240, 0);
    t.Row().Static(0xFFFF, "Nom de la vue :").Edit(IDC_VIEW_NAME).Grow();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CSaveView::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VIEW_NAME, name);
    // LimitText only restrains typing; this cut also shortens a name that came from elsewhere,
    // such as a file, where ReadBlock sets no limit.
    if (name.GetLength() > kMaxName)
        name = name.Left(kMaxName);
}

BOOL CSaveView::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_VIEW_NAME))) {
        edit->LimitText(kMaxName);
        GotoDlgCtrl(edit);
        return FALSE;   // the focus was set
    }
    return TRUE;
}

void CSaveView::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("SAVED VIEW BEGIN\n");
        line.Format(" VIEW NAME = %s\n", name.GetString());
        ar.WriteString(line);
        line.Format(" SCALE = %f\n", scale);
        ar.WriteString(line);
        WriteMatrix(ar, "ROTATION MATRIX", rotation);
        WriteMatrix(ar, "TRANSLATION MATRIX", translation);
        ar.WriteString("SAVED VIEW END\n");
        return;
    }
    CString back;
    bool gave = false;
    // A line handed back is dropped here; a caller that must go on parsing from it has to use
    // ReadBlock itself.
    ReadBlock(ar, &back, &gave);
}

bool CSaveView::ReadBlock(CArchive& ar, CString* giveBack, bool* gaveBack)
{
    *gaveBack = false;
    CString raw, line, value;
    // Keys absent from the block leave their fields as they were, so start from a fresh object to
    // get the defaults.
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0 || line.IsEmpty())
            continue;
        if (BeginsWith(line, "VIEW NAME"))
            name = value;
        else if (BeginsWith(line, "SCALE"))
            scale = std::atof(value.GetString());
        else if (BeginsWith(line, "ROTATION MATRIX"))
            ReadRow(line, std::strlen("ROTATION MATRIX"), value, rotation);
        else if (BeginsWith(line, "TRANSLATION MATRIX"))
            ReadRow(line, std::strlen("TRANSLATION MATRIX"), value, translation);
        else if (BeginsWith(line, "SAVED VIEW END"))
            return true;
        else {
            *giveBack = raw;
            *gaveBack = true;
            return false;
        }
    }
    return false;
}
