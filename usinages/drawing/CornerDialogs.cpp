/*
 * Runs the chamfer and fillet dialogs, whose pictures are drawn by code instead of being loaded
 * from a file. Each constructor registers the pictures first and then loads them into its bitmaps.
 * While a dialog is open, the data exchange carries formulas and choices, but the trim switch
 * travels apart through ReadTrim and ShowTrim. OK closes a dialog only once its formulas evaluate.
 * The two accessors at the end hand out the same object each time, which is how values last from
 * one use to the next.
 */
#include "drawing/CornerDialogs.h"

#include "expressions/FormulaDDX.h"
#include "ui/DC.h"
#include "ui/Resources.h"

namespace {

// The literals are UTF-8 while the controls take code page 1252, so accented captions have to pass
// through here.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// The pictures: a corner of two legs, its chamfer or fillet, and the legs' cut-off parts
// dotted when the elements are trimmed.
void RegisterCornerPictures()
{
    // Both dialog constructors come here; the flag keeps the second one from registering the same
    // ids again.
    static bool done = false;
    if (done)
        return;
    done = true;
    auto chamfer = [](int kind) {
        // The kind is captured by value because the drawing function is handed to the registry and
        // may run after the loop variable is gone.
        return [kind](CDC& dc, int w, int h) {
            CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(6, h - 6);
            dc.LineTo(w - 6, h - 6);
            dc.MoveTo(6, h - 6);
            dc.LineTo(6, 6);
            // Equal cuts give a 45 degree line; kind 3 shortens the vertical one so that D1 and D2
            // look different. With h = 48 the line starts at y = 20 for a cut of 22 and at y = 28
            // for a cut of 14.
            const int a = 22, b = kind == 3 ? 14 : 22;
            CPen blue(PS_SOLID, 2, RGB(0, 0, 255));
            dc.SelectObject(&blue);
            dc.MoveTo(6, h - 6 - b);
            dc.LineTo(6 + a, h - 6);
            // The former pen goes back before the local pens are destroyed, since GDI must not
            // delete a pen that is still selected.
            dc.SelectObject(old);
            dc.SetBkMode(TRANSPARENT);
            dc.TextOut(8 + a, h - 20, kind == 0 ? "45" : kind == 1 ? "D2" : "D1");
            if (kind >= 2)
                dc.TextOut(10, 8, kind == 2 ? "D1" : "D2");
        };
    };
    // Relies on the four chamfer ids being consecutive and in the order of Mode: 409 for MODE_45
    // up to 412 for MODE_D1_D2.
    for (int k = 0; k < 4; ++k)
        RegisterBitmapResource(nullptr, IDB_CHAMFER_45 + k, 57, 48, chamfer(k));
    auto trimPicture = [](bool trimmed) {
        return [trimmed](CDC& dc, int w, int h) {
            CPen solid(PS_SOLID, 1, RGB(0, 0, 0));
            CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
            CPen* old = dc.SelectObject(&solid);
            dc.MoveTo(w - 6, h - 6);
            dc.LineTo(26, h - 6);
            dc.MoveTo(6, 6);
            dc.LineTo(6, h - 26);
            dc.Arc(6, h - 46, 46, h - 6, 26, h - 6, 6, h - 26);
            dc.SelectObject(trimmed ? &dotted : &solid);
            dc.MoveTo(26, h - 6);
            dc.LineTo(6, h - 6);
            dc.LineTo(6, h - 26);
            dc.SelectObject(old);
        };
    };
    RegisterBitmapResource(nullptr, IDB_TRIM_OFF, 57, 48, trimPicture(false));
    RegisterBitmapResource(nullptr, IDB_TRIM_ON, 57, 48, trimPicture(true));
}

// Serves both dialogs, which is possible because they give IDC_TRIM the same number, 1544. Picture
// and check state are set together so that they cannot disagree.
void ShowTrim(CWnd* dialog, int trim, CBitmap& on, CBitmap& off)
{
    if (auto* b = dynamic_cast<CButton*>(dialog->GetDlgItem(CChanfer_dialog::IDC_TRIM))) {
        b->SetBitmap(static_cast<HBITMAP>((trim ? on : off).GetSafeHandle()));
        b->SetCheck(trim ? BST_CHECKED : BST_UNCHECKED);
    }
}

int ReadTrim(CWnd* dialog)
{
    auto* b = dynamic_cast<CButton*>(dialog->GetDlgItem(CChanfer_dialog::IDC_TRIM));
    return b && b->GetCheck() == BST_CHECKED ? 1 : 0;
}

// The text of the control evaluates; otherwise the evaluation's feedback has beeped and put
// the focus on the control, whose text is selected.
bool Evaluates(CDialog* dialog, int id, CFormulaValue& value)
{
    WORD error = 0;
    Evaluate_Formula(value, &error, nullptr, dialog, id);
    if (error == 0)
        return true;
    if (CWnd* edit = dialog->GetDlgItem(id)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return false;
}

}  // namespace

// ---- chamfer ----

CChanfer_dialog::CChanfer_dialog() : CDialog(IDD)
{
    RegisterCornerPictures();
    // Stored in Mode order, so OnModeChanged can index the array with the mode itself.
    for (int k = 0; k < 4; ++k)
        LoadBitmapResource(IDB_CHAMFER_45 + k, pictures[k]);
    LoadBitmapResource(IDB_TRIM_ON, trimOn);
    LoadBitmapResource(IDB_TRIM_OFF, trimOff);
}

void CChanfer_dialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Définition de Chanfrein")).Font("MS Sans Serif", 8);
    t.Row().Static(IDC_CHAMFER_PICTURE, "", 57, SS_BITMAP).Combo(IDC_CHAMFER_MODE, CBS_DROPDOWNLIST | WS_TABSTOP, 110);
    t.Row().Static(0xFFFF, "D1", 30).Edit(IDC_CHAMFER_D1, 80);
    t.Row().Static(0xFFFF, "D2", 30).Edit(IDC_CHAMFER_D2, 80);
    t.Row().Check(IDC_TRIM, "", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP);
    t.Row().Stretch().DefButton(IDOK, "OK", 70).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CChanfer_dialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHAMFER_PICTURE, picture);
    DDX_Formula(pDX, IDC_CHAMFER_D1, D1);
    DDX_Formula(pDX, IDC_CHAMFER_D2, D2);
    DDX_CBIndex(pDX, IDC_CHAMFER_MODE, mode);
}

BOOL CChanfer_dialog::OnInitDialog()
{
    // The list is filled before the base call, which transfers mode to the combo: an index can be
    // selected only among entries that already exist.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CHAMFER_MODE)))
        for (const char* text : {"D1 à 45°", "D1 à x°", "D1 x D1", "D1 x D2"})
            combo->AddString(Cp(text));
    CDialog::OnInitDialog();
    ShowTrim(this, trim, trimOn, trimOff);
    OnModeChanged();
    // A pick completed with the middle button accepts the proposed values at once.
    if (GetAsyncKeyState(VK_MBUTTON) & 0x8000)
        PostMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Also called once at opening, so that picture and D2 match the mode kept from the last use. The
// final transfer shows a corrected mode in the combo.
void CChanfer_dialog::OnModeChanged()
{
    UpdateData(TRUE);
    // The combo gives -1 without a selection, and mode indexes a four-entry array just below.
    if (mode < 0 || mode > 3)
        mode = MODE_45;
    picture.SetBitmap(static_cast<HBITMAP>(pictures[mode].GetSafeHandle()));
    // D2 holds the angle in MODE_ANGLE and the second leg in MODE_D1_D2. The two other modes need
    // D1 alone, so the field is greyed but keeps its text.
    if (CWnd* d2 = GetDlgItem(IDC_CHAMFER_D2))
        d2->EnableWindow(mode == MODE_ANGLE || mode == MODE_D1_D2);
    UpdateData(FALSE);
}

void CChanfer_dialog::OnTrim()
{
    UpdateData(TRUE);
    trim = ReadTrim(this);
    ShowTrim(this, trim, trimOn, trimOff);
    UpdateData(FALSE);
}

void CChanfer_dialog::OnOK()
{
    UpdateData(TRUE);
    trim = ReadTrim(this);
    // The test stops at the first formula that fails, so the focus stays on D1 when both are
    // wrong.
    if (!Evaluates(this, IDC_CHAMFER_D1, D1) || !Evaluates(this, IDC_CHAMFER_D2, D2))
        return;
    EndDialog(IDOK);
}

void CChanfer_dialog::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(CBN_SELENDOK, IDC_CHAMFER_MODE, [this]() { OnModeChanged(); });
    table.OnControl(BN_CLICKED, IDC_TRIM, [this]() { OnTrim(); });
}

// ---- fillet ----

CFilletDialog::CFilletDialog() : CDialog(IDD)
{
    RegisterCornerPictures();
    // Proposed at the first opening only; afterwards the radius typed last is still in the object.
    radius.SetText("1");
    LoadBitmapResource(IDB_TRIM_ON, trimOn);
    LoadBitmapResource(IDB_TRIM_OFF, trimOff);
}

void CFilletDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Cp("Définition de Rayon de congé")).Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Rayon", 40).Edit(IDC_FILLET_RADIUS, 80);
    t.Row().Check(IDC_TRIM, "", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_BITMAP | WS_TABSTOP);
    t.Row().Radio(IDC_CONCAVE, "Concave", true).Radio(IDC_CONVEX, "Convexe", false).Radio(IDC_BOTH, "Les deux", false);
    t.Row().Stretch().DefButton(IDOK, "OK", 70).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CFilletDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_FILLET_RADIUS, radius);
    // Stores the position within the radio group, which must therefore start at IDC_CONCAVE and
    // keep the order of Corners: 0 concave, 1 convex, 2 both.
    DDX_Radio(pDX, IDC_CONCAVE, corners);
}

BOOL CFilletDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The choice of corners makes sense for a chain only. chain is read here and nowhere later, so
    // it has to be set before the dialog opens.
    for (UINT id : {IDC_CONCAVE, IDC_CONVEX, IDC_BOTH})
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(chain == 1);
    ShowTrim(this, trim, trimOn, trimOff);
    return TRUE;
}

void CFilletDialog::OnTrim()
{
    UpdateData(TRUE);
    trim = ReadTrim(this);
    ShowTrim(this, trim, trimOn, trimOff);
    UpdateData(FALSE);
}

void CFilletDialog::OnOK()
{
    UpdateData(TRUE);
    trim = ReadTrim(this);
    if (!Evaluates(this, IDC_FILLET_RADIUS, radius))
        return;
    EndDialog(IDOK);
}

void CFilletDialog::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_TRIM, [this]() { OnTrim(); });
}

CChanfer_dialog& ChamferDialog()
{
    // Built on the heap and not deleted, so no dialog destructor runs during the program's static
    // cleanup.
    static CChanfer_dialog* dialog = new CChanfer_dialog;
    return *dialog;
}

CFilletDialog& FilletDialog()
{
    static CFilletDialog* dialog = new CFilletDialog;
    return *dialog;
}
