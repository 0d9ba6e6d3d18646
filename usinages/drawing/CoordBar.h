// The coordinate-entry bar of the main window: the user types the coordinates of the point
// that the running pick asks for while the cursor stays in the view. Free fields follow the
// cursor; a typed value locks its coordinate. The running command's drawing-command object
// decides the fields shown and what a typed value does.
#pragma once

#include "controls/FlatToolBar.h"
#include "drawing/CoordBarEntry.h"
#include "drawing/DrawCmd.h"
#include "expressions/FormulaValue.h"
#include "frame/FrameCommands.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"

class CCoordBar;
class CPick;
class CSegment_type;

enum : UINT {
    IDR_COORD_BAR = 573,
    ID_COORD_UNDO = 30843,
    ID_COORD_TYPE = 30827,
    ID_COORD_LABEL_X = 30836,
    ID_COORD_X = 30828,
    ID_COORD_LABEL_Y = 30837,
    ID_COORD_Y = 30829,
    ID_COORD_LABEL_L = 30839,
    ID_COORD_LENGTH_MODE = 30863,
    ID_COORD_LENGTH = 30830,
    ID_COORD_LABEL_ANGLE = 30838,
    ID_COORD_ANGLE = 30831,
    ID_COORD_LABEL_Z = 30840,
    ID_COORD_Z = 30832,
    ID_COORD_VALIDATE = 30860,
    ID_COORD_CANCEL = 30859,
    ID_COORD_SEPARATOR_8 = 30844,
    ID_TURNING_MODE = 30928,
    IDR_COORD_MENU = 650,
};

// Free bits of the fields (set: the field holds no typed value).
enum : BYTE { COORD_FREE_X = 0x10, COORD_FREE_Y = 0x08, COORD_FREE_Z = 0x04, COORD_FREE_L = 0x02, COORD_FREE_A = 0x01 };

// Coordinate types.
enum : signed char { COORD_ABS = 1, COORD_INC = 2, COORD_PARAM = 3, COORD_REF = 4, COORD_TYPE_CHANGED = -1 };

// A field of the bar: white background, typed text in blue, a frame in the focus colour.
class CCoordEdit : public CEdit {
public:
    CCoordEdit();
    ~CCoordEdit() override;
    // Empty, and not typed.
    void Clear();
    bool typed = false;
    CBrush background;
    CCoordBar* bar = nullptr;

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

class CCoordCombo : public CComboBox {
public:
    CBrush background;   // stays empty
    CCoordBar* bar = nullptr;

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

class CCoordBar : public CFlatToolBar {
public:
    CCoordBar();
    // Fields, labels and selectors go in the reverse order of their declaration, then the bar.
    ~CCoordBar() override;

    // The controls in the places of their buttons of resource 573; false at the first one
    // that cannot be made.
    BOOL CreateControls();
    // n: 0 X, 1 Y, 2 Z, 3 length, 4 angle; the field holds a typed value.
    bool IsFieldLocked(int n) const;
    // The typed values fix the point: the complete flag set, the untyped fields disabled.
    void UpdateFieldStates();
    // The cursor point into the free fields when no command object is current.
    void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length, double refAngle,
                         const double* angle);
    // The five fields with their values ("l": the preview's first contour element's length;
    // "$tooldiam": 0), then the coordinate type from the selector.
    void DoDataExchange(CDataExchange* pDX) override;
    // The reference angle from the segment's direction folded into [-pi/2, pi/2] (0 without
    // one), the reference point at the point.
    void SetReferenceFromSegment(CSegment_type* segment, const CVector& point);

    // The command object chosen by the frame; its bar becomes this one.
    void SetCurrentCommand(CDrawCmd* cmd);
    CDrawCmd* GetCurrentCommand() const { return m_Current; }

    // Keys and characters that the frame forwards while the bar shows; true when consumed.
    BOOL OnBarKeyDown(UINT key, bool shift);
    void OnBarChar(UINT ch);
    // Buttons: 30843 undo last point, 30859 cancel, 30860 validate.
    void OnUndoLastPoint();
    void OnCancelButton();
    void OnValidate();
    bool CanUndoLastPoint() const;
    // The buttons' enabled states from the state of the pick and of the complete flag.
    void UpdateButtons();
    // Type selector changed: marks a change of type and tells the command object.
    void OnTypeChanged();
    // Turning mode toggled: the labels change, the values keep their axes.
    void OnTurningMode();
    // The right button: the turning-mode menu, with a lathe as active machine only.
    void OnContextMenu(CPoint screen);

    // The reference-point pick of the "Ref" type. Starting saves the checked geometry command,
    // the pick and the completion routine; its end restores them and starts the command again.
    void StartReferencePick();
    void OnReferencePicked(ElPick* picked);
    void CancelReferencePick();
    // The reference pick deleted, the saved pick and routine back (the routine restarts its
    // command object).
    void RestoreSavedCommand();

    // Fields and controls by id (none for an unknown id).
    CCoordEdit* FieldOf(UINT id);
    CWnd* ControlOf(UINT id);
    CCoordEdit* FieldByIndex(int n);
    // Moves the focus one field on (back) in the cycle of the layout.
    void MoveFocus(bool back);
    // The field gets the focus (while the bar shows): the focused field.
    void OnFieldFocus(UINT id);
    // Selects the whole text of the focused field and gives it the focus.
    void FocusField(UINT id);

    // Field n (0 X, 1 Y, 2 Z, 3 length, 4 angle): its edit and its value.
    CCoordEdit& Field(int n);
    CFormulaValue& Value(int n);
    // The field holds a typed text that evaluated to a usable number (finite, within 1e9).
    bool Typed(int n) const;
    double Val(int n) const;
    // Empty and not typed.
    void ClearField(int n);
    // A typed value with its text.
    void SetTypedField(int n, double v, const char* text);
    // A typed field whose text does not give a usable number: it fixes nothing.
    bool AnyBad() const;
    // Refills the type selector with the first count of "Abs", "Inc", "Param", "Ref" and
    // selects the index.
    void FillTypes(int count, int select);
    // The selector's choice, -1 for none.
    int TypeIndex() const;
    // The bar items [first, first + count) shown or hidden, with their controls.
    void ShowItems(int first, int count, bool show);
    // The frame lays the bars out again and the bar repaints.
    void Relayout();
    void EnableField(int n, bool enabled);
    bool IsFieldEnabled(int n);

    // The point pick of the "Ref" type (a one-point pick with every snap kind by default;
    // nullptr puts the default back).
    typedef CPick* (*ReferencePickMaker)();
    static void SetReferencePickMaker(ReferencePickMaker maker);

    // Members in the order of their declaration in the bar.
    CCoordCombo typeSelector;     // 30827
    CCoordCombo lengthMode;       // 30863: "Paramétre", "Longueur"
    CStatic labelX;               // 30836
    CCoordEdit fieldX;            // 30828
    CStatic labelY;               // 30837
    CCoordEdit fieldY;            // 30829
    CStatic labelZ;               // 30840
    CCoordEdit fieldZ;            // 30832
    CStatic labelL;               // 30839
    CCoordEdit fieldL;            // 30830
    CStatic labelA;               // 30838
    CCoordEdit fieldA;            // 30831

    CDrawCmdLength cmdLength;
    CDrawCmdSegment cmdSegment;
    CDrawCmd3Points cmd3Points;
    CDrawCmdCentre cmdCentre;
    CDrawCmdSpline cmdSpline;
    CDrawCmdPoint cmdPoint;
    CDrawCmdNone cmdNone;

    CFormulaValue x, y, z, length, angle;
    signed char coordType = COORD_ABS;
    CPick* savedPick = nullptr;
    CommandCallback savedCallback = nullptr;
    BOOL complete = FALSE;
    BYTE freeBits = 0x7F;
    int savedCommandId = 0;
    BOOL referencePick = FALSE;
    int focusedField = ID_COORD_X;
    BYTE fieldLayout = 0;
    // Typed fields whose text did not evaluate (or gave no usable number) at the last reading.
    bool bad[5] = {false, false, false, false, false};

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    CDrawCmd* m_Current = nullptr;
    // What the point pick reads of the bar; installed while the bar lives.
    CCoordBarEntry m_Entry{this};
};

// The bar of the main window, none before it is made.
CCoordBar* GetCoordBar();
