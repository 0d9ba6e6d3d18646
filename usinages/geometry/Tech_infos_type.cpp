/*
 * Holds a technology record (kind, value, text, position) that sits among geometric elements
 * without being a curve. The position is its only geometry: moves and unit changes act on it and
 * then invalidate the cached data, while curve queries answer with that one point, a neutral value
 * or nothing. A record of a frame kind may also link a CReferentiel, which it owns for
 * TECH_FRAME_CHANGE and merely refers to otherwise. SetLinkedFrame, ReleaseFrame and Duplicate
 * keep that ownership consistent, so m_Frame should change only through them.
 */
#include "geometry/Tech_infos_type.h"

#include "base/CArchive.h"
#include "base/misuse.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"

IMPLEMENT_SERIAL(CTech_infos_type, CGeometrie, 1)

bool Tech_IsFrameKind(int kind)
{
    return kind == TECH_MOVES_FRAME || kind == TECH_FRAME_SILENT || kind == TECH_FRAME_CHANGE;
}

CTech_infos_type::CTech_infos_type()
    : m_Pos(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), m_Kind(0), m_Value(0.0), m_Frame(nullptr),
      m_OwnsFrame(false)
{
}

CTech_infos_type::CTech_infos_type(signed char kind, double value)
    : m_Pos(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), m_Kind(kind), m_Value(value), m_Frame(nullptr),
      m_OwnsFrame(false)
{
}

// m_Frame starts null and the kind is set before the body runs, because SetLinkedFrame compares
// with the old frame and decides ownership from the kind.
CTech_infos_type::CTech_infos_type(signed char kind, CReferentiel* frame)
    : m_Pos(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), m_Kind(kind), m_Value(0.0), m_Frame(nullptr),
      m_OwnsFrame(false)
{
    SetLinkedFrame(frame);
}

CTech_infos_type::CTech_infos_type(signed char kind, const CString& text)
    : m_Pos(0, 0, 0), m_Kind(kind), m_Value(0.0), m_Text(text), m_Frame(nullptr), m_OwnsFrame(false)
{
}

CTech_infos_type::CTech_infos_type(signed char kind, double value, double x, double y, double z)
    : m_Pos(x, y, z), m_Kind(kind), m_Value(value), m_Frame(nullptr), m_OwnsFrame(false)
{
}

CTech_infos_type::CTech_infos_type(signed char kind, double value, const CString& text,
                                   const CVector& position)
    : m_Pos(position), m_Kind(kind), m_Value(value), m_Text(text), m_Frame(nullptr),
      m_OwnsFrame(false)
{
}

CTech_infos_type::~CTech_infos_type()
{
    ReleaseFrame();
}

// Deletes the frame only when owned, then clears both fields, so a second call does nothing.
void CTech_infos_type::ReleaseFrame()
{
    if (m_OwnsFrame)
        delete m_Frame;
    m_Frame = nullptr;
    m_OwnsFrame = false;
}

void CTech_infos_type::SetLinkedFrame(CReferentiel* frame)
{
    // A refused frame is not taken over: it remains the caller's to manage.
    if (!Tech_IsFrameKind(m_Kind)) {
        if (frame)
            ReportMisuse("CTech_infos_type::SetLinkedFrame: a frame on a record of a kind without frame");
        return;
    }
    // Linking the same frame again must stop here, since ReleaseFrame would delete an owned frame
    // and the next line would store the dead pointer.
    if (frame == m_Frame)
        return;
    ReleaseFrame();
    m_Frame = frame;
    // Only this kind takes the frame over; for the other frame kinds the frame has to outlive the
    // link. Passing null just unlinks.
    m_OwnsFrame = frame && m_Kind == TECH_FRAME_CHANGE;
}

void CTech_infos_type::SetPosition(double x, double y, double z)
{
    m_Pos.Set(x, y, z);
    InvalidateCaches();
}

// Storing writes four lines. Loading begins at the TECH line, so the opening line must already
// have been read by the caller. VALUE is written with six decimals (1/3 becomes 0.333333), the
// coordinates with 18 significant digits, enough to get the same double back.
void CTech_infos_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<TECH DEFINITION>\n");
        // The value field alone: a frame link is not data of the file.
        line.Format("<TECH TYPE=\"%d\" VALUE=\"%f\" MPTX=\"%.18g\" MPTY=\"%.18g\" MPTZ=\"%.18g\"/>\n",
                    static_cast<int>(m_Kind), m_Value, m_Pos.x, m_Pos.y, m_Pos.z);
        ar.WriteString(line);
        line.Format("<TECH2 STRING=\"%s\"/>\n", Record_EncodeText(m_Text).GetString());
        ar.WriteString(line);
        ar.WriteString("</TECH DEFINITION>\n");
        return;
    }
    CString line;
    if (!ar.ReadString(line))
        return;
    double v[10] = {};
    Read_Doubles(line, v);
    // The old link belongs to the old kind, so it is dropped before the kind changes; a loaded
    // record has no frame until one is linked again.
    ReleaseFrame();
    m_Kind = static_cast<signed char>(Record_TruncToInt(v[0]));
    m_Value = v[1];
    m_Pos.Set(v[2], v[3], v[4]);
    InvalidateCaches();
    // Ending here or at the closing tag below leaves m_Text as it was before loading.
    if (!ar.ReadString(line))
        return;
    // A record without its text line ends here.
    if (line.Find("</TECH DEFINITION>") >= 0)
        return;
    CString text;
    Read_Quoted(line, text);
    m_Text = Record_DecodeText(text);
    // Consumed so that the next read starts after this record.
    ar.ReadString(line);  // closing line
}

// Moves the position only; a linked frame is not transformed with it.
void CTech_infos_type::Transform(const CMatrix44& m)
{
    m_Pos.Transform(m);
    InvalidateCaches();
}

// Returns GEOM_UNSET wherever the cursor is and leaves the nearest point unwritten. HitTest and
// TestBox likewise report no hit, so none of the three selects a record.
double CTech_infos_type::PickDistance(const int*, const CMatrix44*, CVector*, int)
{
    return GEOM_UNSET;
}

int CTech_infos_type::HitTest(int, const CVector*, const CMatrix44*, CVector*)
{
    return 0;
}

BYTE CTech_infos_type::GetType()
{
    return 5;
}

int CTech_infos_type::IsContourElement()
{
    return 0;
}

BYTE CTech_infos_type::TestBox(const CVector&, const CVector&)
{
    return 0;
}

CGeometrie* CTech_infos_type::Duplicate()
{
    CTech_infos_type* t = new CTech_infos_type(m_Kind, m_Value, m_Text, m_Pos);
    if (m_Frame) {
        // An owned frame is duplicated too, otherwise two records would delete the same object; a
        // frame that is only referred to is shared. SetLinkedFrame settles the copy's ownership
        // from the copied kind.
        if (m_OwnsFrame)
            t->SetLinkedFrame(static_cast<CReferentiel*>(m_Frame->Duplicate()));
        else
            t->SetLinkedFrame(m_Frame);
    }
    return t;
}

void CTech_infos_type::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Pos.x;
    y = m_Pos.y;
    z = m_Pos.z;
}

void CTech_infos_type::GetEndPoint(double& x, double& y, double& z)
{
    GetStartPoint(x, y, z);
}

void CTech_infos_type::SetStartPoint(double x, double y, double z)
{
    SetPosition(x, y, z);
}

// Start and end are the same point, so setting one after the other keeps only the last position.
void CTech_infos_type::SetEndPoint(double x, double y, double z)
{
    SetPosition(x, y, z);
}

// Leaves the output pointer unwritten, in line with CountPoints returning 0; the caller must not
// read an array from it.
void CTech_infos_type::GetPoints(int, CVector**) {}

void CTech_infos_type::SetZ(double z)
{
    m_Pos.z = z;
    InvalidateCaches();
}

int CTech_infos_type::CountPoints(double)
{
    return 0;
}

// Reports success although nothing moves.
bool CTech_infos_type::Offset(double, BYTE)
{
    return true;
}

CGeometrie* CTech_infos_type::OffsetCopyTapered(double, double, double)
{
    // A copy, as from every class: the caller owns and deletes what it gets.
    return Duplicate();
}

// The comparison is strict: with tol = 0 even the exact position answers 0.
BYTE CTech_infos_type::IsPointOn(const CVector* p, BYTE, double tol)
{
    return m_Pos.Dist(*p) < tol ? 1 : 0;
}

BYTE CTech_infos_type::IsPointOnXY(const CVector* p, BYTE, double tol)
{
    return m_Pos.DistXY(*p) < tol ? 1 : 0;
}

double CTech_infos_type::GetParameter(const CVector*)
{
    return 0.0;
}

void CTech_infos_type::GetPointAt(double, CVector* out)
{
    *out = m_Pos;
}

// The tangent, normal and direction queries write nothing, so the caller's variables keep the
// values they had.
void CTech_infos_type::GetTangentAt(const CVector*, CVector*) {}

void CTech_infos_type::GetNormalAt(const CVector*, CVector*) {}

void CTech_infos_type::GetStartDirection(double&, double&, double&) {}

void CTech_infos_type::GetEndDirection(double&, double&, double&) {}

// The projection of a point is the point itself, at distance zero, unlike PerpendicularFoot and
// NearestPoint, which answer with the record's position.
void CTech_infos_type::ProjectPoint(const CVector* p, CVector* out, const CVector*, const double*)
{
    *out = *p;
}

void CTech_infos_type::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPoint(p, out, nullptr, nullptr);
}

void CTech_infos_type::PerpendicularFoot(CVector, CVector* out)
{
    *out = m_Pos;
}

void CTech_infos_type::NearestPoint(const CVector*, CVector* out)
{
    *out = m_Pos;
}

void CTech_infos_type::FarthestPoint(const CVector*, CVector* out)
{
    *out = m_Pos;
}

void CTech_infos_type::FarthestPointFromElem(const CGeometrie*, CVector* out)
{
    *out = m_Pos;
}

void CTech_infos_type::Reverse() {}

void CTech_infos_type::Extend(BYTE, double) {}

// No polyline exists for a record; callers have to test for null, as with DuplicateFlat,
// ProjectOnPlane and SplitAtPoint.
CPolyline_type* CTech_infos_type::ToPolyline(double)
{
    return nullptr;
}

void CTech_infos_type::Translate(double dx, double dy, double dz)
{
    m_Pos = m_Pos + CVector(dx, dy, dz);
    InvalidateCaches();
}

void CTech_infos_type::ScaleXYZ(const CVector* factors)
{
    m_Pos.MulComponents(*factors);
    InvalidateCaches();
}

// Uses the vector rotation of the opposite name. RotateAxesInv is crossed the same way, so the two
// have to be changed together.
void CTech_infos_type::RotateAxes()
{
    m_Pos.RotateAxesInv();
    InvalidateCaches();
}

void CTech_infos_type::RotateAxesInv()
{
    m_Pos.RotateAxes();
    InvalidateCaches();
}

void CTech_infos_type::MirrorX() {}

// Gives the Z axis as normal but does not write the origin, even though it returns true. A null
// normal is accepted.
bool CTech_infos_type::GetStartFrame(CVector*, CVector* normal)
{
    if (normal)
        normal->Set(0, 0, 1);
    return true;
}

bool CTech_infos_type::IsInPlane(const CVector*, const CVector*)
{
    return false;
}

bool CTech_infos_type::IsFlat()
{
    return true;
}

bool CTech_infos_type::IsClosed()
{
    return false;
}

CGeometrie* CTech_infos_type::DuplicateFlat()
{
    return nullptr;
}

CGeometrie* CTech_infos_type::ProjectOnPlane(CVector, CVector)
{
    return nullptr;
}

// Unit 0 is told apart from the nonzero ones: 0 to 1 passes (false, true), 1 to 0 passes (true,
// false). Only the position is converted; m_Value keeps its number.
void CTech_infos_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    ConvertPointUnits(m_Pos, fromUnit != 0, fromUnit == 0);
    InvalidateCaches();
}

// Takes nothing from the other element; Duplicate is what carries the data over.
void CTech_infos_type::CopyFrom(const CGeometrie&) {}

CGeometrie* CTech_infos_type::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

// Stores the zero and marks it valid, so the length cache is filled as it would be for a curve.
double CTech_infos_type::ComputeLength()
{
    m_Length = 0.0;
    m_LengthValid = 1;
    return 0.0;
}
