#include "Quillo/QuilloDoc_Serial.h"

#include <locale.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "Quillo/cipher.h"
#include "Quillo/solve.h"
#include "Quillo/trace.h"
#include "Quillo/undoredo.h"

namespace {

SketchPictureSource* g_Picture = nullptr;
int g_BadKind = 0;

constexpr int kRecordBuffer = 1024;
constexpr char kPreviewOpen[] = "<PREVIEW_DATA version=\"1.0\">\n";
constexpr char kPreviewClose[] = "\n</PREVIEW_DATA>\n";

// Numbers written and read with a decimal point whatever the process locale.
class CNumericLocale {
public:
    CNumericLocale() : m_C(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (m_C)
            m_Old = uselocale(m_C);
    }
    ~CNumericLocale()
    {
        if (m_C) {
            uselocale(m_Old);
            freelocale(m_C);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_C;
    locale_t m_Old = static_cast<locale_t>(nullptr);
};

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

class RecordWriter {
public:
    RecordWriter(std::string& out, const char* key) : m_Out(out), m_Cipher(key) {}
    // A text too long for the record buffer is cut to 1015 characters and its line end.
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        unsigned char text[kRecordBuffer + 8] = {};
        va_list ap;
        va_start(ap, format);
        int n = std::vsnprintf(reinterpret_cast<char*>(text), kRecordBuffer, format, ap);
        va_end(ap);
        if (n < 0)
            n = 0;
        if (n > kRecordBuffer - 8 - 1) {
            n = kRecordBuffer - 8 - 1;
            text[n - 1] = '\n';
            text[n] = 0;
        }
        const unsigned length = m_Cipher.Encode(text, n, text);
        PutU32(m_Out, length);
        m_Out.append(reinterpret_cast<const char*>(text), length);
    }
    void Plain(const char* field, size_t size)
    {
        m_Out += "    ";
        for (size_t i = 0; i < size && field[i]; ++i)
            m_Out += (field[i] == '\r' || field[i] == '\n') ? ' ' : field[i];
        m_Out += '\n';
    }

private:
    std::string& m_Out;
    SketchCipher m_Cipher;
};

// The signed value of the flag byte, as the file holds it.
int FlagByte(uint32_t flags)
{
    return static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(flags & 0xff)));
}

}  // namespace

void SetSketchPictureSource(SketchPictureSource* source)
{
    g_Picture = source;
}

bool SketchWriteBytes(std::string& out, bool withPreview, const char* passPhrase)
{
    CNumericLocale c;
    out.clear();
    const SketchModel& m = *SK;
    for (int i = 0; i < m.entityCount; ++i)
        if (!FindEntityKind(m.entities[i].kind)) {
            SketchInternalError("QuilloDoc_Serial", 66, &g_BadKind);
            return false;
        }
    for (int i = 0; i < m.constraintCount; ++i)
        if (!FindConstraintKind(m.constraints[i].kind)) {
            SketchInternalError("QuilloDoc_Serial", 66, &g_BadKind);
            return false;
        }
    if (withPreview) {
        const std::string png = g_Picture ? g_Picture->PreviewPng() : std::string();
        out += kPreviewOpen;
        const uint64_t n = png.size();
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>((n >> (8 * i)) & 0xff);
        out += png;
        out += kPreviewClose;
    }
    RecordWriter w(out, passPhrase);
    for (int i = 0; i < m.paramCount; ++i)
        w.Record("PARAM %08x %.9f\n", m.params[i].id, m.params[i].value);
    for (int i = 0; i < m.entityCount; ++i) {
        const SketchEntity& e = m.entities[i];
        w.Record("ENTITY %s %08x %d %08x %d %d %d\n", FindEntityKind(e.kind)->keyword, e.layer, e.construction, e.id,
                 e.pointCount, e.lineCount, e.scalarCount);
        if (e.kind == ENTITY_TEXT || e.kind == ENTITY_GEOMETRY) {
            w.Plain(e.text, sizeof e.text);
            w.Plain(e.fontFile, sizeof e.fontFile);
            w.Record("    %.3f\n", e.textSpacing);
        }
    }
    for (int i = 0; i < m.constraintCount; ++i) {
        const SketchConstraint& k = m.constraints[i];
        w.Record("CONSTRAINT %s %08x %08x %.9f %08x %08x %08x %08x %08x %08x %08x %08x %.9f %.9f %d %08x\n",
                 FindConstraintKind(k.kind)->keyword, k.layer, k.id, k.value, k.pointA, k.pointB, k.paramA, k.paramB,
                 k.entityA, k.entityB, k.lineA, k.lineB, k.labelX, k.labelY, FlagByte(k.flags), k.relatedId);
    }
    for (int i = 0; i < m.layerCount && i < MAX_LAYERS; ++i)
        w.Record("LAYER %08x %s %d\n", m.layers[i].id, std::string(m.layers[i].name, strnlen(m.layers[i].name, MAX_TEXT)).c_str(),
                 m.layers[i].shown);
    // The remembered partition of the last solve, unless an edit since then took away what a
    // subset names (the reader refuses a subset whose equation or parameter is absent, so the
    // file would not open again): then none, the next solve finds its own.
    const SketchPartition& part = *rememberedPartition;
    bool current = true;
    for (int i = 0; i < part.count && i < MAX_SUBSYSTEMS && current; ++i) {
        const SketchSubsystem& s = part.subsystems[i];
        for (int k = 0; k < s.count && k < MAX_SUBSYSTEM && current; ++k) {
            const uint32_t source = s.eq[k] >> 4;
            if (source & 0x800000u) {
                bool arc = (source & ~0x8003ffu) == 0;
                if (arc) {
                    arc = false;
                    for (int e = 0; e < m.entityCount; ++e)
                        arc = arc || (m.entities[e].id == (source & 0x3ffu) && m.entities[e].kind == ENTITY_ARC);
                }
                current = arc;
            } else {
                bool found = false;
                for (int c = 0; c < m.constraintCount && !found; ++c)
                    found = m.constraints[c].id == source;
                current = found;
            }
        }
        if (current && s.count == 0) {
            bool found = false;
            for (int p = 0; p < m.paramCount && !found; ++p)
                found = m.params[p].id == static_cast<uint32_t>(s.reserved);
            current = found;
        }
    }
    for (int i = 0; current && i < part.count && i < MAX_SUBSYSTEMS; ++i) {
        const SketchSubsystem& s = part.subsystems[i];
        w.Record("REMEMBERED_SUBSET\n");
        if (s.count > 0)
            for (int k = 0; k < s.count && k < MAX_SUBSYSTEM; ++k)
                w.Record("    eq %08x\n", s.eq[k]);
        else
            w.Record("    param %08x\n", static_cast<uint32_t>(s.reserved));
    }
    return true;
}

bool SketchWriteFile(const char* path, bool withPreview, const char* passPhrase)
{
    std::string bytes;
    if (!SketchWriteBytes(bytes, withPreview, passPhrase))
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    struct stat st{};
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // A write that failed on the way (a full disk) leaves no half file; a device stays.
    if (!ok && regular)
        std::remove(path);
    return ok;
}

namespace {

struct Scratch {
    SketchModel model;
    SketchPartition partition;
};

// The reading of one file's bytes into a scratch model.
class RecordReader {
public:
    RecordReader(const std::string& bytes, const char* key, Scratch& s) : m_Bytes(bytes), m_Cipher(key), m_S(s) {}

    // False with the reason when the file is damaged.
    bool Read(std::string& why);

private:
    enum Item { END, RECORD, PLAIN, DAMAGED };
    // The next item: a record's deciphered text or a plain line.
    Item Next(std::string& text);
    bool PlainLine(std::string& line);
    bool Handle(const std::string& text, std::string& why, bool& stop);

    const std::string& m_Bytes;
    size_t m_At = 0;
    SketchCipher m_Cipher;
    Scratch& m_S;
    bool m_AnyRecord = false;
    std::string m_Why;
};

bool RecordReader::PlainLine(std::string& line)
{
    const size_t end = m_Bytes.find('\n', m_At);
    if (end == std::string::npos)
        return false;
    line = m_Bytes.substr(m_At, end - m_At);
    m_At = end + 1;
    return true;
}

RecordReader::Item RecordReader::Next(std::string& text)
{
    if (m_At >= m_Bytes.size())
        return END;
    if (m_Bytes.size() - m_At < 4) {
        m_Why = "enregistrement tronqué";
        return DAMAGED;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_Bytes.data() + m_At);
    const uint32_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (length >= kRecordBuffer) {
        if (!PlainLine(text)) {
            m_Why = "ligne tronquée";
            return DAMAGED;
        }
        return PLAIN;
    }
    m_At += 4;
    if (length % 8 != 0 || m_Bytes.size() - m_At < length) {
        m_Why = "enregistrement tronqué";
        return DAMAGED;
    }
    unsigned char buffer[kRecordBuffer + 8] = {};
    m_Cipher.Decode(m_Bytes.data() + m_At, static_cast<int>(length), buffer);
    buffer[length] = 0;
    m_At += length;
    text = reinterpret_cast<const char*>(buffer);
    return RECORD;
}

void Copy(char* field, const std::string& text, size_t skip)
{
    std::memset(field, 0, MAX_TEXT);
    if (text.size() > skip)
        std::strncpy(field, text.c_str() + skip, MAX_TEXT - 1);
}

bool RecordReader::Handle(const std::string& text, std::string& why, bool& stop)
{
    SketchModel& m = m_S.model;
    char word[64] = {};
    unsigned a = 0, b = 0;
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double v = 0;
    if (text.empty() || text[0] == ' ' || text[0] == '#')
        return true;
    const char* t = text.c_str();
    if (std::sscanf(t, "PARAM %x %lg", &a, &v) == 2) {
        if (m.paramCount >= MAX_PARAMS) {
            why = "trop de paramètres";
            return false;
        }
        SketchParam& p = m.params[m.paramCount++];
        p.id = a;
        p.value = v;
        return true;
    }
    if (std::sscanf(t, "ENTITY %63[A-Z_] %x %d %x %d %d %d", word, &a, &i1, &b, &i2, &i3, &i4) == 7) {
        if (m.entityCount >= MAX_ENTITIES) {
            why = "trop d'entités";
            return false;
        }
        SketchEntity& e = m.entities[m.entityCount++];
        e.kind = -1;
        for (const SketchKindKeyword& k : SketchEntityKinds)
            if (std::strcmp(k.keyword, word) == 0)
                e.kind = k.kind;
        e.layer = a;
        e.construction = i1;
        e.id = b;
        e.pointCount = i2;
        e.lineCount = i3;
        e.scalarCount = i4;
        if (e.kind == ENTITY_TEXT || e.kind == ENTITY_GEOMETRY) {
            std::string line;
            for (char* field : {e.text, e.fontFile}) {
                if (!PlainLine(line)) {
                    why = "texte d'entité tronqué";
                    return false;
                }
                Copy(field, line, 4);
            }
            std::string spacing;
            if (Next(spacing) != RECORD) {
                why = "espacement de texte manquant";
                return false;
            }
            e.textSpacing = std::strtod(spacing.c_str(), nullptr);
        }
        return true;
    }
    SketchConstraint k{};
    int flags = 0;
    if (std::sscanf(t, "CONSTRAINT %63[A-Z_] %x %x %lg %x %x %x %x %x %x %x %x %lg %lg %d %x", word, &k.layer, &k.id,
                    &k.value, &k.pointA, &k.pointB, &k.paramA, &k.paramB, &k.entityA, &k.entityB, &k.lineA, &k.lineB,
                    &k.labelX, &k.labelY, &flags, &k.relatedId)
        == 16) {
        if (m.constraintCount >= MAX_CONSTRAINTS) {
            why = "trop de contraintes";
            return false;
        }
        k.kind = -1;
        for (const SketchKindKeyword& kk : SketchConstraintKinds)
            if (std::strcmp(kk.keyword, word) == 0)
                k.kind = kk.kind;
        k.flags = static_cast<uint8_t>(flags);
        m.constraints[m.constraintCount++] = k;
        return true;
    }
    if (text == "REMEMBERED_SUBSET\n") {
        SketchSubsystem sub{};
        std::string next;
        Item item = Next(next);
        unsigned id = 0;
        if (item == RECORD && std::sscanf(next.c_str(), "    param %08x", &id) == 1) {
            sub.reserved = static_cast<int>(id);
            item = END;   // consumed
            next.clear();
        } else {
            while (item == RECORD && std::sscanf(next.c_str(), "    eq %08x", &id) == 1) {
                if (sub.count >= MAX_SUBSYSTEM) {
                    stop = true;
                    return true;
                }
                sub.eq[sub.count++] = id;
                item = Next(next);
            }
        }
        if (item == DAMAGED) {
            why = m_Why;
            return false;
        }
        if (sub.count == 0 && sub.reserved == 0) {
            stop = true;
            return true;
        }
        if (m_S.partition.count >= MAX_SUBSYSTEMS) {
            stop = true;
            return true;
        }
        m_S.partition.subsystems[m_S.partition.count++] = sub;
        // The item that ended the list is the next of the file.
        if (item == RECORD)
            return Handle(next, why, stop);
        if (item == PLAIN) {
            stop = next.find("VIEW_DATA") == std::string::npos;
            if (stop)
                why = "ligne inattendue";
            return !stop;   // a preview block in the middle is not a sketch file
        }
        return true;
    }
    char name[MAX_TEXT] = {};
    if (std::sscanf(t, "LAYER %08x %1023[A-Za-z_0-9] %d", &a, name, &i1) == 3) {
        if (m.layerCount >= MAX_LAYERS) {
            stop = true;
            return true;
        }
        SketchLayer& l = m.layers[m.layerCount++];
        l.id = a;
        std::memcpy(l.name, name, MAX_TEXT);
        l.shown = i1;
        return true;
    }
    // Derived records and anything else: dropped.
    return true;
}

bool RecordReader::Read(std::string& why)
{
    for (;;) {
        std::string text;
        const Item item = Next(text);
        if (item == END)
            return true;
        if (item == DAMAGED) {
            why = m_Why;
            return false;
        }
        if (item == PLAIN) {
            if (text.find("VIEW_DATA") == std::string::npos) {
                // Plain text alone is an empty file; after records it is damage.
                if (m_AnyRecord) {
                    why = "ligne inattendue";
                    return false;
                }
                return true;
            }
            if (m_Bytes.size() - m_At < 8) {
                why = "aperçu tronqué";
                return false;
            }
            uint64_t n = 0;
            for (int i = 0; i < 8; ++i)
                n |= static_cast<uint64_t>(static_cast<unsigned char>(m_Bytes[m_At + i])) << (8 * i);
            m_At += 8;
            if (n > m_Bytes.size() - m_At) {
                why = "aperçu tronqué";
                return false;
            }
            m_At += static_cast<size_t>(n);
            std::string line;
            if (!PlainLine(line) || !PlainLine(line)) {
                why = "aperçu tronqué";
                return false;
            }
            continue;
        }
        m_AnyRecord = true;
        bool stop = false;
        if (!Handle(text, why, stop))
            return false;
        if (stop)
            return true;
    }
}

// The points, lines and parameters the entities define, as a rebuild makes them.
struct Defined {
    std::set<uint32_t> points, lines, params, entities;
};

bool Check(const Scratch& s, std::string& why)
{
    const SketchModel& m = s.model;
    Defined d;
    auto point = [&d](hPoint p) {
        d.points.insert(p);
        d.params.insert(PointX(p));
        d.params.insert(PointY(p));
    };
    auto line = [&d](hLine l) {
        d.lines.insert(l);
        d.params.insert(LineAngle(l));
        d.params.insert(LineDistance(l));
    };
    point(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 1));
    d.entities.insert(REFERENCE_ENTITY);
    for (int i = 0; i < m.entityCount; ++i) {
        const SketchEntity& e = m.entities[i];
        const SketchKindKeyword* k = FindEntityKind(e.kind);
        char text[96];
        std::snprintf(text, sizeof text, "entité %08x", e.id);
        if (!k) {
            why = std::string(text) + ": genre inconnu";
            return false;
        }
        if (e.id < 1 || e.id > 1022 || !d.entities.insert(e.id).second) {
            why = std::string(text) + ": identifiant hors limites ou répété";
            return false;
        }
        const bool spline = e.kind == ENTITY_SPLINE;
        const bool fits = spline ? (e.pointCount >= 4 && e.pointCount % 2 == 0 && e.pointCount < MAX_POINTS)
                                 : e.pointCount == k->points;
        if (!fits || e.lineCount != k->lines || e.scalarCount != k->params) {
            why = std::string(text) + ": nombres de points, lignes ou paramètres faux";
            return false;
        }
        for (int p = 0; p < e.pointCount; ++p)
            point(PointKey(e.id, p));
        for (int p = 0; p < e.scalarCount; ++p)
            d.params.insert(PointKey(e.id, p));
        for (int p = 0; p < e.lineCount; ++p)
            line(PointKey(e.id, p));
    }
    if (d.points.size() > MAX_POINTS || d.lines.size() > MAX_LINES || d.params.size() > MAX_PARAMS) {
        why = "plus d'entités que l'esquisse n'en tient";
        return false;
    }
    auto kindOf = [&m](hEntity id) {
        for (int i = 0; i < m.entityCount; ++i)
            if (m.entities[i].id == id)
                return m.entities[i].kind;
        return -1;
    };
    auto curve = [&](hEntity id) { return kindOf(id) == ENTITY_CIRCLE || kindOf(id) == ENTITY_ARC; };
    auto segment = [&](hEntity id) { return kindOf(id) == ENTITY_SEGMENT; };
    // One direction: a line, a segment, or a point of an arc or a spline (with its entity).
    auto side = [&](hEntity e, hPoint p, hLine l) {
        if (l)
            return !e && !p;
        if (e && segment(e))
            return !p;
        if (!p)
            return false;
        const int pk = kindOf(EntityOf(p));
        return (pk == ENTITY_ARC || pk == ENTITY_SPLINE) && (!e || e == EntityOf(p));
    };
    // A point-to-line distance: a segment or a line, not both.
    auto toLine = [&](hEntity e, hLine l) { return e ? (!l && segment(e)) : l != 0; };
    std::set<uint32_t> constraintIds;
    for (int i = 0; i < m.constraintCount; ++i) {
        const SketchConstraint& c = m.constraints[i];
        char text[96];
        std::snprintf(text, sizeof text, "contrainte %08x", c.id);
        if (!FindConstraintKind(c.kind)) {
            why = std::string(text) + ": genre inconnu";
            return false;
        }
        if (c.id == 0 || c.id >= 0x10000000u || !constraintIds.insert(c.id).second) {
            why = std::string(text) + ": identifiant nul ou répété";
            return false;
        }
        if ((c.pointA && !d.points.count(c.pointA)) || (c.pointB && !d.points.count(c.pointB))
            || (c.paramA && !d.params.count(c.paramA)) || (c.paramB && !d.params.count(c.paramB))
            || (c.lineA && !d.lines.count(c.lineA)) || (c.lineB && !d.lines.count(c.lineB))
            || (c.entityA && !d.entities.count(c.entityA)) || (c.entityB && !d.entities.count(c.entityB))) {
            why = std::string(text) + ": nomme un point, un paramètre, une ligne ou une entité absents";
            return false;
        }
        bool ok = true;
        switch (c.kind) {
        case CONSTRAINT_PT_PT_DISTANCE:
        case CONSTRAINT_POINTS_COINCIDENT:
        case CONSTRAINT_FORCE_ANGLE:
            ok = c.pointA && c.pointB;
            break;
        case CONSTRAINT_PT_LINE_DISTANCE:
        case CONSTRAINT_POINT_ON_LINE:
            ok = c.pointA && toLine(c.entityB, c.lineB);
            break;
        case CONSTRAINT_LINE_LINE_DISTANCE:
            ok = c.entityA ? toLine(c.entityB, c.lineB) && segment(c.entityA)
                           : c.entityB ? segment(c.entityB) && c.lineA : c.lineA && c.lineB;
            break;
        case CONSTRAINT_RADIUS:
            ok = curve(c.entityA);
            break;
        case CONSTRAINT_EQUAL_RADIUS:
            ok = curve(c.entityA) && curve(c.entityB);
            break;
        case CONSTRAINT_LINE_LINE_ANGLE:
        case CONSTRAINT_PARALLEL:
        case CONSTRAINT_PERPENDICULAR:
            ok = side(c.entityA, c.pointA, c.lineA) && side(c.entityB, c.pointB, c.lineB);
            break;
        case CONSTRAINT_AT_MIDPOINT:
            ok = c.pointA && segment(c.entityA);
            break;
        case CONSTRAINT_EQUAL_LENGTH:
            ok = segment(c.entityA) && segment(c.entityB);
            break;
        case CONSTRAINT_ON_CIRCLE:
            ok = c.pointA && curve(c.entityA);
            break;
        case CONSTRAINT_SYMMETRIC:
            ok = c.pointA && c.pointB && c.lineA;
            break;
        case CONSTRAINT_HORIZONTAL:
        case CONSTRAINT_VERTICAL:
            ok = c.lineA || (c.pointA && c.pointB);
            break;
        case CONSTRAINT_FORCE_PARAM:
            ok = c.paramA != 0;
            break;
        default:
            break;
        }
        if (!ok) {
            why = std::string(text) + ": références qui ne conviennent pas à son genre";
            return false;
        }
    }
    // Equations come from constraints (id << 4) and from arcs ((id | 0x800000) << 4).
    for (int i = 0; i < s.partition.count; ++i) {
        const SketchSubsystem& sub = s.partition.subsystems[i];
        for (int k = 0; k < sub.count; ++k) {
            const uint32_t source = sub.eq[k] >> 4;
            const bool known = (source & 0x800000u) ? kindOf(source & 0x3ffu) == ENTITY_ARC && (source & ~0x8003ffu) == 0
                                                    : constraintIds.count(source) > 0;
            if (!known) {
                char text[96];
                std::snprintf(text, sizeof text, "sous-système %d: équation %08x absente", i + 1, sub.eq[k]);
                why = text;
                return false;
            }
        }
        if (sub.count == 0 && !d.params.count(static_cast<uint32_t>(sub.reserved))) {
            why = "sous-système: paramètre absent";
            return false;
        }
    }
    return true;
}

}  // namespace

bool SketchReadBytes(const std::string& bytes, const char* fileName, const char* passPhrase, std::string* error)
{
    CNumericLocale c;
    auto scratch = std::make_unique<Scratch>();
    std::memset(scratch.get(), 0, sizeof(Scratch));
    std::string why;
    {
        RecordReader reader(bytes, passPhrase, *scratch);
        if (!reader.Read(why) || !Check(*scratch, why)) {
            if (error)
                *error = std::string("Le fichier ") + (fileName ? fileName : "") + " est endommagé (" + why + ").";
            return false;
        }
    }
    // The file is whole: it becomes the sketch, its values kept through the rebuild.
    SketchModel& m = *SK;
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.entities, scratch->model.entities, sizeof m.entities);
    m.entityCount = scratch->model.entityCount;
    std::memcpy(m.constraints, scratch->model.constraints, sizeof m.constraints);
    m.constraintCount = scratch->model.constraintCount;
    std::memcpy(m.layers, scratch->model.layers, sizeof m.layers);
    m.layerCount = scratch->model.layerCount;
    std::memcpy(m.params, scratch->model.params, sizeof m.params);
    m.paramCount = scratch->model.paramCount;
    *rememberedPartition = scratch->partition;
    SketchRebuildParams();
    // Values of parameters the file gives (the datum's included) are the file's.
    for (int i = 0; i < preRebuildParams.count; ++i)
        SketchSetParam(preRebuildParams.params[i].id, preRebuildParams.params[i].value);
    UndoReset();
    m.changedSinceSolve = 1;
    return true;
}

bool SketchReadFile(const char* path, const char* passPhrase)
{
    std::string bytes, error;
    FILE* f = std::fopen(path, "rb");
    struct stat st{};
    if (!f || ::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (f)
            std::fclose(f);
        ErrorBox("Impossible de lire le fichier %s.", path);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    if (!SketchReadBytes(bytes, path, passPhrase, &error)) {
        ErrorBox("%s", error.c_str());
        DebugTrace("%s", error.c_str());
        return false;
    }
    return true;
}
