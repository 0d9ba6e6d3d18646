// What the sketcher's targets share: an empty sketch model made current for one input (one
// layer, as a new sketch has), the previous one given back after it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "Quillo/curve.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"

namespace mivofuzz {

class ScratchSketch
{
public:
    ScratchSketch() : m_previous(SK)
    {
        std::memset(m_model.get(), 0, sizeof(SketchModel));
        SK = m_model.get();
        rememberedPartition->count = 0;
        preRebuildParams.count = 0;
        SketchRebuildParams();
        SketchLayer& l = m_model->layers[m_model->layerCount++];
        l.id = 1;
        std::strcpy(l.name, "Layer00000001");
        l.shown = 1;
    }
    ~ScratchSketch()
    {
        rememberedPartition->count = 0;
        preRebuildParams.count = 0;
        TempHeapReset();
        SK = m_previous;
    }
    ScratchSketch(const ScratchSketch&) = delete;
    ScratchSketch& operator=(const ScratchSketch&) = delete;

private:
    std::unique_ptr<SketchModel> m_model = std::make_unique<SketchModel>();
    SketchModel* m_previous;
};

// The bytes as the drawing file (its name says the reader) of a GEOMETRY entity of a scratch
// sketch, read by the entity's curve rebuild as the sketcher reads it.
inline void ReadSketchDrawing(const char* fileName, const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteScratchFile(fileName, data, size);
    ScratchSketch sketch;
    const hEntity id = SketchNewEntity(ENTITY_GEOMETRY);
    SketchSetPoint(PointKey(id, 0), 0, 0);
    SketchSetPoint(PointKey(id, 1), 0, 1);
    if (SketchEntity* e = SketchEntityById(id)) {
        std::snprintf(e->fontFile, sizeof e->fontFile, "%s", path.c_str());
        RebuildCurves(1.0);
    }
}

}  // namespace mivofuzz
