/*
 * Holds the sketch as flat tables and offers the operations that fill them. The entities are the
 * source: RebuildParams derives the point, line and parameter tables from them and carries values
 * over by key. AddEntityOfKind appends an entity and rebuilds at once, so its parameters exist
 * when the caller sets them. A repeated key is reported and skipped, while a full point, line,
 * parameter or entity table ends the program.
 */
#include "document/SketchModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/msgbox.h"

namespace {

const char* const kEntityKeywords[8] = {"POINT", "LINE", "SEGMENT", "CIRCLE", "ARC", "SPLINE", "TEXT", "GEOMETRY"};
// The position in each keyword table is the kind's code, so the order must match the enums in the
// header.
const char* const kConstraintKeywords[20] = {
    "PT_PT_DISTANCE", "POINTS_COINCIDENT", "PT_LINE_DISTANCE", "LINE_LINE_DISTANCE", "POINT_ON_LINE", "RADIUS",
    "LINE_LINE_ANGLE", "AT_MIDPOINT", "EQUAL_LENGTH", "EQUAL_RADIUS", "ON_CIRCLE", "PARALLEL", "PERPENDICULAR",
    "SYMMETRIC", "HORIZONTAL", "VERTICAL", "FORCE_PARAM", "FORCE_ANGLE", "SCALE_MM", "SCALE_INCH"};
// Points, lines and parameters of a new entity, by kind.
const int kShape[8][3] = {{1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 0, 1}, {3, 0, 0}, {4, 0, 0}, {2, 0, 0}, {2, 0, 0}};

// A limit or a missing kind: reported, then the program ends.
[[noreturn]] void Fatal(const char* source, int line)
{
    CString text;
    text.Format("dans le fichier .\\Quillo\\%s ligne %d", source, line);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    // Since this never returns, callers need no exit path after a failed limit test.
    std::exit(-1);
}

}  // namespace

const char* SketchEntityKeyword(int kind) { return kind >= 0 && kind < 8 ? kEntityKeywords[kind] : nullptr; }
const char* SketchConstraintKeyword(int kind) { return kind >= 0 && kind < 20 ? kConstraintKeywords[kind] : nullptr; }

void SketchModel::InternalError(int table, const char* source, int line)
{
    // Each error is counted, but the first three per table are the ones shown.
    if (reported[table]++ >= 3)
        return;
    CString text;
    text.Format("Erreur interne dans le fichier .\\Quillo\\%s ligne %d", source, line);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void SketchModel::Clear()
{
    params.clear();
    saved.clear();
    points.clear();
    lines.clear();
    entities.clear();
    constraints.clear();
    layers.clear();
    for (int& slot : cache)
        slot = 0;
    modified = false;
}

void SketchModel::SetParamValue(double value, uint32_t key)
{
    const int slot = cache[key % CACHE_SLOTS];
    // The cached slot is just a hint: it is used when it lies in range and holds this very key,
    // otherwise the table is searched. An unknown key changes nothing.
    if (slot >= 0 && slot < static_cast<int>(params.size()) && params[static_cast<size_t>(slot)].key == key) {
        params[static_cast<size_t>(slot)].value = value;
        return;
    }
    for (SketchParam& p : params)
        if (p.key == key) {
            p.value = value;
            return;
        }
}

void SketchModel::SetPointParams(double x, double y, uint32_t pointKey)
{
    SetParamValue(x, pointKey | SK_PARAM_X);
    SetParamValue(y, pointKey | SK_PARAM_Y);
}

double SketchModel::GetParamValue(uint32_t key) const
{
    for (const SketchParam& p : params)
        if (p.key == key)
            return p.value;
    // A missing parameter reads the same as one holding 0; HasParam tells them apart.
    return 0;
}

bool SketchModel::HasParam(uint32_t key) const
{
    for (const SketchParam& p : params)
        if (p.key == key)
            return true;
    return false;
}

void SketchModel::AddParam(uint32_t key)
{
    if (HasParam(key)) {
        InternalError(0, "_sketch", 140);
        return;
    }
    // The 512th parameter still fits. With segments alone, the reference takes 6 and each segment
    // 4: 126 segments make 510, and the 127th ends the program here.
    if (params.size() > MAX_PARAMS - 1)
        Fatal("_sketch", 146);
    SketchParam p;
    p.key = key;
    // During a rebuild this brings back the value the key had before; a key not seen before starts
    // at 0.
    for (const SketchParam& s : saved)
        if (s.key == key) {
            p.value = s.value;
            break;
        }
    params.push_back(p);
}

void SketchModel::AddPoint(uint32_t key)
{
    for (uint32_t k : points)
        if (k == key) {
            InternalError(1, "_sketch", 158);
            return;
        }
    if (points.size() >= MAX_POINTS)
        Fatal("_sketch", 164);
    points.push_back(key);
}

void SketchModel::AddLine(uint32_t key)
{
    for (uint32_t k : lines)
        if (k == key) {
            InternalError(2, "_sketch", 174);
            return;
        }
    if (lines.size() >= MAX_LINES)
        Fatal("_sketch", 180);
    lines.push_back(key);
}

void SketchModel::SetReferenceParams()
{
    // The origin point and the first axis share one key, 0x03ff0000, and differ by the parameter
    // bits. The axes have angles 0 and pi/2, both at distance 0.
    const uint32_t o = SketchKey(SK_REFERENCE, 0), l2 = SketchKey(SK_REFERENCE, 1);
    SetParamValue(0, o | SK_PARAM_X);
    SetParamValue(0, o | SK_PARAM_Y);
    SetParamValue(0, o | SK_PARAM_ANGLE);
    SetParamValue(0, o | SK_PARAM_DISTANCE);
    SetParamValue(std::acos(-1.0) / 2, l2 | SK_PARAM_ANGLE);
    SetParamValue(0, l2 | SK_PARAM_DISTANCE);
}

void SketchModel::RebuildParams()
{
    // The copy must be taken before the tables are cleared, as AddParam reads the old values from
    // it.
    saved = params;
    params.clear();
    points.clear();
    lines.clear();
    const uint32_t o = SketchKey(SK_REFERENCE, 0), l2 = SketchKey(SK_REFERENCE, 1);
    AddPoint(o);
    AddParam(o | SK_PARAM_X);
    AddParam(o | SK_PARAM_Y);
    AddLine(o);
    AddParam(o | SK_PARAM_ANGLE);
    AddParam(o | SK_PARAM_DISTANCE);
    AddLine(l2);
    AddParam(l2 | SK_PARAM_ANGLE);
    AddParam(l2 | SK_PARAM_DISTANCE);
    // Runs once the reference parameters are in the table, since SetParamValue ignores absent
    // keys. It also undoes any value carried over for them.
    SetReferenceParams();
    for (const SketchEntity& e : entities) {
        for (int k = 0; k < e.points; ++k) {
            // For a circle with id 3 the centre's key is 0x00030000, its x 0x10030000 and its y
            // 0x20030000. The radius, added by the next loop, uses 0x00030000 itself.
            const uint32_t key = SketchKey(e.id, static_cast<uint32_t>(k));
            AddPoint(key);
            AddParam(key | SK_PARAM_X);
            AddParam(key | SK_PARAM_Y);
        }
        for (int k = 0; k < e.params; ++k)
            AddParam(SketchKey(e.id, static_cast<uint32_t>(k)));
        for (int k = 0; k < e.lines; ++k) {
            const uint32_t key = SketchKey(e.id, static_cast<uint32_t>(k));
            AddLine(key);
            AddParam(key | SK_PARAM_ANGLE);
            AddParam(key | SK_PARAM_DISTANCE);
        }
    }
}

uint32_t SketchModel::AddEntity(const SketchEntity& record)
{
    if (entities.size() >= MAX_ENTITIES)
        Fatal("_sketch", 378);
    // The id follows the highest one in use rather than the count, so it stays unique when the ids
    // have gaps; an empty table gives 1. The derived tables are not touched: a caller using this
    // directly has to call RebuildParams.
    uint32_t highest = 0;
    for (const SketchEntity& e : entities)
        highest = std::max(highest, e.id);
    SketchEntity e = record;
    e.id = highest + 1;
    e.layer = 1;
    entities.push_back(e);
    modified = true;
    return e.id;
}

uint32_t SketchModel::AddEntityOfKind(int kind)
{
    if (kind < 0 || kind >= 8)
        Fatal("_sketch", 419);
    SketchEntity e;
    e.kind = kind;
    e.points = kShape[kind][0];
    e.lines = kShape[kind][1];
    e.params = kShape[kind][2];
    const uint32_t id = AddEntity(e);
    // Gives the new entity its points, lines and parameters, at 0 until they are set.
    RebuildParams();
    return id;
}

void SketchModel::AddConstraint(const SketchConstraint& record)
{
    uint32_t highest = 0;
    for (const SketchConstraint& c : constraints)
        highest = std::max(highest, c.id);
    SketchConstraint c = record;
    c.id = highest + 1;
    c.layer = 1;
    constraints.push_back(c);
    modified = true;
}

void SketchModel::ClearConstraintRecord(SketchConstraint& record)
{
    // The id, kind and layer are left as they are, so the kind has to be set by the caller.
    record.value = 0;
    for (uint32_t& id : record.ids)
        id = 0;
    record.d[0] = record.d[1] = 0;
    record.flags = 0;
    record.extra = 0;
}

void SketchModel::AddCoincidentConstraint(uint32_t a, uint32_t b)
{
    if (a == b) {
        InternalError(3, "_constraint", 609);
        return;
    }
    SketchConstraint c;
    ClearConstraintRecord(c);
    c.kind = SKC_POINTS_COINCIDENT;
    c.ids[0] = a;
    c.ids[1] = b;
    AddConstraint(c);
}

SketchModel& Sketch()
{
    // Built on the first call and shared by all callers from then on.
    static SketchModel model;
    return model;
}
