// Rotary-axis solver: the angles of the machine's two rotary axes ("4ème Axe", "5ème Axe")
// that bring a work plane's tool axis onto the spindle axis, within the axes' travel.
#pragma once

class CMatrix44;
class CVector;

// The active machine's data that the work planes use: tool-change position and the two
// rotary axes (index 0 axis 1, index 1 axis 2), as the document's copy of the machine gives
// them, and the program origin's position. The document keeps it up to date; until it
// does, the machine has no rotary axis and its tool-change position is (0, 0, 0).
struct CWorkPlaneMachine {
    double tl_chge[3] = {0.0, 0.0, 0.0};
    int axe[2] = {0, 0};         // the axis exists
    int axe_broche[2] = {0, 0};  // on the head (else on the table)
    double dx[2] = {0.0, 0.0};
    double dy[2] = {0.0, 0.0};
    double dz[2] = {0.0, 0.0};
    double ox[2] = {0.0, 0.0};
    double oy[2] = {0.0, 0.0};
    double oz[2] = {0.0, 0.0};
    double limit_moins[2] = {0.0, 0.0};  // degrees
    double limit_plus[2] = {0.0, 0.0};
    double programOrigin[3] = {0.0, 0.0, 0.0};
};

const CWorkPlaneMachine& GetWorkPlaneMachine();
void SetWorkPlaneMachine(const CWorkPlaneMachine& machine);

// Angles of the solutions for the plane's rotation part, direction given in the plane's own
// axes. Outputs (four each): solution 0 axis 1, solution 0 axis 2, solution 1 axis 1,
// solution 1 axis 2, in radians and in degrees. *solutions receives 1 or 2, or -1 when there
// is none; *candidates (only when there is none) the distinct candidates found before the
// limits applied. Either count may be null. True when a solution exists.
bool SolveRotaryAngles(const CMatrix44& placement, int* solutions, int* candidates, double radians[4],
                       double degrees[4], const CVector& direction);
bool SolveRotaryAngles(const CWorkPlaneMachine& machine, const CMatrix44& placement, int* solutions,
                       int* candidates, double radians[4], double degrees[4], const CVector& direction);

// The two rotary-axis angles (radians) that bring the tool axis onto the spindle: the first
// solution, or the first candidate when there is none. The position is not changed and the
// two matrices are not used. False, angles untouched, for a tool axis shorter than 5e-7;
// otherwise the solver's result.
bool XyzIjkToXyzA1A2(const CVector& position, const CVector& toolAxis, double* angle1, double* angle2,
                     CMatrix44* unused1 = nullptr, CMatrix44* unused2 = nullptr);
bool XyzIjkToXyzA1A2(const CWorkPlaneMachine& machine, const CVector& position, const CVector& toolAxis,
                     double* angle1, double* angle2);

// Applies the axis angles (radians): a table axis rotates the matrix about its direction
// through its centre (moved by the program origin); a head axis multiplies the second matrix
// (when given) by its inverse rotation about its direction through its centre.
void ApplyRotaryAxes(CMatrix44& matrix, CMatrix44* second, double angle1, double angle2);
void ApplyRotaryAxes(const CWorkPlaneMachine& machine, CMatrix44& matrix, CMatrix44* second,
                     double angle1, double angle2);
