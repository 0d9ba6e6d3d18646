// The turning cycle page: the parameters of one turning machining (cycle type, side,
// passes, allowances, extensions, approach and retract moves, limits, chip breaking or
// thread data, the special-thread profile) and its " <cycle_params>" record.
#pragma once

#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "tools/CyclesUsi.h"

class CArchive;
class CGrElemTree;
class COneUsinage;

// The list position of a turning cycle type and back; -1 outside 0..12.
int Turn_Type_To_ListPos(int type);
int Turn_ListPos_To_Type(int position);
// The name of a turning cycle type (string 29200 + type).
CString Turn_Cycle_Name(int type);

// A pass text as a length for a whole diameter D: empty gives D, a negative number its
// absolute value (a percentage of D with "%"), a positive one an overlap D - n (or
// D - D*n/100); "auto" takes the default text.
double Overlap_To_Step_D(const char* text, const char* defaultText, double D);

class CCycles_tournage : public CCyclesUsi {
public:
    enum { IDD = 30112 };

    CCycles_tournage(CWnd* parent = nullptr, BYTE pageKind = 0, COneUsinage* operation = nullptr);
    ~CCycles_tournage() override;

    void Serialize(CArchive& ar) override;
    void SerializeParams(CArchive& ar);

    int GetDialogId() const override { return IDD; }
    void GetTypes(int& first, int& second) const override;
    CCyclesUsi* Clone() const override;
    void CopyFrom(const CCyclesUsi& other) override;
    bool Validate(CTool* tool) override;
    CString GetDescription(int markFlag, int toolNumber) override;
    void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) override;
    void RemapGroups() override {}
    void Notify() override {}

    // The thread profile (owned; the former one is deleted) and the sketch bytes.
    void SetThreadProfile(CGrElemTree* profile);
    CGrElemTree* GetThreadProfile() const { return thread_profile; }
    void SetParametricData(const BYTE* data, UINT length);
    const std::vector<BYTE>& GetParametricData() const { return parametric_data; }

    int& cycle_type = strategy;
    int side = 0;
    int direction = 0;
    double pass_count = 0;
    CFormulaValue OFFSETX;
    CFormulaValue OFFSETZ;
    int mode_picture = 0;
    CFormulaValue MAX_ANGLE;
    int OFFSET_LOCK = 0;
    CFormulaValue MACH_ANGLE;
    CFormulaValue MAX_BACK_ANGLE;
    int CORRECTOR = 0;
    int Coupant = 0;
    double INC_PLUNGE = 0;
    CFormulaValue Z_PROF_PASS;
    int BACK_ANGLE_TYPE = 0;
    int start_ext_type = 0;
    double start_ext_distance = 0;
    CFormulaValue start_ext_angle;
    CVector start_point;
    int end_ext_type = 0;
    double end_ext_distance = 0;
    CFormulaValue end_ext_angle;
    CVector end_point;
    int approach_type = 1;
    CFormulaValue approach_x, approach_z;
    int approach_order = 2;
    int approach2_type = 0;
    CFormulaValue approach2_x, approach2_z;
    int approach2_order = 2;
    int retract_type = 1;
    CFormulaValue retract_x, retract_z;
    int retract_order = 2;
    int retract2_type = 0;
    CFormulaValue retract2_x, retract2_z;
    int retract2_order = 2;
    int limits_on = 0;
    CFormulaValue limit_min, limit_max;
    int chip_break_type = 0;
    CFormulaValue STEP;
    CFormulaValue STEP2;
    CFormulaValue NB_FILETS;
    CFormulaValue DEPTH;
    CFormulaValue thread_angle;
    int VARIABLE = 0;
    int pitch_from_depth = 0;
    int depth_from_pitch = 0;
    CFormulaValue contact_position;
    BYTE page_kind = 0;
    COneUsinage* operation = nullptr;

    // The version of the last block read.
    double read_version = 0;

private:
    CGrElemTree* thread_profile = nullptr;
    std::vector<BYTE> parametric_data;
};
