// "Points sur courbes" (30163): the side panel's page that spreads points along the picked
// curves (by a count, a distance, both, or on a grid inside them), optionally along their
// offsets, hatch lines or median line, and adds them to the drawing as points or circles.
#pragma once

#include <vector>

#include "frame/UviewPageEdit.h"
#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"
#include "picking/Pick.h"
#include "ui/Controls.h"

struct AlongCurveSettings {
    int mode = 0;              // 0 count, 1 distance, 2 count and distance, 3 grid
    int count = 3;
    double distance = 10.0;    // grid: the offset from the picked curves
    double angleTol = 7.0;     // degrees; grid: the grid's angle
    bool forceCorners = true;
    bool reverse = false;
    int middle = 0;            // 0 "Aucun", 1 "Decalage", 2 "Hachurage", 3 "Milieu"
    double offset = 10.0;      // offset step, hatch spacing; grid: "Dist X"
    double repeat = 10.0;      // copies, hatch angle; grid: "Dist Y"
    bool onOriginal = false;
    int pointType = 0;         // 0 "Points", 1 "Cercles"
    double diameter = 2.0;
    bool countGiven = true, distGiven = false;
};

// The positions of the points along the chains (modes 0 to 2), chain after chain. At most
// AlongCurve_MaxPoints positions.
void AlongCurve_Place(const CGrElemTreeList& chains, const AlongCurveSettings& s, std::vector<CVector>& out);
// The grid positions on the rows (hatch segments in the frame turned by -angle degrees):
// columns every x from the leftmost row start, turned back by +angle.
void AlongCurve_GridPlace(const CGrElemTreeList& rows, double x, double angle, std::vector<CVector>& out);
// The hatch segments of the region inside the chains, rows `step` apart across the direction
// at `angle` degrees; with keepRotated the segments stay in the frame turned by -angle.
void AlongCurve_Hatch(const CGrElemTreeList& chains, double step, double angle, bool keepRotated,
                      CGrElemTreeList& rows);
// Points equal within 0.0005 to an earlier one are taken out (their indexes, in order).
std::vector<size_t> AlongCurve_Duplicates(const std::vector<CVector>& points);
constexpr size_t AlongCurve_MaxPoints = 20000;

class CUviewPageAlongCurveEdit : public CUviewPageEdit {
public:
    enum { IDC_SELECT = 1000, IDC_MODE_COUNT = 1001, IDC_MODE_DIST = 1002, IDC_MODE_BOTH = 1003, IDC_MODE_GRID = 1004 };
    CUviewPageAlongCurveEdit();
    ~CUviewPageAlongCurveEdit() override;

    AlongCurveSettings s;
    // Grid items of the current layout (-1 when the layout has none).
    int itemType = -1, itemDiameter = -1, itemCount = -1, itemDistance = -1, itemAngle = -1,
        itemCorners = -1, itemReverse = -1, itemMiddle = -1, itemOffset = -1, itemRepeat = -1,
        itemOriginal = -1;

    const CGrElemTreeList& Chains() const { return m_Chains; }
    const CGrElemTreeList& Derived() const { return m_Derived; }
    const CGrElemTree& Points() const { return m_Points; }
    bool Selecting() const { return m_Selecting; }

    void TakeSelection(CPickList& picked);
    bool ApplyParameters(bool forced = false);
    void PlacePoints();
    void ClearPreview();
    void ShowPreview();

    void FillGrid(CPropertyGrid* grid, CGrElemTree* elems) override;
    bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) override { return ApplyParameters(); }
    void UpdatePreview() override { ApplyParameters(true); }
    void SetAutoUpdate() override;
    void SetManualUpdate() override;
    void LayoutButtons(UINT type, int cx, int cy) override;
    LRESULT OnPickEnded(WPARAM w, LPARAM l) override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void FillGridFor(int mode);
    void AdjustMiddleItems();
    void ReadGrid();
    void RebuildDerived(bool forced, const AlongCurveSettings& before);
    void OnSelect();
    void OnMode();
    void StartSelection();
    void DeleteChains(CGrElemTreeList& list);
    void DeletePicks();
    int CheckedMode() const;

    CButton m_Select, m_Mode[4];
    CPickList m_Picks;
    CGrElemTreeList m_Chains, m_Derived;
    CGrElemTree m_Points;
    bool m_Selecting = false;
    int m_OriginalCopies = 0;   // copies of the source chains at the end of m_Derived ("Milieu")
};

// Installs the page's maker for command 30163.
void AlongCurvePage_Install();
