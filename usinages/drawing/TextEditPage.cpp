/*
 * Keeps one scratch text, m_Edit, which the page owns for its whole life and shows through the
 * document's temporary element tree. ApplyParameters carries the controls into it and
 * ReloadControls carries it back to them, while a mouse drag moves it directly. An opened text of
 * the drawing stays in the pool as m_Existing, hidden, and is touched only when CommitEdited
 * records the change; a new text enters the pool as a duplicate. Each DeleteAll on the temporary
 * tree comes after TakeEditedOut, so that the page's own object is not in the tree when it is
 * emptied.
 */
#include "drawing/TextEditPage.h"

#include <algorithm>
#include <cmath>

#include "base/strtable.h"
#include "contours/pages/Transformations.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarterHosts.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Matrix44.h"
#include "operations/GeomPool.h"
#include "picking/ConstructionDone.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/ToolTip.h"

namespace {

// A height must be strictly above this for an edited text to be kept; a double click on a new text
// is the exception, see CommitEdited.
constexpr double kTextMinHeight = 0.0005;
constexpr double kTextPi = 3.14159265358979323846;
// The reach is inclusive: a text exactly 8 pixels from the cursor still counts as hit.
constexpr int kTextPickPixels = 8;
constexpr int kRoleEdited = 21, kRoleHovered = 20;

CString TextPageText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void TextCheckCommand(bool checked)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(30160, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The cast gives null both for a document without a pool and for a pool of another class, so
// callers test one pointer for both cases.
CGeom_pool* TextPool(CUsinagesDoc* doc)
{
    return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
}

CGrElemTree* TextTemp(CUsinagesDoc* doc) { return doc ? doc->GetElemTree() : nullptr; }

// Pixel distance of the element to the cursor, through the view's screen matrix.
double TextPixels(CGraphicElem* e, const CMatrix44& screen, int x, int y)
{
    const int pick[2] = {x, y};
    return e->PickDistance(pick, &screen, nullptr, kTextPickPixels);
}

double ArrowPixels(CText_type& t, const CMatrix44& screen, int x, int y)
{
    // With no arrow elements the answer stays 1e300, which fails the pixel test, so a text without
    // a built arrow is not taken as hit on its head.
    double best = 1e300;
    for (POSITION pos = t.GetArrowElems().GetHeadPosition(); pos;)
        best = std::min(best, TextPixels(t.GetArrowElems().GetNext(pos), screen, x, y));
    return best;
}

}  // namespace

CUviewPageEditText::CUviewPageEditText() : m_Edit(new CText_type())
{
    ResetEdited();
}

// The tree may still hold the pointer when the page goes, so the text is unlinked before it is
// deleted.
CUviewPageEditText::~CUviewPageEditText()
{
    TakeEditedOut();
    delete m_Edit;
}

// Decides what the mouse moves: with kind 9 a drag shifts the arrow point, otherwise the text's
// position. SetGrab and OnPointPicked measure from the same choice, so all three must agree.
bool CUviewPageEditText::HeadShown() const { return m_Edit->GetArrowPoint().GetKind() == 9; }

// Only unlinks the text; m_Edit stays valid and is put back later by ShowEdited. Harmless when the
// text is not in the tree.
void CUviewPageEditText::TakeEditedOut()
{
    if (CGrElemTree* temp = TextTemp(Doc()))
        if (POSITION at = temp->Find(m_Edit))
            temp->RemoveAt(at);
}

void CUviewPageEditText::ShowEdited()
{
    if (CGrElemTree* temp = TextTemp(Doc()))
        if (!temp->Find(m_Edit))
            temp->AddTail(m_Edit);
}

// Brings the scratch text back to an empty one of height 10 at the origin. The attributes are not
// reset here, since ApplyParameters copies the document's current ones in.
void CUviewPageEditText::ResetEdited()
{
    m_Edit->SetAngle(0);
    m_Edit->SetHeight(10.0);
    m_Edit->SetJustification(0);
    m_Edit->SetPosition(CVector(0, 0, 0));
    m_Edit->SetText("");
    m_Edit->SetStyle(0);
    m_Edit->GetArrowElems().DeleteAll();
    m_Edit->GetFrameElems().DeleteAll();
    m_Edit->InvalidateBox();
}

// The controls are created with a dummy 25 by 25 rectangle, and LayoutButtons gives them their
// places. WS_GROUP on the first radio button and on the first check box bounds the group, so that
// the three justification buttons exclude one another.
BOOL CUviewPageEditText::OnInitDialog()
{
    const RECT r{0, 0, 25, 25};
    m_Left.Create("G", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE, r, this,
                  IDC_LEFT);
    m_Centre.Create("C", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, r, this, IDC_CENTRE);
    m_Right.Create("D", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE, r, this, IDC_RIGHT);
    m_Underlined.Create(TextPageText("Souligné"), WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, r,
                        this, IDC_UNDERLINED);
    m_Arrow.Create(TextPageText("Flêché"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_ARROWED);
    m_Framed.Create(TextPageText("Encadré"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_FRAMED);
    m_TextBox.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN
                         | ES_AUTOVSCROLL,
                     r, this, IDC_TEXT);
    m_New.Create("Nouveau", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r, this, IDC_NEW);
    m_Destroy.Create(TextPageText("Détruire"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r, this,
                     IDC_DESTROY);
    m_Left.SetCheck(1);
    CUviewPageEdit::OnInitDialog();
    if (toolTip) {
        toolTip->AddTool(&m_Left, "Gauche");
        toolTip->AddTool(&m_Centre, "Centre");
        toolTip->AddTool(&m_Right, "Droite");
        toolTip->AddTool(&m_New, "Ajouter un nouveau texte");
        toolTip->AddTool(&m_Destroy, "Detruire le texte en cours d'edition");
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(nullptr);
    ReloadControls();
    m_TextBox.SetFocus();
    // Windows reads a zero answer as "the focus is already set"; a nonzero one would move it away
    // from the text box.
    return 0;
}

void CUviewPageEditText::FillGrid(CPropertyGrid* g, CGrElemTree*)
{
    const int sec = g->AddSection("Affichage");
    const CVector& o = m_Edit->GetPosition();
    itemOrigin = g->AddPoint3DItem(sec, "Origine", o.x, o.y, o.z);
    itemHeight = g->AddDoubleItem(sec, "Taille", m_Edit->GetHeight(), "", true, false, 1, 0, 100);
    // The grid shows degrees while the text holds radians: an angle of pi/2 appears as 90.
    // ReloadControls and ApplyParameters convert the same way.
    itemAngle = g->AddDoubleItem(sec, "Angle", m_Edit->GetAngle() * 180.0 / kTextPi, "", true, false, 1, -360, 360);
}

void CUviewPageEditText::LayoutButtons(UINT type, int cx, int cy)
{
    CUviewPageEdit::LayoutButtons(type, cx, cy);
    // A size message can come before the windows exist; the grid's rectangle, from which all the
    // rest is placed, would then mean nothing.
    if (!grid.m_hWnd || !m_TextBox.m_hWnd)
        return;
    CRect g;
    grid.GetWindowRect(&g);
    ScreenToClient(&g);
    // Everything hangs below the grid. With its bottom at 200 the button row is at 204, the check
    // boxes at 237, 256 and 275, and the text box starts at 305.
    const int row = g.bottom + 4;
    m_Left.MoveWindow(g.left, row, 25, 25);
    m_Centre.MoveWindow(g.left + 29, row, 25, 25);
    m_Right.MoveWindow(g.left + 58, row, 25, 25);
    const int buttonsLeft = cx - 10 - 50;
    m_New.MoveWindow(buttonsLeft, row, 50, 25);
    m_Destroy.MoveWindow(buttonsLeft, row + 25 + 8, 50, 25);
    const int checksTop = row + 25 + 8;
    // The floors here and for the text box keep the sizes positive when the panel is very narrow
    // or low.
    const int checksWidth = std::max(10, buttonsLeft - 2 - g.left);
    m_Underlined.MoveWindow(g.left, checksTop, checksWidth, 15);
    m_Arrow.MoveWindow(g.left, checksTop + 19, checksWidth, 15);
    m_Framed.MoveWindow(g.left, checksTop + 38, checksWidth, 15);
    const int editTop = checksTop + 38 + 15 + 15;
    m_TextBox.MoveWindow(g.left, editTop, std::max(10, cx - 10 - g.left), std::max(20, cy - 15 - editTop));
}

void CUviewPageEditText::RegisterHandlers(CHandlerTable& table)
{
    CUviewPageEdit::RegisterHandlers(table);
    // Shared by the style controls and the text box. It does nothing while ReloadControls is
    // writing them, and repaints only if the values were really applied, which is not the case in
    // manual mode.
    auto live = [this]() {
        if (!m_Reloading && ApplyParameters())
            RepaintView();
    };
    // Relies on the identifiers from IDC_LEFT to IDC_FRAMED being consecutive; a new control
    // numbered between them would become live too.
    for (UINT id = IDC_LEFT; id <= IDC_FRAMED; ++id)
        table.OnControl(BN_CLICKED, id, live);
    table.OnControl(EN_CHANGE, IDC_TEXT, live);
    table.OnControl(BN_CLICKED, IDC_NEW, [this]() { OnNew(); });
    table.OnControl(BN_CLICKED, IDC_DESTROY, [this]() { OnDestroyText(); });
}

// Rebuilds the edited text from the controls: out of the tree, values read, outlines recomputed,
// then shown again. Controls without a window are skipped and leave their value as it was. Answers
// false, with nothing changed, when automatic update is off and the call is not forced.
bool CUviewPageEditText::ApplyParameters(bool forced)
{
    if (!autoUpdate && !forced)
        return false;
    CUsinagesDoc* doc = Doc();
    if (grid.m_hWnd)
        grid.EnableWindow(FALSE);
    TakeEditedOut();
    if (CGrElemTree* temp = TextTemp(doc))
        temp->DeleteAll();
    if (m_TextBox.m_hWnd) {
        CString text;
        m_TextBox.GetWindowText(text);
        m_Edit->SetText(text);
    }
    if (m_Underlined.m_hWnd)
        m_Edit->SetStyle((m_Underlined.GetCheck() ? 1 : 0) + (m_Framed.GetCheck() ? 2 : 0) + (m_Arrow.GetCheck() ? 4 : 0));
    if (grid.m_hWnd) {
        double x, y, z, v;
        // A value that cannot be read or is not finite leaves the previous one in place.
        if (grid.GetPointValue(itemOrigin, x, y, z) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
            m_Edit->SetPosition(CVector(x, y, z));
        // Zero and negative heights pass here, so that the user can go through them while typing;
        // CommitEdited is what refuses them.
        if (grid.GetDoubleValue(itemHeight, v) && std::isfinite(v) && std::fabs(v) < 1e6)
            m_Edit->SetHeight(v);
        if (grid.GetDoubleValue(itemAngle, v) && std::isfinite(v) && std::fabs(v) < 1e6)
            m_Edit->SetAngle(v * kTextPi / 180.0);
    }
    if (doc) {
        const int role = kRoleEdited;
        // The edited text takes the document's current attributes at each update. The display role
        // is set afterwards, because this assignment would overwrite it.
        m_Edit->GetAttributes() = doc->m_CurrentAttributes;
        m_Edit->GetArrowPoint().GetAttributes() = doc->m_CurrentAttributes;
        m_Edit->GetAttributes().SetDisplayRole(role);
    }
    if (m_Left.m_hWnd) {
        // With neither left nor centre checked the text is right justified, 2.
        const int j = m_Left.GetCheck() ? 0 : m_Centre.GetCheck() ? 1 : 2;
        m_Edit->SetJustification(j);
        // The box follows the choice; all three alignment bits are cleared first so that the old
        // one does not combine with the new one.
        m_TextBox.ModifyStyle(ES_LEFT | ES_CENTER | ES_RIGHT, j == 0 ? ES_LEFT : j == 1 ? ES_CENTER : ES_RIGHT);
    }
    // The arrow and frame elements derive from the text, style and position, so they are dropped
    // and rebuilt once all of these are set.
    m_Edit->GetArrowElems().DeleteAll();
    m_Edit->GetFrameElems().DeleteAll();
    m_Edit->ComputeOutlines(nullptr, nullptr, nullptr);
    m_Edit->InvalidateBox();
    ShowEdited();
    if (grid.m_hWnd)
        grid.EnableWindow(TRUE);
    return true;
}

// The inverse of ApplyParameters. Whoever changes m_Edit directly must call it before the next
// ApplyParameters, which would otherwise write the old control values back into the text.
void CUviewPageEditText::ReloadControls()
{
    if (!m_TextBox.m_hWnd)
        return;
    // The controls' own notices would read them back half loaded.
    m_Reloading = true;
    if (grid.m_hWnd) {
        const CVector& o = m_Edit->GetPosition();
        grid.SetPointValue(itemOrigin, o.x, o.y, o.z);
        grid.SetDoubleValue(itemHeight, m_Edit->GetHeight());
        grid.SetDoubleValue(itemAngle, m_Edit->GetAngle() * 180.0 / kTextPi);
    }
    m_TextBox.SetWindowText(m_Edit->GetText());
    const int style = m_Edit->GetStyle();
    m_Arrow.SetCheck((style & 4) ? 1 : 0);
    m_Framed.SetCheck((style & 2) ? 1 : 0);
    m_Underlined.SetCheck((style & 1) ? 1 : 0);
    const int j = m_Edit->GetJustification();
    // Any justification other than 1 or 2 shows as left, so one button is always down.
    m_Left.SetCheck(j != 1 && j != 2);
    m_Centre.SetCheck(j == 1);
    m_Right.SetCheck(j == 2);
    m_Reloading = false;
}

// Writes the edited text to the drawing, in at most one undo step. For an opened text it shows the
// original again, then removes it, records the change, or does nothing when both are equal. For a
// new text it adds a duplicate. It leaves m_Existing set: the callers clear it afterwards. Without
// a pool nothing happens.
void CUviewPageEditText::CommitEdited(Commit how)
{
    CUsinagesDoc* doc = Doc();
    CGeom_pool* pool = TextPool(doc);
    if (!pool)
        return;
    const bool empty = m_Edit->GetText().IsEmpty();
    if (m_Existing) {
        m_Existing->GetAttributes().SetVisible(true);
        m_Existing->GetAttributes().SetDisplayRole(0);
        // Emptying an opened text, or giving it a height of 0.0005 or less, deletes it from the
        // drawing. The negated comparison also catches a height that is not a number.
        if (empty || !(m_Edit->GetHeight() > kTextMinHeight)) {
            pool->NewUndoStep();
            pool->RemoveElem(m_Existing);
            doc->SetModifiedFlag(TRUE);
        } else if (!m_Edit->IsEqual(*m_Existing)) {
            pool->NewUndoStep();
            m_Edit->GetAttributes().SetDisplayRole(0);
            // The edited text carries the document's current attributes, so the original's own are
            // put back on the copy; otherwise an edit of the wording would also change the text's
            // attributes.
            CText_type changed;
            changed.CopyFrom(*m_Edit);
            changed.GetAttributes() = m_Existing->GetAttributes();
            changed.GetAttributes().SetDisplayRole(0);
            changed.GetAttributes().SetVisible(true);
            pool->RecordChange(m_Existing, changed);
            m_Existing->GetAttributes().SetDisplayRole(0);
            m_Existing->GetAttributes().SetVisible(true);
            m_Existing->InvalidateBox();
            doc->SetModifiedFlag(TRUE);
        }
        return;
    }
    // A double click accepts any height above zero: 0.0003 is added that way, but not by "Nouveau"
    // or OK.
    const double least = how == COMMIT_DOUBLE_CLICK ? 0.0 : kTextMinHeight;
    CGrElemTree* temp = TextTemp(doc);
    // Something in the temporary tree means that a preview is displayed. OK and a double click add
    // a new text only then; "Nouveau" does not ask for it.
    const bool shown = temp && !temp->IsEmpty();
    if (empty || !(m_Edit->GetHeight() > least) || (how != COMMIT_NEW && !shown))
        return;
    pool->NewUndoStep();
    m_Edit->GetAttributes().SetDisplayRole(0);
    // The pool receives a duplicate, because the page goes on using m_Edit and deletes it itself.
    CText_type* copy = m_Edit->Duplicate();
    copy->GetAttributes() = m_Edit->GetAttributes();
    copy->GetAttributes().SetDisplayRole(0);
    if (how == COMMIT_DOUBLE_CLICK)
        copy->ShowArrowHead(false);
    pool->AddElem(copy);
    doc->SetModifiedFlag(TRUE);
}

// Commits, then starts an empty text. The controls are reloaded before ApplyParameters, which
// reads them: in the other order the text just committed would come back from the text box. The
// update is forced so that it works in manual mode too.
void CUviewPageEditText::OnNew()
{
    CommitEdited(COMMIT_NEW);
    m_Existing = nullptr;
    m_Hovered = nullptr;
    m_OverEdited = false;
    TakeEditedOut();
    ResetEdited();
    ReloadControls();
    ApplyParameters(true);
    RepaintView();
}

void CUviewPageEditText::OnDestroyText()
{
    CUsinagesDoc* doc = Doc();
    if (m_Existing) {
        if (CGeom_pool* pool = TextPool(doc)) {
            pool->NewUndoStep();
            m_Existing->GetAttributes().SetDisplayRole(0);
            m_Existing->GetAttributes().SetVisible(true);
            pool->RemoveElem(m_Existing);
            doc->SetModifiedFlag(TRUE);
        }
        // Cleared, along with the text below, so that the commit at the start of OnNew finds
        // neither an original to handle nor a text to add.
        m_Existing = nullptr;
    }
    m_Hovered = nullptr;
    m_Edit->SetText("");
    if (m_TextBox.m_hWnd)
        m_TextBox.SetWindowText("");
    OnNew();
}

// Hides the drawing's text and edits a copy in m_Edit, so that the drawing keeps its original
// until a commit. Whoever drops m_Existing must first make the original visible again, as
// CommitEdited and OnCancel do. The caller still has to call ApplyParameters to show the copy.
void CUviewPageEditText::OpenExisting(CText_type* text)
{
    m_Existing = text;
    text->GetAttributes().SetVisible(false);
    text->GetAttributes().SetDisplayRole(kRoleEdited);
    m_Edit->CopyFrom(*text);
    m_Grab = CVector(0, 0, 0);
    ReloadControls();
}

// Ends the current edit and opens the text under the cursor, or starts a new one when there is
// none. The question is asked only if a text is opened or hovered; a new text double-clicked away
// from the others is committed directly.
void CUviewPageEditText::OnViewLButtonDblClk(UINT, int, int)
{
    CUsinagesDoc* doc = Doc();
    CGrElemTree* temp = TextTemp(doc);
    if (m_Hovered || m_Existing) {
        // Yes is the default without a question: committing an empty new text or an unchanged
        // original adds nothing to the drawing.
        int answer = IDYES;
        if (!m_Edit->GetText().IsEmpty() && !(m_Existing && m_Existing->IsEqual(*m_Edit)))
            answer = AfxMessageBox(LoadStringOrRegister(548, "Valider la fonction en cours d'édition ?"),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        // Kept aside because m_Hovered is cleared below, before the text is opened.
        CText_type* next = m_Hovered;
        if (answer == IDYES) {
            CommitEdited(COMMIT_DOUBLE_CLICK);
        } else if (m_Existing) {
            m_Existing->GetAttributes().SetVisible(true);
            m_Existing->GetAttributes().SetDisplayRole(0);
        }
        // Emptied so that the commit inside OnNew does not add the same text a second time, or add
        // one the user has just refused.
        m_Edit->SetText("");
        TakeEditedOut();
        if (temp)
            temp->DeleteAll();
        m_Existing = nullptr;
        m_Hovered = nullptr;
        m_OverEdited = false;
        // The hovered text is a text of the drawing (not the one just committed or left).
        if (next && next != m_Existing) {
            CGeom_pool* pool = TextPool(doc);
            // Over the edited text m_Hovered is m_Existing itself, and the commit above may have
            // removed it from the drawing, for instance when it was emptied. It is therefore
            // looked up in the pool before it is used.
            if (pool && pool->geometry && pool->geometry->Find(next))
                OpenExisting(next);
            else
                next = nullptr;
        }
        if (!next) {
            OnNew();
            return;
        }
        ApplyParameters(true);
        RepaintView();
        return;
    }
    CommitEdited(COMMIT_DOUBLE_CLICK);
    m_Edit->SetText("");
    TakeEditedOut();
    if (temp)
        temp->DeleteAll();
    OnNew();
}

// Stores the cursor's offset from the point being dragged, so that the text does not jump to the
// cursor. With the base at (10, 5) and the cursor at (12, 6) the grab is (2, 1); moving to (20, 6)
// puts the base at (18, 5).
void CUviewPageEditText::SetGrab()
{
    const CVector& base = HeadShown() ? m_Edit->GetArrowPoint().GetPosition() : m_Edit->GetPosition();
    m_Grab = CVector(m_Cursor.x - base.x, m_Cursor.y - base.y, m_Cursor.z - base.z);
}

void CUviewPageEditText::OnViewLButtonDown(UINT, int x, int y)
{
    CMainFrame* frame = GetMainFrame();
    if (CGraphic* view = frame ? frame->GetGraphic() : nullptr)
        view->ScreenToModel(x, y, m_Cursor);
    SetGrab();
}

void CUviewPageEditText::OnViewMouseMove(UINT flags, int x, int y, double mx, double my, double mz)
{
    m_Cursor = CVector(mx, my, mz);
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    CGraphic* view = frame ? frame->GetGraphic() : nullptr;
    // While a tool is current, such as the point pick, the mouse belongs to it and the page
    // neither drags nor highlights.
    if (!doc || !view || doc->GetCurrentTool())
        return;
    // m_OverEdited dates from the last move without the button. This branch returns before the
    // hover test, so a fast drag does not lose the text when the cursor gets ahead of it.
    if ((flags & MK_LBUTTON) && m_OverEdited) {
        if (HeadShown()) {
            const double z = m_Edit->GetArrowPoint().GetPosition().z;
            m_Edit->SetArrowPoint(CVector(mx - m_Grab.x, my - m_Grab.y, z));
        } else {
            // A drag stays in the plane: z is kept from the text, as it is from the arrow point
            // above.
            const CVector p(mx - m_Grab.x, my - m_Grab.y, m_Edit->GetPosition().z);
            m_Edit->SetPosition(p);
            m_Edit->InvalidateBox();
            if (grid.m_hWnd)
                grid.SetPointValue(itemOrigin, p.x, p.y, p.z);
        }
        m_Edit->GetArrowElems().DeleteAll();
        m_Edit->GetFrameElems().DeleteAll();
        m_Edit->ComputeOutlines(nullptr, nullptr, nullptr);
        RepaintView();
        return;
    }
    // Which text is under the cursor: the edited one first, then the drawing's.
    CGrElemTree* temp = TextTemp(doc);
    if (temp) {
        TakeEditedOut();
        temp->DeleteAll();
        ShowEdited();
    }
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    m_Hovered = nullptr;
    m_OverEdited = false;
    const bool arrowStyle = (m_Edit->GetStyle() & 4) != 0;
    const bool nearHead = arrowStyle && ArrowPixels(*m_Edit, screen, x, y) <= kTextPickPixels;
    if (!m_Edit->GetText().IsEmpty() && (nearHead || TextPixels(m_Edit, screen, x, y) <= kTextPickPixels)) {
        m_OverEdited = true;
        // Null for a new text, so a double click on it takes the direct commit; over an opened
        // text it is the original, which can then be reopened.
        m_Hovered = m_Existing;
        if (arrowStyle)
            m_Edit->ShowArrowHead(nearHead);
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    } else if (arrowStyle) {
        m_Edit->ShowArrowHead(false);
    }
    CGeom_pool* pool = TextPool(doc);
    if (pool && pool->geometry)
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
            auto* t = dynamic_cast<CText_type*>(pool->geometry->GetNext(pos));
            // The hidden original is passed over, which keeps the display role OpenExisting gave
            // it.
            if (!t || t->GetType() != 14 || t == m_Existing)
                continue;
            const bool arrow = (t->GetStyle() & 4) != 0;
            // The first hit wins, but the loop runs on to the end so that the text highlighted by
            // an earlier move loses its role and its arrow head.
            if (!m_Hovered && !m_OverEdited) {
                const bool onHead = arrow && ArrowPixels(*t, screen, x, y) <= kTextPickPixels;
                if (onHead || TextPixels(t, screen, x, y) <= kTextPickPixels) {
                    m_Hovered = t;
                    t->ShowArrowHead(onHead);
                    t->GetAttributes().SetDisplayRole(onHead ? 0 : kRoleHovered);
                    continue;
                }
            }
            t->GetAttributes().SetDisplayRole(0);
            if (arrow)
                t->ShowArrowHead(false);
        }
    RepaintView();
}

LRESULT CUviewPageEditText::BeginPointPick(WPARAM item, LPARAM l)
{
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return 1;
    doc->DeleteCurrentTool();
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(&EditPagePointDone);
    const WORD prompts[5] = {10002, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(new CPickPoint(doc, 57087, 1, 1, nullptr, prompts));
    // The text follows the cursor while the position is picked.
    TakeEditedOut();
    DragList().DeleteAll();
    // A duplicate goes to the drag list, which is emptied on its own in OnPointPicked; m_Edit
    // stays the page's.
    DragList().AddTail(m_Edit->Duplicate());
    Set_Default_Point(m_Edit->GetPosition());
    if (CGrElemTree* temp = TextTemp(doc))
        temp->DeleteAll();
    (void)item;
    (void)l;
    return 1;
}

LRESULT CUviewPageEditText::OnPointPicked(WPARAM point, LPARAM l)
{
    CUviewPageEdit::OnPointPicked(point, l);
    DragList().DeleteAll();
    if (const auto* p = reinterpret_cast<const CVector*>(point)) {
        const CVector& base = HeadShown() ? m_Edit->GetArrowPoint().GetPosition() : m_Edit->GetPosition();
        m_Grab = CVector(p->x - base.x, p->y - base.y, p->z - base.z);
    }
    ApplyParameters();
    RepaintView();
    return 0;
}

void CUviewPageEditText::OnOK()
{
    // Comes first, because a new text is committed only while the preview is still in the tree.
    CommitEdited(COMMIT_OK);
    m_Edit->SetText("");
    TakeEditedOut();
    if (CGrElemTree* temp = TextTemp(Doc()))
        temp->DeleteAll();
    m_Existing = nullptr;
    TextCheckCommand(false);
    CUviewPageEdit::OnOK();
}

// Shows the opened original again and records nothing; the edits exist only in m_Edit and are
// dropped with it.
void CUviewPageEditText::OnCancel()
{
    if (m_Existing) {
        m_Existing->GetAttributes().SetVisible(true);
        m_Existing->GetAttributes().SetDisplayRole(0);
        m_Existing = nullptr;
    }
    TakeEditedOut();
    if (CGrElemTree* temp = TextTemp(Doc()))
        temp->DeleteAll();
    TextCheckCommand(false);
    CUviewPageEdit::OnCancel();
}

void TextEditPage_Install()
{
    // Ties the command to two functions: one makes the page, the other tells by its class whether
    // a given page is this one.
    EditPages_Register(
        30160, []() -> CUviewPageEdit* { return new CUviewPageEditText; },
        [](CUviewPageEdit* page) { return dynamic_cast<CUviewPageEditText*>(page) != nullptr; });
}
