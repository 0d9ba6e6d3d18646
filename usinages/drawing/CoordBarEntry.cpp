/*
 * Adapts the coordinate bar to the interface the point pick works through. Some methods read or
 * write the bar's fields, lock flags and free bits; the others forward to the drawing command.
 * That command is asked of the bar at each call and not kept, so a change of command between two
 * calls is followed at once. Without a command the forwards do nothing or answer false. The bar
 * pointer itself is used without a test, so the bar has to outlive this object.
 */
#include "drawing/CoordBarEntry.h"

#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "expressions/FormulaValue.h"
#include "frame/MainFrame.h"

namespace {

// X and the parameter share one bit because they share one edit. The bits are disjoint roles in
// freeBits, so RestoreField can change one field's state and leave the others.
BYTE FreeBitOf(CPointEntry::Field field)
{
    switch (field) {
    case CPointEntry::FIELD_X: case CPointEntry::FIELD_PARAM: return COORD_FREE_X;
    case CPointEntry::FIELD_Y: return COORD_FREE_Y;
    case CPointEntry::FIELD_Z: return COORD_FREE_Z;
    case CPointEntry::FIELD_LENGTH: return COORD_FREE_L;
    case CPointEntry::FIELD_ANGLE: return COORD_FREE_A;
    }
    return 0;
}

}  // namespace

CDrawCmd* CCoordBarEntry::Command() const { return m_Bar->GetCurrentCommand(); }

// Has to cover the same fields as Value and FreeBitOf: the callers use the result without a null
// test, so a new field needs a case in all three switches.
CCoordEdit* CCoordBarEntry::Edit(Field field) const
{
    switch (field) {
    case FIELD_X: case FIELD_PARAM: return &m_Bar->fieldX;
    case FIELD_Y: return &m_Bar->fieldY;
    case FIELD_Z: return &m_Bar->fieldZ;
    case FIELD_LENGTH: return &m_Bar->fieldL;
    case FIELD_ANGLE: return &m_Bar->fieldA;
    }
    return nullptr;
}

CFormulaValue* CCoordBarEntry::Value(Field field) const
{
    switch (field) {
    case FIELD_X: case FIELD_PARAM: return &m_Bar->x;
    case FIELD_Y: return &m_Bar->y;
    case FIELD_Z: return &m_Bar->z;
    case FIELD_LENGTH: return &m_Bar->length;
    case FIELD_ANGLE: return &m_Bar->angle;
    }
    return nullptr;
}

bool CCoordBarEntry::IsShown() { return m_Bar->m_hWnd && m_Bar->IsWindowVisible(); }

void CCoordBarEntry::Hide()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->m_hWnd && m_Bar->m_hWnd)
        frame->ShowControlBar(m_Bar, FALSE, FALSE);
}

int CCoordBarEntry::GetCoordType() { return m_Bar->coordType; }
BYTE CCoordBarEntry::GetFreeBits() { return m_Bar->freeBits; }
bool CCoordBarEntry::IsComplete() { return m_Bar->complete != FALSE; }

void CCoordBarEntry::ReadFields()
{
    // Before the bar has a window there is nothing to transfer, and the values stay as they are.
    if (m_Bar->m_hWnd)
        m_Bar->UpdateData(TRUE);
}

void CCoordBarEntry::UpdateFieldStates() { m_Bar->UpdateFieldStates(); }

double CCoordBarEntry::GetFieldValue(Field field) { return Value(field)->GetValue(); }

// Takes the text from the edit when it exists, since the user may have typed something that has
// not reached the value yet; the number comes from the value in both cases.
CPointEntry::SavedField CCoordBarEntry::SaveField(Field field)
{
    SavedField saved;
    CCoordEdit* edit = Edit(field);
    if (edit->m_hWnd)
        edit->GetWindowText(saved.text);
    else
        saved.text = Value(field)->GetText();
    saved.value = Value(field)->GetValue();
    saved.locked = edit->typed;
    return saved;
}

// Puts text, number and lock back as one set, without evaluating the text again. The free bit is
// the inverse of the lock: a locked Y clears COORD_FREE_Y, an unlocked Y sets it.
void CCoordBarEntry::RestoreField(Field field, const SavedField& saved)
{
    CCoordEdit* edit = Edit(field);
    CFormulaValue* value = Value(field);
    value->text = saved.text;
    value->value = saved.value;
    if (edit->m_hWnd)
        edit->SetWindowText(saved.text);
    // Set after the text, so that the saved lock wins over whatever the text change may do to it.
    edit->typed = saved.locked;
    if (saved.locked)
        m_Bar->freeBits = static_cast<BYTE>(m_Bar->freeBits & ~FreeBitOf(field));
    else
        m_Bar->freeBits = static_cast<BYTE>(m_Bar->freeBits | FreeBitOf(field));
}

CVector CCoordBarEntry::GetReferencePoint() { return CoordReferencePoint(); }
double CCoordBarEntry::GetReferenceAngle() { return CoordReferenceAngle(); }

// Entry 1 of the list is the length; no selection (-1) or a list without a window counts as not in
// length mode.
bool CCoordBarEntry::IsLengthMode() { return m_Bar->lengthMode.m_hWnd && m_Bar->lengthMode.GetCurSel() == 1; }

void CCoordBarEntry::ApplyTypedValues(const CVector& point, const CVector& raw, ElPick* proposal, double length,
                                      double endAngle, const double* shown)
{
    m_Bar->ShowPointValues(point, raw, proposal, length, endAngle, shown);
}

bool CCoordBarEntry::HasFieldSet() { return Command() != nullptr; }

void CCoordBarEntry::Reset(BYTE argument)
{
    if (CDrawCmd* cmd = Command())
        cmd->Begin(argument);
}

bool CCoordBarEntry::UpdateLocks()
{
    CDrawCmd* cmd = Command();
    return cmd && cmd->UpdateLocks();
}

bool CCoordBarEntry::PointRule(CVector* out, const CVector& in, ElPick* proposal)
{
    *out = in;
    CDrawCmd* cmd = Command();
    return cmd && cmd->ApplyTypedValues(out, in, proposal);
}

// Without a command the answer is false and out is left untouched, whereas PointRule has already
// copied its input to out by then.
bool CCoordBarEntry::Construct(ElPick* previous, ElPick* proposal, const CVector& raw, CVector* out, double scale,
                               BYTE characteristic, const CGrElemTree* remembered, CGrElemTree* preview,
                               CUsinagesDoc* doc, int mode)
{
    CDrawCmd* cmd = Command();
    if (!cmd)
        return false;
    // The aids clear the guide flags as they fire: a copy of the free bits for this move.
    BYTE guideFlags = m_Bar->freeBits;
    return cmd->ComputeCandidates(previous, proposal, raw, out, scale, characteristic,
                                  const_cast<CGrElemTree*>(remembered), preview, &guideFlags, doc, mode);
}

void CCoordBarEntry::ShowValues(const CVector& point, const CVector& raw, ElPick* proposal, double length,
                                double endAngle, const double* shown)
{
    if (CDrawCmd* cmd = Command())
        cmd->ShowPointValues(point, raw, proposal, length, endAngle, shown);
}

bool CCoordBarEntry::IsPlanar()
{
    CDrawCmd* cmd = Command();
    return cmd && cmd->IsPlanar();
}
