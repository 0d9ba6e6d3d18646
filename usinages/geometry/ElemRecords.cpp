/*
 * Reads text element records from an archive into a list, and converts point blocks to and from a
 * fixed byte order. A definition line is matched against the built-in kinds, then against the
 * registered ones, and the new element's Serialize reads the rest of its record. A Serialize
 * refuses its record through Record_SetFailed, and ReadElemList takes that flag right after the
 * call. The flag and the registered kinds are one state for the whole program, whichever archive
 * is being read.
 */
#include "geometry/ElemRecords.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CString.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

static_assert(sizeof(CVector) == 24, "a raw point is three doubles");

namespace {

bool g_recordFailed = false;

// A static inside the function is built at the first call, so kinds can be registered even while
// other static objects are being initialised.
std::vector<CElemRecordKind>& ExtraKinds()
{
    static std::vector<CElemRecordKind> kinds;
    return kinds;
}

bool BeginsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

void StoreLE(double v, unsigned char* out)
{
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Shifting instead of copying memory gives the same file bytes on any machine: 1.0 becomes six
    // zero bytes, then F0 and 3F.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double LoadLE(const unsigned char* in)
{
    unsigned long long bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | in[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

void Record_SetFailed()
{
    g_recordFailed = true;
}

bool Record_TakeFailed()
{
    const bool f = g_recordFailed;
    g_recordFailed = false;
    return f;
}

bool Record_CountFits(CArchive& ar, double count, UINT bytesPerItem, UINT* out)
{
    // These tests come before the cast because converting a NaN or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(count) || count < 0.0 || count != std::floor(count))
        return false;
    if (count > static_cast<double>(UINT_MAX))
        return false;
    const ULONGLONG n = static_cast<ULONGLONG>(count);
    // Dividing the bytes left, rather than multiplying n, cannot overflow: 100 bytes left at 24
    // per item allow 4 items. A bytesPerItem of 0 skips this bound.
    if (bytesPerItem && n > ar.GetBytesLeft() / bytesPerItem)
        return false;
    *out = static_cast<UINT>(n);
    return true;
}

void Record_WritePoints(CArchive& ar, const CVector* points, UINT count)
{
    if (!points || count == 0)
        return;
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * 24);
    for (UINT i = 0; i < count; ++i) {
        StoreLE(points[i].x, &bytes[24 * static_cast<size_t>(i)]);
        StoreLE(points[i].y, &bytes[24 * static_cast<size_t>(i) + 8]);
        StoreLE(points[i].z, &bytes[24 * static_cast<size_t>(i) + 16]);
    }
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

bool Record_ReadPoints(CArchive& ar, CVector* points, UINT count)
{
    if (count == 0)
        return true;
    if (!points)
        return false;
    unsigned char buf[24];
    for (UINT i = 0; i < count; ++i) {
        // Each point is read whole before it is set, so a short read leaves that point and the
        // later ones unchanged.
        if (ar.Read(buf, 24) != 24)
            return false;
        points[i].Set(LoadLE(buf), LoadLE(buf + 8), LoadLE(buf + 16));
    }
    return true;
}

void RegisterElemRecordKind(const CElemRecordKind& kind)
{
    ExtraKinds().push_back(kind);
}

namespace {

CObject* NewPoint()
{
    return new CPoint_type();
}

CObject* NewSegment()
{
    return new CSegment_type();
}

CObject* NewArc()
{
    return new CArc_type();
}

CObject* NewSpline()
{
    return new CSpline_type();
}

// In the order in which a definition line is tried.
const CElemRecordKind kBuiltInKinds[] = {
    {"POINT DEFINITION", false, &NewPoint},
    {"SEG DEFINITION", false, &NewSegment},
    {"ARC DEFINITION", false, &NewArc},
    {"CIRCLE DEFINITION", false, &NewArc},
    {"SPL DEFINITION", true, &NewSpline},
};

// The first match wins, so a registered tag is not reached by a line that a built-in kind already
// takes. Registered creators are checked by dynamic_cast because they may return any CObject.
CGraphicElem* CreateFor(const CString& line)
{
    auto matches = [&line](const CElemRecordKind& k) {
        return k.anywhere ? line.Find(k.tag) >= 0 : BeginsWith(line, k.tag);
    };
    for (const CElemRecordKind& k : kBuiltInKinds)
        if (matches(k))
            return static_cast<CGraphicElem*>(k.create());
    for (const CElemRecordKind& k : ExtraKinds())
        if (matches(k))
            return dynamic_cast<CGraphicElem*>(k.create());
    return nullptr;
}

}  // namespace

int ReadElemList(CArchive& ar, CGrElemTree* list, const char* closing)
{
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw, line, value) == 0)
            continue;  // "!" comment
        CGraphicElem* e = CreateFor(line);
        if (!e) {
            // Tested only when no kind matches, so closing text within a definition line does not
            // end the list. Other unknown lines are skipped.
            if (closing && *closing && line.Find(closing) >= 0)
                return ELEMLIST_CLOSED;
            continue;
        }
        // Clears a failure left by earlier reading, which would otherwise be charged to this
        // record.
        Record_TakeFailed();
        e->Serialize(ar);
        if (Record_TakeFailed()) {
            delete e;
            return ELEMLIST_BAD_RECORD;
        }
        if (CSpline_type* spline = dynamic_cast<CSpline_type*>(e); spline && spline->GetMark() == 1) {
            // Marked for reduction by its closing line.
            spline->SetRole(0);
            CGeometrie* reduced = spline->ReduceToPrimitive();
            // The reduction can return the spline itself, which must then not be deleted, another
            // element that replaces it, or null, which drops the record.
            if (reduced != spline) {
                delete spline;
                e = reduced;
                if (!e)
                    continue;
            }
        }
        // Set after the reduction so that the ID reaches the element that took the spline's place.
        if (line.Find(" ID=") >= 0) {
            int id = 0;
            Read_Int(line, id);
            e->SetId(id);
        }
        // Without a list the records are still read, which moves the archive past them.
        if (list)
            list->AddTail(e);
        else
            delete e;
    }
    return ELEMLIST_END_OF_FILE;
}

CGraphicElem* Record_CreateElement(const CString& line)
{
    return CreateFor(line);
}
