#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/Blowfish.h"
#include "document/SketchModel.h"

const char* const kSketchPassPhrase = "Mot cle du format zonal Bakfirtu numero sept onze";

namespace {

[[noreturn]] void UnknownKind()
{
    std::fprintf(stderr, "Dans le fichier .\\Quillo\\_loadsave ligne %d\n", 66);
    std::exit(-1);
}

void WriteRecord(std::FILE* f, CBlowfish& cipher, const CString& line)
{
    const int n = line.GetLength();
    std::vector<unsigned char> buffer(static_cast<size_t>((n + 7) / 8 * 8) + 8, 0);
    const int rounded = cipher.Encipher(reinterpret_cast<const unsigned char*>(line.GetString()), n, buffer.data());
    const unsigned char size[4] = {static_cast<unsigned char>(rounded), static_cast<unsigned char>(rounded >> 8),
                                   static_cast<unsigned char>(rounded >> 16), static_cast<unsigned char>(rounded >> 24)};
    std::fwrite(size, 1, 4, f);
    std::fwrite(buffer.data(), 1, static_cast<size_t>(rounded), f);
}

void WritePlainText(std::FILE* f, CString text)
{
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    std::fprintf(f, "    %s\n", text.GetString());
}

}  // namespace

int WriteSketchFile(const char* path)
{
    CBlowfish cipher(kSketchPassPhrase);
    std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f)
        return 0;
    const SketchModel& m = Sketch();
    CString line;
    for (const SketchParam& p : m.params) {
        line.Format("PARAM %08x %.9f\n", p.key, p.value);
        WriteRecord(f, cipher, line);
    }
    for (const SketchEntity& e : m.entities) {
        const char* keyword = SketchEntityKeyword(e.kind);
        if (!keyword)
            UnknownKind();
        line.Format("ENTITY %s %08x %d %08x %d %d %d\n", keyword, e.layer, e.extra, e.id, e.points, e.lines, e.params);
        WriteRecord(f, cipher, line);
        if (e.kind == SK_TEXT || e.kind == SK_GEOMETRY) {
            WritePlainText(f, e.text1);
            WritePlainText(f, e.text2);
            line.Format("    %.3f\n", e.textHeight);
            WriteRecord(f, cipher, line);
        }
    }
    for (const SketchConstraint& c : m.constraints) {
        const char* keyword = SketchConstraintKeyword(c.kind);
        if (!keyword)
            UnknownKind();
        line.Format("CONSTRAINT %s %08x %08x %.9f %08x %08x %08x %08x %08x %08x %08x %08x %.9f %.9f %d %08x\n", keyword,
                    c.layer, c.id, c.value, c.ids[0], c.ids[1], c.ids[2], c.ids[3], c.ids[4], c.ids[5], c.ids[6], c.ids[7],
                    c.d[0], c.d[1], static_cast<int>(c.flags), c.extra);
        WriteRecord(f, cipher, line);
    }
    for (const SketchLayer& l : m.layers) {
        line.Format("LAYER %08x %s %d\n", l.id, l.name.GetString(), l.shown);
        WriteRecord(f, cipher, line);
    }
    std::fclose(f);
    return 1;
}
