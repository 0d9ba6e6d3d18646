// Coordinate frame element (type code 110): a user work plane with its placement matrices.
// Elements whose attributes point to a frame store local coordinates of that frame.
#pragma once

#include "geometry/DialogReferentiel.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"

class CReferentiel : public CGeometrie {
    DECLARE_SERIAL(CReferentiel)
public:
    // An empty definition record, three identity matrices, number 0, the axis symbol.
    CReferentiel();
    ~CReferentiel() override;
    // Base fields, the definition record, the three matrices, the number and the symbol.
    CReferentiel& operator=(const CReferentiel& other);

    // The work-plane definition record.
    CDialogReferentiel& GetDefinition() { return m_Def; }
    const CDialogReferentiel& GetDefinition() const { return m_Def; }
    // The drawn axis symbol (15 of the 16 segments are used).
    static constexpr int kSymbolSegments = 16;
    const CSegment_type& GetSymbolSegment(int i) const { return m_Symbol[i]; }

    // Local-to-world = definition matrix; world-to-local = its inverse.
    void UpdateMatrices();
    // Definition = m; local-to-world = m x the local-to-world matrix of the frame's own
    // attribute frame (or the default frame); world-to-local = its inverse.
    void SetBaseMatrix(const CMatrix44& m);
    // Local-to-world = m, world-to-local = its inverse; the definition is untouched.
    void SetPlacement(const CMatrix44& m);
    CMatrix44 GetPlacement() const { return m_LocalToWorld; }
    const CMatrix44& GetDefinitionMatrix() const { return m_DefMatrix; }
    void SetDefinitionMatrix(const CMatrix44& m) { m_DefMatrix = m; }
    const CMatrix44& GetLocalToWorld() const { return m_LocalToWorld; }
    const CMatrix44& GetWorldToLocal() const { return m_WorldToLocal; }
    // The frame's number in the document, by which attribute blocks refer to it.
    int GetNumber() const { return m_Number; }
    void SetNumber(int number) { m_Number = number; }
    // The point (0, 0, 0) through the definition matrix.
    CVector GetOrigin() const;

    // The "<REFERENTIEL DEFINITION>" block; loading starts after its opening line, rebuilds
    // the matrices from the record and appends the frame to the document's element array
    // (storing appends it as well and takes its number from there).
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;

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
    void CopyFrom(const CGeometrie& other) override;
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    double ComputeLength() override;

private:
    void BuildSymbol();
    // Appends the frame to the active document's element array and takes its number.
    void RegisterInDocument();

    CDialogReferentiel m_Def;
    CMatrix44 m_DefMatrix;
    CMatrix44 m_LocalToWorld;
    CMatrix44 m_WorldToLocal;
    int m_Number;
    CSegment_type m_Symbol[kSymbolSegments];
};

// A point (with translation), a direction (rotation part only) or a matrix from the source
// frame's local coordinates into the target frame's (none: world coordinates). The same frame
// (or none and none) gives the input unchanged.
void Ref2Ref_Point(CVector p, const CReferentiel* source, const CReferentiel* target, CVector* out);
void Ref2Ref_Vector(CVector v, const CReferentiel* source, const CReferentiel* target, CVector* out);
void Ref2Ref_Matrix(const CReferentiel* source, const CReferentiel* target, CMatrix44* out);
// Maps the point by the frame's work-plane type towards the machine (types 1 to 5).
void ApplyAxisMode(const CReferentiel* frame, CVector* p);
// The inverse of the active view's model-to-window matrix, current frame included; false
// (out untouched) without an active document or view.
bool GetScreenToModelMatrix(CMatrix44* out);
