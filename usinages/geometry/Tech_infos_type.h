// Technology record of a tool path (type code 5): feeds, spindle, coolant, compensation,
// tools, subprograms, frames... switched between the moves.
#pragma once

#include "base/CString.h"
#include "geometry/Geometrie.h"

// Kinds of technology records.
enum {
    TECH_FEED = 0,
    TECH_FEED_UNIT = 1,
    TECH_SUB_BEGIN = 2,
    TECH_SUB_END = 3,
    TECH_SUB_CALL = 4,
    TECH_SPINDLE_STOP = 6,
    TECH_SPINDLE_CW = 7,
    TECH_SPINDLE_CCW = 8,
    TECH_CUTCOM_LEFT = 9,
    TECH_CUTCOM_RIGHT = 10,
    TECH_CUTCOM_OFF = 11,
    TECH_CYCLE_BEGIN = 13,
    TECH_TOOL_CHANGE = 14,
    TECH_FUNCTION = 15,
    TECH_VECTOR = 16,
    TECH_TURN_PROFILE = 19,
    TECH_TURN_THREAD = 20,
    TECH_PAUSE = 21,
    TECH_FRAME_CLOSE = 22,  // value 0.0 after the kind-27 record that ends a path on a frame
    TECH_COMMENT = 23,
    TECH_STOP = 24,
    TECH_COOLANT = 25,
    TECH_ROT_TABLES = 26,
    TECH_MOVES_FRAME = 27,
    TECH_FRAME_SILENT = 28,
    TECH_BLOCK_BEGIN = 29,
    TECH_BLOCK_END = 30,
    TECH_EXIT_BEGIN = 31,   // opens the lead-out block of a pass: its exit part starts
    TECH_EXIT_END = 32,
    TECH_BLOCK_END2 = 33,
    TECH_BLOCK_BEGIN2 = 34,
    TECH_BLOCK_END_ALWAYS = 35,
    TECH_TURRET_BRAKE = 36,
    TECH_FRAME_CHANGE = 37,
};

// True for the kinds whose record links a frame (27, 28, 37).
bool Tech_IsFrameKind(int kind);

class CTech_infos_type : public CGeometrie {
    DECLARE_SERIAL(CTech_infos_type)
public:
    // Position unset, value 0, empty text, no frame.
    CTech_infos_type();
    CTech_infos_type(signed char kind, double value);
    // A frame record: kind 37 owns the frame (and deletes it), 27 and 28 only point to it.
    CTech_infos_type(signed char kind, CReferentiel* frame);
    // Value 0, position (0, 0, 0).
    CTech_infos_type(signed char kind, const CString& text);
    CTech_infos_type(signed char kind, double value, double x, double y, double z);
    CTech_infos_type(signed char kind, double value, const CString& text, const CVector& position);
    ~CTech_infos_type() override;

    signed char GetKind() const { return m_Kind; }
    double GetValue() const { return m_Value; }
    void SetValue(double v) { m_Value = v; }
    const CString& GetText() const { return m_Text; }
    void SetText(const CString& text) { m_Text = text; }
    const CVector& GetPosition() const { return m_Pos; }
    void SetPosition(double x, double y, double z);

    // The linked frame of kinds 27, 28 and 37; none for the others and for a record read
    // from a file until the relinking of the tool paths sets it. The link is never taken
    // from a file.
    CReferentiel* GetLinkedFrame() const { return m_Frame; }
    // Links a frame; a kind-37 record takes ownership (and deletes the frame it owned).
    // Ignored (reported as a misuse) for kinds without a frame.
    void SetLinkedFrame(CReferentiel* frame);

    // "<TECH DEFINITION>" record; the text goes through the record-text helper.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;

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
    void ReleaseFrame();

    CVector m_Pos;
    signed char m_Kind;
    double m_Value;
    CString m_Text;
    CReferentiel* m_Frame;  // owned when m_OwnsFrame
    bool m_OwnsFrame;
};
