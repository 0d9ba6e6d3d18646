#include "document/SketchFile.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "Quillo/cipher.h"
#include "document/KaldoApp.h"

namespace {

SketchParam g_Saved[MAX_PARAMS];
int g_SavedCount = 0;
bool g_Refused = false;
// Internal errors shown per table (parameters, points, lines, constraints).
int g_Shown[4] = {};

SketchModel& Model()
{
    static SketchModel own{};
    if (!SK)
        SK = &own;
    return *SK;
}

void DebugTrace(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

// A key given twice: shown and traced at most three times per table.
void InternalError(int table, const char* file, int line)
{
    char text[128];
    if (g_Shown[table] >= 3)
        return;
    ++g_Shown[table];
    std::snprintf(text, sizeof text, "Erreur interne dans le fichier .\\Quillo\\%s ligne %d", file, line);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    std::snprintf(text, sizeof text, "dans le fichier .\\Quillo\\%s ligne %d", file, line);
    DebugTrace(text);
}

// A table limit or an unknown kind: the hand-over is refused with the message, the program
// goes on (the unsaved document is kept).
void LimitError(const char* file, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, "dans le fichier .\\Quillo\\%s ligne %d", file, line);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    std::snprintf(text, sizeof text, "Dans le fichier .\\Quillo\\%s ligne %d", file, line);
    DebugTrace(text);
    g_Refused = true;
}

bool HasParam(hParam key)
{
    const SketchModel& m = Model();
    for (int i = 0; i < m.paramCount; ++i)
        if (m.params[i].id == key)
            return true;
    return false;
}

}  // namespace

void SketchReset()
{
    SketchModel& m = Model();
    std::memset(&m, 0, sizeof m);
    g_SavedCount = 0;
    g_Refused = false;
    for (int& n : g_Shown)
        n = 0;
}

bool SketchHandOverRefused()
{
    return g_Refused;
}

void SetParamValue(double value, hParam key)
{
    SketchModel& m = Model();
    const int slot = m.paramCache[key % PARAM_CACHE_SLOTS];
    if (slot >= 0 && slot < m.paramCount && m.params[slot].id == key) {
        m.params[slot].value = value;
        return;
    }
    for (int i = 0; i < m.paramCount; ++i)
        if (m.params[i].id == key) {
            m.params[i].value = value;
            return;
        }
}

void SetPointParams(double x, double y, hPoint point)
{
    SetParamValue(x, PointX(point));
    SetParamValue(y, PointY(point));
}

bool AddParam(hParam key)
{
    SketchModel& m = Model();
    if (HasParam(key)) {
        InternalError(0, "_sketch", 140);
        return false;
    }
    if (m.paramCount > MAX_PARAMS - 1) {
        LimitError("_sketch", 146);
        return false;
    }
    SketchParam p{};
    p.id = key;
    for (int i = 0; i < g_SavedCount; ++i)
        if (g_Saved[i].id == key) {
            p.value = g_Saved[i].value;
            break;
        }
    m.params[m.paramCount++] = p;
    return true;
}

bool AddPoint(hPoint key)
{
    SketchModel& m = Model();
    for (int i = 0; i < m.pointIdCount; ++i)
        if (m.pointIds[i] == key) {
            InternalError(1, "_sketch", 158);
            return false;
        }
    if (m.pointIdCount >= MAX_POINTS) {
        LimitError("_sketch", 164);
        return false;
    }
    m.pointIds[m.pointIdCount++] = key;
    return true;
}

bool AddLine(hLine key)
{
    SketchModel& m = Model();
    for (int i = 0; i < m.lineIdCount; ++i)
        if (m.lineIds[i] == key) {
            InternalError(2, "_sketch", 174);
            return false;
        }
    if (m.lineIdCount >= MAX_LINES) {
        LimitError("_sketch", 180);
        return false;
    }
    m.lineIds[m.lineIdCount++] = key;
    return true;
}

void SetReferenceParams()
{
    const hPoint origin = PointKey(REFERENCE_ENTITY, 0);
    SetPointParams(0, 0, origin);
    SetParamValue(0, LineAngle(PointKey(REFERENCE_ENTITY, 0)));
    SetParamValue(0, LineDistance(PointKey(REFERENCE_ENTITY, 0)));
    SetParamValue(1.5707963267948966, LineAngle(PointKey(REFERENCE_ENTITY, 1)));
    SetParamValue(0, LineDistance(PointKey(REFERENCE_ENTITY, 1)));
}

void RebuildParams()
{
    SketchModel& m = Model();
    std::memcpy(g_Saved, m.params, sizeof(SketchParam) * static_cast<size_t>(m.paramCount));
    g_SavedCount = m.paramCount;
    m.paramCount = m.pointIdCount = m.lineIdCount = 0;
    auto point = [](hPoint p) {
        AddPoint(p);
        AddParam(PointX(p));
        AddParam(PointY(p));
    };
    auto line = [](hLine l) {
        AddLine(l);
        AddParam(LineAngle(l));
        AddParam(LineDistance(l));
    };
    point(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 1));
    SetReferenceParams();
    for (int i = 0; i < m.entityCount; ++i) {
        const SketchEntity& e = m.entities[i];
        for (int k = 0; k < e.pointCount; ++k)
            point(PointKey(e.id, k));
        for (int k = 0; k < e.scalarCount; ++k)
            AddParam(PointKey(e.id, k));
        for (int k = 0; k < e.lineCount; ++k)
            line(PointKey(e.id, k));
    }
}

hEntity AddEntity(const SketchEntity& record)
{
    SketchModel& m = Model();
    if (m.entityCount >= MAX_ENTITIES) {
        LimitError("_sketch", 378);
        return 0;
    }
    hEntity id = 0;
    for (int i = 0; i < m.entityCount; ++i)
        if (m.entities[i].id > id)
            id = m.entities[i].id;
    ++id;
    SketchEntity& e = m.entities[m.entityCount++];
    e = record;
    e.id = id;
    e.layer = 1;
    m.changedSinceSolve = 1;
    return id;
}

hEntity AddEntityOfKind(int kind)
{
    const SketchKindKeyword* k = FindEntityKind(kind);
    if (!k) {
        LimitError("_sketch", 419);
        return 0;
    }
    SketchEntity e{};
    e.kind = kind;
    e.pointCount = k->points;
    e.lineCount = k->lines;
    e.scalarCount = k->params;
    e.textSpacing = 0;
    const hEntity id = AddEntity(e);
    if (id)
        RebuildParams();
    return id;
}

bool AddConstraint(const SketchConstraint& record)
{
    SketchModel& m = Model();
    // The table holds 512 records: one more refuses the hand-over.
    if (m.constraintCount >= MAX_CONSTRAINTS) {
        LimitError("_sketch", 0);
        return false;
    }
    hConstraint id = 0;
    for (int i = 0; i < m.constraintCount; ++i)
        if (m.constraints[i].id > id)
            id = m.constraints[i].id;
    SketchConstraint& c = m.constraints[m.constraintCount++];
    c = record;
    c.id = id + 1;
    c.layer = 1;
    m.changedSinceSolve = 1;
    
    return true;
}

void ClearConstraintRecord(SketchConstraint& c)
{
    c.value = 0;
    c.pointA = c.pointB = 0;
    c.paramA = c.paramB = 0;
    c.entityA = c.entityB = 0;
    c.lineA = c.lineB = 0;
    c.labelX = c.labelY = 0;
    c.flags = 0;
    c.relatedId = 0;
}

bool AddCoincidentConstraint(hPoint a, hPoint b)
{
    if (a == b) {
        InternalError(3, "_constraint", 609);
        return false;
    }
    SketchConstraint c{};
    ClearConstraintRecord(c);
    c.kind = CONSTRAINT_POINTS_COINCIDENT;
    c.pointA = a;
    c.pointB = b;
    return AddConstraint(c);
}

CString SketchPassPhrase()
{
    char buffer[256] = {};
    if (ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", buffer, sizeof buffer, "SketchPassPhrase") == 0
        && buffer[0])
        return CString(buffer);
    return CString(kSketchPassPhrase);
}

namespace {

// One file being written: each record line enciphered whole after its rounded length.
class CSketchWriter {
public:
    CSketchWriter(FILE* f, const CString& key) : m_File(f), m_Cipher(key.GetString()) {}

    void Record(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (n < 0) {
            va_end(again);
            m_Failed = true;
            return;
        }
        std::vector<unsigned char> buffer(static_cast<size_t>(n) + 8 + 1, 0);
        std::vsnprintf(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(n) + 1, format, again);
        va_end(again);
        const int length = m_Cipher.Encipher(buffer.data(), n, buffer.data());
        const unsigned char prefix[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                         static_cast<unsigned char>(length >> 16),
                                         static_cast<unsigned char>(length >> 24)};
        Write(prefix, 4);
        Write(buffer.data(), static_cast<size_t>(length));
    }
    // Four blanks, the text with its line breaks turned into blanks, a newline.
    void Plain(const char* text)
    {
        std::string line = "    ";
        for (const char* c = text; *c; ++c)
            line += (*c == '\r' || *c == '\n') ? ' ' : *c;
        line += '\n';
        Write(line.data(), line.size());
    }
    bool Failed() const { return m_Failed; }

private:
    void Write(const void* data, size_t n)
    {
        if (std::fwrite(data, 1, n, m_File) != n)
            m_Failed = true;
    }
    FILE* m_File;
    CBlowfish m_Cipher;
    bool m_Failed = false;
};

// The text of a table field: at most its size, always ended.
std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

}  // namespace

int WriteSketchFile(const char* path)
{
    if (g_Refused)
        return 0;
    SketchModel& m = Model();
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    // Only a file of its own is removed after a failure, never a device such as /dev/full.
    struct stat st{};
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    bool ok = true;
    {
        CSketchWriter w(f, SketchPassPhrase());
        for (int i = 0; i < m.paramCount; ++i)
            w.Record("PARAM %08x %.9f\n", m.params[i].id, m.params[i].value);
        for (int i = 0; i < m.entityCount && ok; ++i) {
            const SketchEntity& e = m.entities[i];
            const SketchKindKeyword* k = FindEntityKind(e.kind);
            if (!k) {
                LimitError("_loadsave", 66);
                ok = false;
                break;
            }
            w.Record("ENTITY %s %08x %d %08x %d %d %d\n", k->keyword, e.layer, e.construction, e.id, e.pointCount, e.lineCount,
                     e.scalarCount);
            if (e.kind == ENTITY_TEXT || e.kind == ENTITY_GEOMETRY) {
                w.Plain(FieldText(e.text, sizeof e.text).c_str());
                w.Plain(FieldText(e.fontFile, sizeof e.fontFile).c_str());
                w.Record("    %.3f\n", e.textSpacing);
            }
        }
        for (int i = 0; i < m.constraintCount && ok; ++i) {
            const SketchConstraint& c = m.constraints[i];
            const SketchKindKeyword* k = FindConstraintKind(c.kind);
            if (!k) {
                LimitError("_loadsave", 66);
                ok = false;
                break;
            }
            w.Record("CONSTRAINT %s %08x %08x %.9f %08x %08x %08x %08x %08x %08x %08x %08x %.9f %.9f %d %08x\n",
                     k->keyword, c.layer, c.id, c.value, c.pointA, c.pointB, c.paramA, c.paramB, c.entityA, c.entityB, c.lineA,
                     c.lineB, c.labelX, c.labelY, static_cast<int>(c.flags), c.relatedId);
        }
        for (int i = 0; i < m.layerCount && i < MAX_LAYERS && ok; ++i)
            w.Record("LAYER %08x %s %d\n", m.layers[i].id, FieldText(m.layers[i].name, sizeof m.layers[i].name).c_str(),
                     m.layers[i].shown);
        ok = ok && !w.Failed();
    }
    // A write that failed on the way (a full disk) leaves no half file.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok && regular)
        std::remove(path);
    return ok ? 1 : 0;
}
