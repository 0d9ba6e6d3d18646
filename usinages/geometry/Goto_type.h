// Straight tool-path move (type code 7): a programmed point whose unset coordinates and
// move type are resolved against the previous position while the paths are relinked.
#pragma once

#include "geometry/Geometrie.h"

class CSegment_type;

// Process-wide switch: 1 while the document relinks its tool paths; moves then resolve
// and store their end points. 0 at all other times.
extern int ResolveMoves;

// Move types that the resolution treats specially; any other value is a plain absolute move.
enum {
    GOTO_GLOBAL_Z = 1,      // X, Y programmed; Z of the global origin
    GOTO_NOT_BELOW_Z = 2,   // never below the start Z
    GOTO_GLOBAL_XY = 5,     // X, Y of the global origin; Z programmed
    GOTO_NOT_BELOW_X = 8,   // never below the start X
    GOTO_INCREMENTAL = 9,   // set coordinates added to the start point
};

// True when the coordinate means "unset" (999999999999 within 0.0005).
inline bool IsUnsetCoord(double v)
{
    return IsEqual(v, GEOM_UNSET);
}

class CGoto_type : public CGeometrie {
    DECLARE_SERIAL(CGoto_type)
public:
    // Programmed, end and start point unset; type 0, rapid.
    CGoto_type();
    // Programmed point and end point (x, y, z); start point the same point.
    CGoto_type(signed char type, double x, double y, double z, double feed);
    ~CGoto_type() override;

    signed char GetMoveType() const { return m_Type; }
    void SetMoveType(signed char type) { m_Type = type; }
    const CVector& GetProgrammed() const { return m_Prog; }
    void SetProgrammed(const CVector& p);
    // The stored end point, whatever the switch says.
    const CVector& GetStoredEnd() const { return m_End; }
    const CVector& GetStart() const { return m_Start; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double feed) { m_Speed = feed; }

    // "<GOTO DEFINITION>" record; loading reads the lines after the definition line.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    BYTE GetType() override;
    int IsContourElement() override;
    void ComputeBox() override;

    CGeometrie* Duplicate() override;
    void GetStartPoint(double& x, double& y, double& z) override;
    // The stored end point with the switch off; resolved and stored with it on.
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

protected:
    // The resolution rule on the given start point; false (outputs untouched) when a start
    // coordinate is unset.
    bool ResolveEnd(CVector& out) const;
    // The segment from the start point to the end point as GetEndPoint gives it.
    void FillSegment(CSegment_type& s);
    // Copies type, programmed point, feed, start and end into a new move.
    void CopyMoveTo(CGoto_type& copy) const;
    // Applies fn to the programmed point with its unset coordinates taken as 0, then puts
    // the unset marks back.
    template <typename Fn>
    void ApplyToProgrammed(Fn fn);

    signed char m_Type;
    CVector m_Prog;
    CVector m_End;
    CVector m_Start;
    double m_Speed;
};
