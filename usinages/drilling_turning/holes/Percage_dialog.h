// The hole record of a hole operation ("Percages", dialog 174): the hole positions and
// the reference point and angle that place them, the machining type, the radial flag, the
// comment and the flag that gives every position its own diameter and depth. So far the
// record's data, its copy and its accessors; the dialog and the document block come with
// the hole operation.
#pragma once

#include "operations/UsiDialog.h"
#include "tools/Cycles_percages.h"

// Positions owned by the list that holds them.
typedef CTypedPtrList<CPtrList, CPosition*> CPositionList;

class CPercage_dialog : public CUsiDialog {
public:
    enum { IDD = 174 };
    // Machining types.
    enum { MACHINING_HOLES = 0, MACHINING_HOLES_MENU = 1, MACHINING_REPEAT = 2 };

    explicit CPercage_dialog(CWnd* parent = nullptr);
    // Deletes the positions; the definitions belong to the operation.
    ~CPercage_dialog() override;

    // Radial flag, comment, machining type, the diameters-and-depths flag, the base's
    // parameters, then copies of the source's positions in place of this record's.
    CPercage_dialog& CopyParams(const CPercage_dialog& source);
    // Deletes every position.
    void DeletePositions();

    void SetRadial(int flag) { Radial = flag != 0 ? 1 : 0; }
    int IsRadial() const { return Radial; }
    int GetModeFlag() const { return MachiningType; }

    CString Comment;
    int VariableDiamsDepths = 0;  // every position carries its own diameter and depth
    int MachiningType = MACHINING_HOLES;
    BYTE Radial = 0;
    // The operation's holes, cartesian, relative to the reference point turned by the
    // angle A (degrees); their order is the machining order.
    CPositionList Positions;
};
