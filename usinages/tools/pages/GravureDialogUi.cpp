// The text-engraving record's dialog (188): its controls, the effects and justification
// rules, the font choice, the live preview in the document's display tree and the reference
// point picked in the view.
#include "tools/Gravure_dialog.h"

#include <cstring>

#include "base/filesys.h"
#include "base/strtable.h"
#include "tools/pages/GravureDialogUi.h"
#include "document/AppPaths.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/FontPreviewCombo.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "operations/EngravingText.h"
#include "picking/PickPoint.h"
#include "ui/Resources.h"

namespace {

// Turns a UTF-8 literal into code page 1252 text for the dialog's controls. Captions with accents,
// such as "Barré", go through it; plain ASCII ones are passed directly, since both encodings write
// ASCII with the same bytes.
CString GravText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// The dialog that waits for a reference point. The completion routine is static and receives just
// a DWORD, so it finds its dialog here. OnPickReferencePoint sets it; the completion and OnDestroy
// clear it.
CGravure_dialog* g_picking = nullptr;

CUsinagesDoc* GravDoc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

CGraphic* GravView()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetGraphic() : nullptr;
}

void RedrawNow()
{
    if (CGraphic* v = GravView())
        v->RedrawNow();
}

// The index in this list carries meaning: 1 and 3 are italic, 2 and 3 are bold. OnInitDialog
// selects by it and OnFontChange decodes it. The style combo has no CBS_SORT, so the order written
// here is the order shown and must stay.
const char* const kStyles[4] = {"Standard", "Italique", "Gras", "Gras Italique"};
const char* const kSpacings[7] = {"100%", "150%", "200%", "50%", "0 mm", "1 mm", "10 mm"};

// The record's outlines as new elements with the document's current attributes and colour 255.
void BuildOutlines(CGravure_dialog* record, CUsinagesDoc* doc, CGrElemTree& first, CGrElemTree& all)
{
    // On return, first and all hold pointers to the same elements: all receives the three lists
    // one after the other, and first stays filled so that the caller can zoom to it. The caller
    // must therefore empty first with RemoveAll and not DeleteAll, or all would be left with
    // dangling pointers.
    CGrElemTree second, walls;
    Engraving_Build_Path(record, &first, &second, &walls, true);
    for (CGrElemTree* t : {&first, &second, &walls})
        for (POSITION pos = t->GetHeadPosition(); pos;) {
            CGraphicElem* e = t->GetNext(pos);
            if (doc)
                e->GetAttributes() = doc->m_CurrentAttributes;
            // Set after the attributes are copied, because that assignment would replace the
            // colour.
            e->GetAttributes().SetColor(255);
            all.AddTail(e);
        }
    second.RemoveAll();
    walls.RemoveAll();
}

}  // namespace

void CGravure_dialog::BuildTemplate(CDialogTemplate& t)
{
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    t.Caption("Gravures").Font("MS Sans Serif", 8);
    t.Row().Edit(IDC_TEXT, 420, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP)
        .Grow();
    t.Row().Combo(IDC_FONT, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 220)
        .Combo(IDC_STYLE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 120)
        .Button(IDC_ALIGN_LEFT, "<", push, 28).Button(IDC_ALIGN_CENTRE, "=", push, 28).Button(IDC_ALIGN_RIGHT, ">", push, 28);
    // UDS_AUTOBUDDY ties the spin to the control created just before it, so it must directly
    // follow the width edit. UDS_SETBUDDYINT then writes its position there as a whole number.
    t.Row().Static(0xFFFF, "Hauteur ", 70).Edit(IDC_HEIGHT, 60).Static(0xFFFF, "Largeur (%)", 70).Edit(IDC_WIDTH, 50)
        .Spin(IDC_WIDTH_SPIN, UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_AUTOBUDDY)
        .Static(0xFFFF, "Profondeur", 70).Edit(IDC_REF_D, 60);
    t.Row().Static(0xFFFF, "Dist Lettres", 70).Combo(IDC_CHAR_SPACING, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 80)
        .Static(0xFFFF, "Dist Lignes", 70).Combo(IDC_LINE_SPACING, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 80);
    t.Row();
    t.BeginGroup(0xFFFF, "Effets");
    t.Row().Check(IDC_STRIKEOUT, GravText("Barré"), check).Check(IDC_UNDERLINE, GravText("Souligné"), check)
        .Check(IDC_SUBSCRIPT, "Indice", check).Check(IDC_SUPERSCRIPT, "Exposant", check);
    t.Row().Check(IDC_ON_ARC, "Arrondi", check).Check(IDC_INSIDE_ARC, "Arrondi interieur", check)
        .Check(IDC_SLANTED, GravText("Incliné"), check).Check(IDC_MIRROR, "Miroir", check);
    t.Row().Edit(IDC_VALUE_LABEL, 60, ES_READONLY | ES_RIGHT).Edit(IDC_REF_A, 60)
        .Static(0xFFFF, GravText("Angle départ texte"), 110).Edit(IDC_START_ANGLE, 60);
    t.EndGroup();
    t.Row();
    t.BeginGroup(0xFFFF, GravText("Point de référence"));
    t.Row().Static(0xFFFF, "X", 14).Edit(IDC_REF_X, 70).Static(0xFFFF, "Y", 14).Edit(IDC_REF_Y, 70)
        .Static(0xFFFF, "Z", 14).Edit(IDC_REF_Z, 70).Button(IDC_PICK_REFERENCE, "...", push, 28);
    t.EndGroup();
    t.Row().Static(0xFFFF, "Nom de l'origine d'usinage", 150).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150)
        .Check(IDC_ZOOM_AUTO, "Zoom auto", check);
    // The machining definitions, as in the pocket dialog.
    AddDefinitionControls(t);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", push, 80);
}

void CGravure_dialog::DoDataExchange(CDataExchange* dx)
{
    CPocket_dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STYLE, m_StyleCombo);
    if (m_FontCombo)
        DDX_Control(dx, IDC_FONT, *m_FontCombo);
    DDX_Check(dx, IDC_ON_ARC, m_TextOnArc, false);
    DDX_Check(dx, IDC_SLANTED, m_Slanted, false);
    DDX_Formula(dx, IDC_START_ANGLE, m_StartAngle);
    DDX_Formula(dx, IDC_HEIGHT, m_Height);
    DDX_Formula(dx, IDC_WIDTH, m_Width);
    DDX_Text(dx, IDC_TEXT, m_Text);
    DDX_Check(dx, IDC_UNDERLINE, m_Underline, false);
    DDX_Check(dx, IDC_SUPERSCRIPT, m_Superscript, false);
    // One field with two meanings: the radius while an arc effect is on, the angle while the text
    // is slanted. OnTextOnArc and OnSlanted set the caption that tells which.
    DDX_Formula(dx, IDC_REF_A, m_Value);
    DDX_Check(dx, IDC_SUBSCRIPT, m_Subscript, false);
    DDX_Check(dx, IDC_STRIKEOUT, m_Strikeout, false);
    DDX_Text(dx, IDC_VALUE_LABEL, m_ValueLabel);
    DDX_Check(dx, IDC_INSIDE_ARC, m_TextInArc, false);
    DDX_Check(dx, IDC_MIRROR, m_Mirror, false);
    DDX_CBString(dx, IDC_CHAR_SPACING, m_CharSpacing);
    DDX_CBString(dx, IDC_LINE_SPACING, m_LineSpacing);
    DDX_Check(dx, IDC_ZOOM_AUTO, m_ZoomAuto, false);
}

void CGravure_dialog::RegisterHandlers(CHandlerTable& table)
{
    CPocket_dialog::RegisterHandlers(table);
    for (UINT id : {1180u, 1003u, 1000u, 1001u, 1002u, 1163u, 1165u, 1166u, 1020u})
        table.OnControl(EN_CHANGE, id, [this]() { UpdatePreview(); });
    // A selection and typed text need separate handlers. At CBN_SELCHANGE the edit part still
    // shows the old text, so the new one has to be fetched from the list; at CBN_EDITCHANGE it is
    // current, and the preview's own exchange reads it.
    table.OnControl(CBN_SELCHANGE, IDC_CHAR_SPACING, [this]() { OnCharSpacingSelected(); });
    table.OnControl(CBN_SELCHANGE, IDC_LINE_SPACING, [this]() { OnLineSpacingSelected(); });
    table.OnControl(CBN_EDITCHANGE, IDC_CHAR_SPACING, [this]() { UpdatePreview(); });
    table.OnControl(CBN_EDITCHANGE, IDC_LINE_SPACING, [this]() { UpdatePreview(); });
    table.OnControl(BN_CLICKED, IDC_ALIGN_LEFT, [this]() { OnAlignLeft(); });
    table.OnControl(BN_CLICKED, IDC_ALIGN_CENTRE, [this]() { OnAlignCenter(); });
    table.OnControl(BN_CLICKED, IDC_ALIGN_RIGHT, [this]() { OnAlignRight(); });
    table.OnControl(BN_CLICKED, IDC_ON_ARC, [this]() { OnTextOnArc(); });
    table.OnControl(BN_CLICKED, IDC_INSIDE_ARC, [this]() { OnTextInsideArc(); });
    table.OnControl(BN_CLICKED, IDC_SLANTED, [this]() { OnSlanted(); });
    table.OnControl(BN_CLICKED, IDC_SUPERSCRIPT, [this]() { OnSuperscript(); });
    table.OnControl(BN_CLICKED, IDC_SUBSCRIPT, [this]() { OnSubscript(); });
    table.OnControl(BN_CLICKED, IDC_MIRROR, [this]() { UpdatePreview(); });
    table.OnControl(BN_CLICKED, IDC_ZOOM_AUTO, [this]() { UpdatePreview(); });
    table.OnControl(CBN_SELCHANGE, IDC_FONT, [this]() { OnFontChange(); });
    table.OnControl(CBN_SELCHANGE, IDC_STYLE, [this]() { OnFontChange(); });
    table.OnControl(BN_CLICKED, IDC_UNDERLINE, [this]() { OnFontChange(); });
    table.OnControl(BN_CLICKED, IDC_STRIKEOUT, [this]() { OnFontChange(); });
    table.OnControl(BN_CLICKED, IDC_PICK_REFERENCE, [this]() { OnPickReferencePoint(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        OnDestroy();
        return Default();
    });
}

BOOL CGravure_dialog::OnInitDialog()
{
    // The font combo takes its control before the first exchange.
    if (!m_FontCombo)
        m_FontCombo = new CFontPreviewCombo;
    CPocket_dialog::OnInitDialog();
    UpdateData(TRUE);
    auto* fonts = static_cast<CFontPreviewCombo*>(m_FontCombo);
    fonts->style = CFontPreviewCombo::NameThenSample;
    fonts->FillFonts(GetProgramFolder() + "/FontSyst/*.fnc");
    for (const char* s : kStyles)
        m_StyleCombo.AddString(s);
    for (UINT id : {IDC_CHAR_SPACING, IDC_LINE_SPACING})
        if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(id)))
            for (const char* s : kSpacings)
                c->AddString(s);
    if (m_FontType != FONT_SYSTEM) {
        m_FontName.Empty();
    } else {
        m_StyleCombo.SetCurSel(0);
        m_StyleCombo.EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    if (m_LogFont.lfFaceName[0] == 0) {
        if (CFont* own = GetFont()) {
            LOGFONT lf{};
            own->GetLogFont(&lf);
            m_LogFont = lf;
        }
    }
    LOGFONT box = m_LogFont;
    box.lfHeight = 20;
    m_TextFont.DeleteObject();
    m_TextFont.CreateFontIndirect(&box);
    if (CWnd* text = GetDlgItem(IDC_TEXT))
        text->SetFont(&m_TextFont);
    if (m_FontType != FONT_SYSTEM)
        m_FontName = m_LogFont.lfFaceName;
    // FindString searches the whole list when it starts from -1, and accepts an entry that begins
    // with the name. When nothing matches it returns a negative value, and the first font is
    // selected.
    int at = m_FontCombo->FindString(-1, m_FontName);
    m_FontCombo->SetCurSel(at >= 0 ? at : 0);
    // Weight 0 means "don't care" in a LOGFONT and counts as normal, like 400. A weight of 700
    // with italic set gives index 3, and 700 without it gives 2.
    const bool bold = m_LogFont.lfWeight != 400 && m_LogFont.lfWeight != 0;
    m_StyleCombo.SetCurSel(bold ? (m_LogFont.lfItalic ? 3 : 2) : (m_LogFont.lfItalic ? 1 : 0));
    UpdateData(FALSE);
    m_WidthSpin.SetRange(1, 100);
    switch (m_Justification) {
    case JUSTIFY_CENTRE: OnAlignCenter(); break;
    case JUSTIFY_RIGHT: OnAlignRight(); break;
    default: OnAlignLeft(); break;
    }
    OnTextOnArc();
    OnFontChange();
    UpdatePreview();
    return TRUE;
}

// Rebuilds the engraving in the document's display tree from what the controls hold now. It does
// nothing while the dialog is hidden, so a call during a reference pick does not put a second copy
// beside the dragged one.
void CGravure_dialog::UpdatePreview()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    UpdateData(TRUE);
    CUsinagesDoc* doc = GravDoc();
    if (!doc)
        return;
    CGrElemTree* display = doc->GetElemTree();
    // Remembered before clearing: if the text has just been emptied, the view still needs one
    // repaint to remove the old outlines. With nothing before and nothing now, the redraw is
    // skipped.
    const bool had = display && !display->IsEmpty();
    if (display)
        display->DeleteAll();
    CGrElemTree first, all;
    BuildOutlines(this, doc, first, all);
    if (display)
        display->AddTailList(&all);
    // The display tree now holds these elements and deletes them at the next update, so the local
    // list must let go of them without deleting.
    all.RemoveAll();
    if (!first.IsEmpty() || had) {
        CGraphic* view = GravView();
        if (m_ZoomAuto && !first.IsEmpty() && view)
            view->ZoomToElements(&first);
        else
            RedrawNow();
    }
    first.RemoveAll();
}

// The display tree belongs to the document and outlives the dialog, so the preview must be taken
// out here. Clearing g_picking keeps a pick that completes later from reaching a dialog that is
// gone.
void CGravure_dialog::OnDestroy()
{
    if (CUsinagesDoc* doc = GravDoc())
        if (doc->GetElemTree())
            doc->GetElemTree()->DeleteAll();
    RedrawNow();
    if (g_picking == this)
        g_picking = nullptr;
}

void CGravure_dialog::OnTextOnArc()
{
    UpdateData(TRUE);
    // Arc and slant exclude each other, and so do the two arcs: with both ticked, m_TextOnArc
    // wins. Either arc opens the radius and the start angle.
    if (m_TextOnArc || m_TextInArc) {
        m_Slanted = 0;
        if (m_TextOnArc)
            m_TextInArc = 0;
        m_ValueLabel = "Rayon";
        GetDlgItem(IDC_REF_A)->EnableWindow(TRUE);
        GetDlgItem(IDC_START_ANGLE)->EnableWindow(TRUE);
    } else if (!m_Slanted) {
        m_ValueLabel.Empty();
        GetDlgItem(IDC_REF_A)->EnableWindow(FALSE);
        GetDlgItem(IDC_START_ANGLE)->EnableWindow(FALSE);
    } else {
        m_ValueLabel = "Angle";
        GetDlgItem(IDC_REF_A)->EnableWindow(TRUE);
        GetDlgItem(IDC_START_ANGLE)->EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnTextInsideArc()
{
    UpdateData(TRUE);
    if (m_TextInArc)
        m_TextOnArc = 0;
    // Written back before the call, because OnTextOnArc reads the controls again. If both boxes
    // were still ticked there, it would keep the other arc and undo this click.
    UpdateData(FALSE);
    OnTextOnArc();
    UpdatePreview();
}

void CGravure_dialog::OnSlanted()
{
    UpdateData(TRUE);
    if (m_Slanted) {
        m_TextOnArc = m_TextInArc = 0;
        m_ValueLabel = "Angle";
        GetDlgItem(IDC_REF_A)->EnableWindow(TRUE);
        GetDlgItem(IDC_START_ANGLE)->EnableWindow(FALSE);
    } else if (!m_TextOnArc && !m_TextInArc) {
        m_ValueLabel.Empty();
        GetDlgItem(IDC_REF_A)->EnableWindow(FALSE);
        GetDlgItem(IDC_START_ANGLE)->EnableWindow(FALSE);
    }
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnSuperscript()
{
    UpdateData(TRUE);
    if (m_Superscript)
        m_Subscript = 0;
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnSubscript()
{
    UpdateData(TRUE);
    if (m_Subscript)
        m_Superscript = 0;
    UpdateData(FALSE);
    UpdatePreview();
}

namespace {
void PushAlign(CWnd* dlg, UINT down)
{
    // These are ordinary push buttons that spring back, so the pressed look is set by hand.
    // SetState changes the drawing without sending a click, so no handler runs again.
    for (UINT id : {190u, 192u, 191u})
        if (auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id)))
            b->SetState(id == down ? TRUE : FALSE);
}
}  // namespace

void CGravure_dialog::OnAlignLeft()
{
    UpdateData(TRUE);
    m_Justification = JUSTIFY_LEFT;
    PushAlign(this, IDC_ALIGN_LEFT);
    if (CWnd* text = GetDlgItem(IDC_TEXT))
        text->ModifyStyle(ES_RIGHT, 0);
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnAlignCenter()
{
    m_Justification = JUSTIFY_CENTRE;
    PushAlign(this, IDC_ALIGN_CENTRE);
    UpdatePreview();
}

void CGravure_dialog::OnAlignRight()
{
    UpdateData(TRUE);
    m_Justification = JUSTIFY_RIGHT;
    PushAlign(this, IDC_ALIGN_RIGHT);
    if (CWnd* text = GetDlgItem(IDC_TEXT))
        text->ModifyStyle(0, ES_RIGHT);
    UpdateData(FALSE);
    UpdatePreview();
}

// Derives the font from the combos and check boxes in two versions: one of height 20 for the text
// box, and the same font with height 720, kept in m_LogFont for the record.
void CGravure_dialog::OnFontChange()
{
    UpdateData(TRUE);
    const int sel = m_FontCombo ? m_FontCombo->GetCurSel() : -1;
    if (sel >= 0)
        m_FontCombo->GetLBText(sel, m_FontName);
    LOGFONT lf{};
    lf.lfHeight = 20;
    lf.lfUnderline = static_cast<BYTE>(m_Underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(m_Strikeout ? 1 : 0);
    lf.lfCharSet = 1;
    lf.lfQuality = 4;
    std::strncpy(lf.lfFaceName, m_FontName.GetString(), LF_FACESIZE - 1);
    // Non-zero item data marks a Windows font, zero one of the FONT_SYSTEM kind. With no selection
    // the result is false, so the second branch applies.
    const bool windowsFont = sel >= 0 && m_FontCombo->GetItemData(sel) != 0;
    if (windowsFont) {
        m_StyleCombo.EnableWindow(TRUE);
        m_Context = 1;
        m_FontType = FONT_WINDOWS;
    } else {
        m_StyleCombo.SetCurSel(0);
        m_StyleCombo.EnableWindow(FALSE);
        std::strncpy(lf.lfFaceName, "system", LF_FACESIZE - 1);
        m_Context = 2;
        m_FontType = FONT_SYSTEM;
    }
    const int style = m_StyleCombo.GetCurSel();
    // Index 3 gives 700 and italic, index 1 gives 400 and italic. No selection (-1) falls to 400
    // upright.
    lf.lfWeight = style == 2 || style == 3 ? 700 : 400;
    lf.lfItalic = static_cast<BYTE>(style == 1 || style == 3 ? 1 : 0);
    m_LogFont = lf;
    m_LogFont.lfHeight = 720;
    UpdateData(FALSE);
    m_TextFont.DeleteObject();
    m_TextFont.CreateFontIndirect(&lf);
    if (CWnd* text = GetDlgItem(IDC_TEXT))
        text->SetFont(&m_TextFont);
}

// Stores the list entry, writes it into the combo, then previews. Without the write, the preview's
// UpdateData(TRUE) would read the old text of the edit part back over the new value.
void CGravure_dialog::OnCharSpacingSelected()
{
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CHAR_SPACING)); c && c->GetCurSel() >= 0)
        c->GetLBText(c->GetCurSel(), m_CharSpacing);
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnLineSpacingSelected()
{
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LINE_SPACING)); c && c->GetCurSel() >= 0)
        c->GetLBText(c->GetCurSel(), m_LineSpacing);
    UpdateData(FALSE);
    UpdatePreview();
}

void CGravure_dialog::OnOK()
{
    UpdateData(TRUE);
    m_LogFont.lfStrikeOut = static_cast<BYTE>(m_Strikeout ? 1 : 0);
    m_LogFont.lfUnderline = static_cast<BYTE>(m_Underline ? 1 : 0);
    m_FontType = FONT_WINDOWS;
    const int sel = m_FontCombo ? m_FontCombo->GetCurSel() : -1;
    if (sel >= 0 && m_FontCombo->GetItemData(sel) == 0) {
        m_FontType = FONT_SYSTEM;
        m_Context = 2;
    }
    UpdateData(FALSE);
    CPocket_dialog::OnOK();
}

// Starts a point pick in the view while this dialog is hidden, with the engraving attached to the
// cursor. It returns at once; OnReferencePointPicked reads the point and brings the dialog back.
void CGravure_dialog::OnPickReferencePoint()
{
    CUsinagesDoc* doc = GravDoc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    doc->DeleteCurrentTool();
    GetWindowRect(&m_PickPlacement);
    ShowWindow(SW_HIDE);
    frame->RedrawView();
    const WORD prompts[5] = {10002, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* pick = new CPickPoint(doc, 0xFFFF, 1, 1, nullptr, prompts);
    doc->SetCurrentTool(pick);
    UpdateData(TRUE);
    if (doc->GetElemTree())
        doc->GetElemTree()->DeleteAll();
    // The engraving moved to the origin follows the cursor.
    CGrElemTree first, all;
    BuildOutlines(this, doc, first, all);
    first.RemoveAll();
    CMatrix44 back;
    // Shifts the outlines so that the reference point falls on the origin. With a reference of
    // (10, 20, 0), an outline point at (12, 25, 0) becomes (2, 5, 0), which is its offset from the
    // cursor.
    back.SetTranslation(-m_RefX.GetValue(), -m_RefY.GetValue(), -m_RefZ.GetValue());
    DragList().DeleteAll();
    for (POSITION pos = all.GetHeadPosition(); pos;) {
        CGraphicElem* e = all.GetNext(pos);
        e->Transform(back);
        DragList().AddTail(e);
    }
    all.RemoveAll();
    PointPickShared().redrawMode = true;
    g_picking = this;
    // A modal dialog disables the main frame, so it has to be enabled here or the view would take
    // no clicks.
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&CGravure_dialog::OnReferencePointPicked);
}

// Runs when the pick ends, with or without a point. Without one the reference stays as it was, and
// the drag list, the tool and the callback are still cleared.
bool CGravure_dialog::OnReferencePointPicked(DWORD)
{
    CGravure_dialog* d = g_picking;
    CUsinagesDoc* doc = GravDoc();
    CMainFrame* frame = GetMainFrame();
    if (d && d->m_hWnd) {
        d->MoveWindow(&d->m_PickPlacement);
        d->ShowWindow(SW_RESTORE);
        d->ShowWindow(SW_SHOW);
    }
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (d && pick && !pick->GetPicked().IsEmpty()) {
        ElPick* r = pick->GetPicked().GetTail();
        CVector p;
        // The point is stored in the referential it was picked in, so it is converted to the
        // document's current one. This must happen before DeleteCurrentTool, which takes the pick
        // away.
        Ref2Ref_Point(r->GetPickPoint().GetPosition(), r->GetPickPoint().GetAttributes().GetReferential(),
                      doc->GetCurrentRef(), &p);
        d->SetReferencePoint(p.x, p.y, p.z);
    }
    DragList().DeleteAll();
    PointPickShared().redrawMode = false;
    if (doc)
        doc->DeleteCurrentTool();
    if (frame)
        frame->SetCommandCallback(nullptr);
    if (d && d->m_hWnd) {
        d->EnableWindow(TRUE);
        d->UpdatePreview();
    }
    g_picking = nullptr;
    return true;
}

void CGravure_dialog::SetReferencePoint(double x, double y, double z)
{
    // Reads the controls first, so that the write at the end does not lose what was typed in the
    // other fields.
    UpdateData(TRUE);
    m_RefX.SetValue(x);
    m_RefY.SetValue(y);
    m_RefZ.SetValue(z);
    for (CFormulaValue* v : {&m_RefX, &m_RefY, &m_RefZ})
        v->RoundTo(4);
    UpdateData(FALSE);
}

void Gravure_InstallRoutines()
{
    FrameCommands_RegisterRoutine(&CGravure_dialog::OnReferencePointPicked, CoordFieldSet::Point,
                                  RoutineKind::EngravingPosition);
}
