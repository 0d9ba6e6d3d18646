// Solving the sketch: substitution of equal parameters, the rank analysis that holds what
// nothing determines, square subsystems found and remembered, and Newton iteration.
#pragma once

#include <cstdint>

#include "Quillo/constraint.h"

constexpr int MAX_SUBSYSTEM = 40;
constexpr int MAX_SUBSYSTEMS = 256;
constexpr int MAX_RANK_SIZE = 128;
constexpr int NEWTON_STRIDE = 128;

struct SketchSubsystem {
    int reserved;   // always 0
    uint32_t eq[MAX_SUBSYSTEM];
    int count;
};

struct SketchPartition {
    SketchSubsystem subsystems[MAX_SUBSYSTEMS];
    int count;
};
extern SketchPartition* rememberedPartition;
extern SketchPartition* newPartition;

enum SolveMode { SOLVE_AUTO = 0, SOLVE_SUSPENDED = 1, SOLVE_MANUAL = 2 };
extern int solveMode;
void SuspendAutoSolve();
inline void SuspendSolving() { SuspendAutoSolve(); }

// What the window installs: the status text, the inconsistent-constraints list and the
// wait cursor. Without them the texts go nowhere.
struct SketchSolveHost {
    virtual ~SketchSolveHost() = default;
    virtual void SetStatusText(const char* text) = 0;
    virtual void InconsistentListClear() = 0;
    virtual void InconsistentListAdd(const char* kindName, uint32_t constraintId) = 0;
    virtual void SetWaitCursor(bool shown) = 0;
};
void SetSketchSolveHost(SketchSolveHost* host);

// The status texts (Windows-1252, as every text of the model).
extern const char* const kStatusInconsistent;
extern const char* const kStatusWellConstrained;
extern const char* const kStatusUnderConstrained;
extern const char* const kStatusImpossible;
extern const char* const kStatusTooLarge;
// The last status text given (tests, the window's first paint).
const char* SketchLastStatus();
// The degrees of freedom the last successful solve left (its assumed parameters).
int SketchLastDof();

// The name under which a constraint kind is listed among inconsistent constraints.
const char* ConstraintKindListName(const SketchConstraint& c);

void SketchSolve();
void SketchBuildEquations();
// The same without the equations of one constraint (0: none left out).
void SketchBuildEquationsExcept(uint32_t constraintId);
void SketchMarkUnknowns();
void SketchSubstituteEqualities();
int SketchSolveSubsystems(int s);
int SketchFindSquareSubsystem(int s, int depth, int start);
void SketchDragPropagate(hPoint point);

// Rank analysis. AssumeAndCheck answers 1 consistent, 0 inconsistent, -1 too large.
int AssumeAndCheck(int* dof);
inline int SketchAssume(int* dof) { return AssumeAndCheck(dof); }
void FixUnmentionedParams(int* dof);
void BuildJacobian(uint32_t excluded, bool exclude);
// Whether the last BuildJacobian needed more rows or columns than the work area holds (the
// area is then not filled, and nothing may be read from it).
bool BuildJacobianTooLarge();
double ColumnNormSq(hParam p, int* column);
bool HasZeroRow();
// The rows of the eliminated Jacobian that the others make dependent (0 for a work area too
// small for the system).
int ZeroRowCount();
bool FindConflictingConstraints();

int NewtonSolve(int s);
// Solves A x = b (rows of NEWTON_STRIDE); 1 solved, 0 singular. A and b are overwritten.
int SolveLinearSystem(double* x, double* A, double* b, int n);

// Counters for tests and benchmarks.
struct SolveCounters {
    int newtonCalls;
    int newtonIterations;
    int searchCalls;
    int rememberedHits;
};
extern SolveCounters solveCounters;
// The solver's clock in milliseconds (the platform's tick count; tests replace it there).
