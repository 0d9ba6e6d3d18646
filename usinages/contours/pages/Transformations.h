// The geometry transformation dialogs' base: a step matrix (and a second one for the
// pattern), a number of copies and of rows that the command applies to the picked items; the
// picks in the view that a dialog starts (it hides meanwhile and comes back), and the state
// the point pick reads for the translation's moving preview.
//
// Results (row vectors, p' = p * M): copies 0 moves the picked items once by the step;
// copies n >= 1 keeps them and makes n copies, copy i moved by step^i; rows r >= 2 adds rows
// j = 1 .. r - 1 of n + 1 copies each, copy i of row j moved by second^j * step^i.
#pragma once

#include <functional>
#include <vector>

#include "expressions/FormulaValue.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"
#include "picking/Pick.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

class COneUsinage;
class ElPick;

// What the running pick is for.
enum : BYTE {
    TRANSFORM_PICK_START = 0,
    TRANSFORM_PICK_END = 1,
    TRANSFORM_PICK_SCALE_CENTRE = 20,
    TRANSFORM_PICK_LINE = 40,
    TRANSFORM_PICK_LINE2 = 50,
    TRANSFORM_PICK_ROTATION_CENTRE = 60,
    TRANSFORM_PICK_MOVE_ORIGIN = 70,
    TRANSFORM_PICK_ORIGIN_NAME = 80,
};

class CTransformations : public CDialog {
public:
    enum { IDC_COPY_TOGGLE = 1376 };
    CTransformations(UINT templateId, CWnd* parent);
    ~CTransformations() override;

    virtual int GetCopies() { return m_Copies; }
    virtual int GetRows() { return m_Rows; }
    // Two points from a completed pick.
    virtual void SetPickedPoints(const CVector&, const CVector&) {}
    // The pick ended without a tool.
    virtual void PickCancelled() {}
    // The picked element records and operations, before the dialog opens.
    virtual void SetPreviewElements(std::vector<ElPick*>&) {}
    virtual void SetPreviewOperations(std::vector<COneUsinage*>&) {}
    // After the dialog has closed.
    virtual void ClearPreview() {}
    // The origin dialogs: the picked origin's name (modes 70 and 80).
    virtual void SelectFrameOf(const CString&) {}

    // Copies 1 <-> 0; the button shows the "copy" or "transform" image.
    void OnToggleCopy();
    // Shows the copy button's image for the present copies.
    void ShowCopyImage();
    // This dialog awaits the pick of the mode (a point pick; the origin modes pick elements).
    void StartPick(BYTE mode);

    CMatrix44 m_Step;
    CMatrix44 m_RowStep;
    int m_Copies = 0;
    int m_Rows = 1;
};

// The pick's completion: the awaiting dialog comes back and gets what was picked.
bool Transform_OnPointPicked(DWORD);
// Starts a point pick for the awaiting dialog.
void Transform_StartPointPick(BYTE mode);
// An element pick of an origin (modes 70 and 80).
void Transform_StartOriginPick(BYTE mode);
// The same for a plain dialog, which hears the picked origin's name.
void Transform_StartOriginPickFor(CDialog* dialog, BYTE mode, std::function<void(const CString&)> choice);
// The dialog goes away: a pick it started no longer reaches it.
void Transform_Forget(CDialog* dialog);
// Reads every field into the dialog and writes them back (formulas show their values).
bool Transform_RefreshFields(CDialog* dialog);
CGrElemTree* Transform_GetPreviewTree();
BYTE Transform_GetPickMode();
CVector Transform_GetDefaultPoint();
void Set_Default_Point(const CVector& point);
CTransformations*& Transform_AwaitingDialog();
// The program-wide direction that the rotation's marker sets.
CVector& Transform_SharedDirection();
// The pictures of the dialogs' buttons: the pick icon, the "transform" and "copy" images
// (none: the buttons show texts).
void Transform_SetImages(HICON pick, HICON transform, HICON copy);
HICON Transform_PickIcon();
// Enters the completion in the frame's routine table and the moving preview of the point
// pick; once at start.
void Transformations_Install();

// A formula edit's number as the dialogs keep it.
double FormulaNumber(const CFormulaValue& v);
