// Writes the window tests' sketches with the model library: "slot" (the dimensioned slot,
// solved), "rectangle" (a closed rectangle of 40 x 20 mm, corner at the origin, counter-
// clockwise, its corners coincident and its sides horizontal and vertical, no dimension) or
// "text" (one text entity "Abc" in the default font), "conflicts" (two separate contradictions,
// unsolved) or "damaged" (a file the reader refuses).
//   quillo_sketch_fixture slot|rectangle|text|conflicts|damaged PATH
#include "../SlotSketch.h"

#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/solve.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string kind = argv[1];
    if (kind == "damaged") {
        FILE* f = std::fopen(argv[2], "wb");
        if (!f)
            return 1;
        static const char bad[] = "<PREVIEW_DATA version=\"1.0\">\n\x05\x00\x00\x00\x00\x00\x00\x00abcde\n</PREVIEW_DATA>\nnot a record\n";
        std::fwrite(bad, 1, sizeof bad - 1, f);
        return std::fclose(f) == 0 ? 0 : 1;
    }
    auto model = std::make_unique<SketchModel>();
    std::memset(model.get(), 0, sizeof(SketchModel));
    SK = model.get();
    SketchRebuildParams();
    SketchLayer& l = SK->layers[SK->layerCount++];
    l.id = 1;
    std::strcpy(l.name, "Layer00000001");
    l.shown = 1;
    if (kind == "text") {
        const hEntity t = SketchNewEntity(ENTITY_TEXT);
        SketchSetPoint(PointKey(t, 0), 0, 0);
        SketchSetPoint(PointKey(t, 1), 40000, 0);
        SketchSolve();
        return SketchWriteFile(argv[2], true, kSketchPassPhrase) ? 0 : 1;
    }
    if (kind == "rectangle") {
        const double xs[4] = {0, 40000, 40000, 0}, ys[4] = {0, 0, 20000, 20000};
        hEntity side[4];
        for (int i = 0; i < 4; ++i) {
            side[i] = SketchNewEntity(ENTITY_SEGMENT);
            SketchSetPoint(PointKey(side[i], 0), xs[i], ys[i]);
            SketchSetPoint(PointKey(side[i], 1), xs[(i + 1) % 4], ys[(i + 1) % 4]);
        }
        for (int i = 0; i < 4; ++i) {
            SketchAddCoincident(PointKey(side[i], 1), PointKey(side[(i + 1) % 4], 0));
            SketchConstraint c;
            InitConstraint(&c);
            c.kind = i % 2 == 0 ? CONSTRAINT_HORIZONTAL : CONSTRAINT_VERTICAL;
            c.pointA = PointKey(side[i], 0);
            c.pointB = PointKey(side[i], 1);
            SketchAddConstraint(&c);
        }
        SketchSolve();
        return SketchWriteFile(argv[2], true, kSketchPassPhrase) ? 0 : 1;
    }
    if (kind == "conflicts") {
        // Two contradictions side by side: two segments each horizontal and parallel besides,
        // and two segments each vertical and parallel besides.
        for (int k = 0; k < 2; ++k) {
            hEntity seg[2];
            for (int i = 0; i < 2; ++i) {
                seg[i] = SketchNewEntity(ENTITY_SEGMENT);
                const double x = 50000.0 * k + 15000.0 * i, y = 10000.0 * i;
                SketchSetPoint(PointKey(seg[i], 0), x, y);
                SketchSetPoint(PointKey(seg[i], 1), k == 0 ? x + 30000 : x, k == 0 ? y : y + 30000);
                SketchConstraint c;
                InitConstraint(&c);
                c.kind = k == 0 ? CONSTRAINT_HORIZONTAL : CONSTRAINT_VERTICAL;
                c.layer = 1;
                c.pointA = PointKey(seg[i], 0);
                c.pointB = PointKey(seg[i], 1);
                SketchAddConstraint(&c);
            }
            SketchConstraint p;
            InitConstraint(&p);
            p.kind = CONSTRAINT_PARALLEL;
            p.layer = 1;
            p.entityA = seg[0];
            p.entityB = seg[1];
            SketchAddConstraint(&p);
        }
        return SketchWriteFile(argv[2], true, kSketchPassPhrase) ? 0 : 1;
    }
    if (kind != "slot")
        return 2;
    BuildSlotSketch();
    SketchSolve();
    return SketchWriteFile(argv[2], true, kSketchPassPhrase) ? 0 : 1;
}
