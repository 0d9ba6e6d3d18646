// Shared by the sketcher's tests: a sketch in a model of its own, builders of entities and
// constraints, and an off-screen surface the primitives draw into, read back by pixel.
#pragma once

#include "Quillo/app/SketchDC.h"
#include "Quillo/app/selection.h"
#include "Quillo/constraint.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "Quillo/view.h"

#include "base/msgbox.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Gives a test its own world to draw and solve in. The sketcher keeps its state in globals such as
// SK, the selection, the view's scale and origin and sketchDC, so TestSketch points SK at an empty
// model with one layer, and Surface points sketchDC at a bitmap. Both detach their global again
// when they are destroyed, so two of the same kind must not overlap. The builders fill the current
// model in model units and return handles, from which PointKey makes the keys that constraints
// refer to.
struct TestSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::vector<std::string> boxes;
    MessageBoxHandler previousHandler;
    TestSketch()
    {
        // The model is cleared as plain bytes, so its counts start at 0 and the layer added below
        // lands in slot 0.
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        rememberedPartition->count = 0;
        preRebuildParams.count = 0;
        SketchRebuildParams();
        SketchLayer& l = model->layers[model->layerCount++];
        l.id = 1;
        std::strcpy(l.name, "Layer00000001");
        l.shown = 1;
        SetActiveLayer(1);
        selection.clear();
        hoverItem = SelectionItem{};
        // Message boxes are answered with their default, and their text is kept in boxes for the
        // test to read. The handler holds this object's address, so the destructor has to put the
        // former handler back.
        previousHandler = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.emplace_back(static_cast<const char*>(r.text));
            return MessageBoxDefaultAnswer(r.type);
        });
        // A model unit is a thousandth of a millimetre: 25400 units make an inch, shown here as 72
        // pixels.
        viewScale = 72.0 / 25400.0;
        viewOriginX = viewOriginY = 0;
    }
    ~TestSketch()
    {
        SetMessageBoxHandler(previousHandler);
        selection.clear();
        hoverItem = SelectionItem{};
        rememberedPartition->count = 0;
        SK = nullptr;
        TempHeapReset();
    }
    void AddLayer(hLayer id, int shown = 1)
    {
        SketchLayer& l = model->layers[model->layerCount++];
        l.id = id;
        std::snprintf(l.name, sizeof l.name, "Layer%08x", id);
        l.shown = shown;
    }
    hEntity Segment(double x0, double y0, double x1, double y1, hLayer layer = 1, int construction = 0)
    {
        const hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchEntityById(e)->layer = layer;
        SketchEntityById(e)->construction = construction;
        SketchSetPoint(PointKey(e, 0), x0, y0);
        SketchSetPoint(PointKey(e, 1), x1, y1);
        return e;
    }
    hEntity Circle(double cx, double cy, double r)
    {
        const hEntity e = SketchNewEntity(ENTITY_CIRCLE);
        SketchSetPoint(PointKey(e, 0), cx, cy);
        // The radius is a parameter, not a point. Its key is the handle shifted by 16 bits, so
        // circle 2 has its radius at 0x20000.
        SketchSetParam(e << 16, r);
        return e;
    }
    // The centre comes first in the arguments but is stored as point 2, after the start (0) and
    // the end (1).
    hEntity Arc(double cx, double cy, double sx, double sy, double ex, double ey)
    {
        const hEntity e = SketchNewEntity(ENTITY_ARC);
        SketchSetPoint(PointKey(e, 0), sx, sy);
        SketchSetPoint(PointKey(e, 1), ex, ey);
        SketchSetPoint(PointKey(e, 2), cx, cy);
        return e;
    }
    hEntity Point(double x, double y)
    {
        const hEntity e = SketchNewEntity(ENTITY_POINT);
        SketchSetPoint(PointKey(e, 0), x, y);
        return e;
    }
    SketchConstraint& Constraint(int kind)
    {
        SketchConstraint c{};
        InitConstraint(&c);
        c.kind = kind;
        c.layer = 1;
        EXPECT_TRUE(SketchAddConstraint(&c));
        // The reference is to the constraint in the model, not to the local one, so a test can set
        // points, label and value after adding it.
        return SK->constraints[SK->constraintCount - 1];
    }
};

// A w x h surface that the primitives draw into (the view's client size follows it).
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    int w, h;
    Surface(int width, int height, COLORREF fill = RGB(0, 0, 0)) : w(width), h(height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
        viewClientWidth = w;
        viewClientHeight = h;
        SketchCreateDrawResources();
        sketchDC.dc = &dc;
        sketchDC.printing = false;
        sketchDC.style = 0;
        SetDrawColor(0);
    }
    ~Surface()
    {
        sketchDC.dc = nullptr;
        // Members are destroyed in reverse order, the bitmap before the dc, so the bitmap has to
        // be selected out first.
        dc.SelectObject(old);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Pixels of the colour in the rectangle [x0, x1] x [y0, y1].
    int Count(COLORREF c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const
    {
        // A negative limit means the last column or row: on a surface 40 wide, x1 becomes 39.
        if (x1 < 0)
            x1 = w - 1;
        if (y1 < 0)
            y1 = h - 1;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (dc.GetPixel(x, y) == c)
                    ++n;
        return n;
    }
};

inline std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline COLORREF Pal(int i) { return SketchPaletteColour(i); }
