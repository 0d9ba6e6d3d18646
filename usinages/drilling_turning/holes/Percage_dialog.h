// The hole record of a hole operation ("Percages", dialog 174): the hole positions and
// the reference point and angle that place them, the machining type, the radial flag, the
// comment and the flag that gives every position its own diameter and depth. The record's
// data, its copy, its fingerprint, its accessors and its "<DRILL_PARAMETERS>" block; the
// dialog's window members come with the hole dialog.
#pragma once

#include "operations/UsiDialog.h"
#include "tools/Cycles_percages.h"

class CArchive;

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

    // Radial flag, entry form and choice, comment, entry values, machining type, the
    // diameters-and-depths flag, the base's parameters, then copies of the source's positions
    // in place of this record's (the working positions are emptied).
    CPercage_dialog& CopyParams(const CPercage_dialog& source);
    // Folds the record into the operation's two fingerprint words.
    void GetFingerprint(int& first, int& second) const;
    // The " <DRILL_PARAMETERS>" block. Loading starts after the block's first line (or the
    // older "DRILL PARAMETERS BEGIN") and ends after its end line or at the archive's end;
    // positions read are appended.
    void Serialize(CArchive& ar) override;
    // Deletes every position.
    void DeletePositions();

    void SetRadial(int flag) { Radial = flag != 0 ? 1 : 0; }
    int IsRadial() const { return Radial; }
    int GetModeFlag() const { return MachiningType; }

    CFormulaValue EntryValues[5];  // the entry fields: three coordinates, D and P
    int EntryForm = 0;             // 0 cartesian, 1 polar, 2 spherical
    int FormChoice = 0;
    CString Comment;
    int VariableDiamsDepths = 0;  // every position carries its own diameter and depth
    int MachiningType = MACHINING_HOLES;
    BYTE Radial = 0;
    // The operation's holes, cartesian, relative to the reference point turned by the
    // angle A (degrees); their order is the machining order.
    CPositionList Positions;
    // The dialog's working copy of the positions, in EntryForm.
    CPositionList WorkPositions;
};
