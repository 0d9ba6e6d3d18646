// Program-origin marker (type code 100): the one element of a document that holds the program
// origin and the machine frame, the current frame moved to that origin. It lives inside the
// document, never in an element list.
#pragma once

#include "geometry/Arc_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"

class CProgramOriginElem : public CGeometrie {
public:
    // Position (0, 0, 0), the machine frame as constructed, the marker.
    CProgramOriginElem();
    ~CProgramOriginElem() override;

    const CVector& GetPosition() const { return m_Pos; }
    CReferentiel& GetMachineFrame() { return m_MachineFrame; }
    const CReferentiel& GetMachineFrame() const { return m_MachineFrame; }
    // The machine frame becomes a copy of the frame (or, with none, its own definition),
    // without a parent frame, translated to the program origin.
    void SetActiveFrame(const CReferentiel* frame);

    static constexpr int kSymbolSegments = 4;
    static constexpr int kSymbolArcs = 4;
    const CSegment_type& GetSymbolSegment(int i) const { return m_Segments[i]; }
    const CArc_type& GetSymbolArc(int i) const { return m_Arcs[i]; }

    // Nothing: the document writes the program origin in a block of its own.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;

    // The element itself: there is one program origin per document.
    CGeometrie* Duplicate() override;
    void GetStartPoint(double& x, double& y, double& z) override;
    void GetEndPoint(double& x, double& y, double& z) override;
    void SetStartPoint(double x, double y, double z) override;
    void SetEndPoint(double x, double y, double z) override;
    void GetPoints(int n, CVector** out) override;
    void SetZ(double z) override;
    int CountPoints(double chordTol) override;
    bool Offset(double d, BYTE allowFlip) override;
    CGeometrie* OffsetCopyTapered(double z, double ds, double de) override;
    BYTE IsPointOn(const CVector* p, BYTE checkEnds, double tol) override;
    BYTE IsPointOnXY(const CVector* p, BYTE checkEnds, double tol) override;
    double GetParameter(const CVector* p) override;
    void GetPointAt(double t, CVector* out) override;
    void GetTangentAt(const CVector* p, CVector* out) override;
    void GetNormalAt(const CVector* p, CVector* out) override;
    void GetStartDirection(double& x, double& y, double& z) override;
    void GetEndDirection(double& x, double& y, double& z) override;
    void ProjectPoint(const CVector* p, CVector* out, const CVector* ref,
                      const double* target) override;
    void ProjectPoint2(const CVector* p, CVector* out) override;
    void PerpendicularFoot(CVector p, CVector* out) override;
    void NearestPoint(const CVector* p, CVector* out) override;
    void FarthestPoint(const CVector* p, CVector* out) override;
    void FarthestPointFromElem(const CGeometrie* other, CVector* out) override;
    void Reverse() override;
    void Extend(BYTE atStart, double d) override;
    CPolyline_type* ToPolyline(double chordTol) override;
    void Translate(double dx, double dy, double dz) override;
    void ScaleXYZ(const CVector* factors) override;
    void RotateAxes() override;
    void RotateAxesInv() override;
    void MirrorX() override;
    bool GetStartFrame(CVector* origin, CVector* normal) override;
    bool IsInPlane(const CVector* planePoint, const CVector* normal) override;
    bool IsFlat() override;
    bool IsClosed() override;
    CGeometrie* DuplicateFlat() override;
    CGeometrie* ProjectOnPlane(CVector planePoint, CVector normal) override;
    void ChangeUnits(int fromUnit, int toUnit) override;
    // Nothing is copied: there is one program origin per document.
    void CopyFrom(const CGeometrie& other) override;
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    double ComputeLength() override;

private:
    CReferentiel m_MachineFrame;
    CVector m_Pos;
    CSegment_type m_Segments[kSymbolSegments];
    CArc_type m_Arcs[kSymbolArcs];
};
