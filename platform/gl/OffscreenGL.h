// An off-screen OpenGL context (OSMesa) drawing into an image of its own, with read-back.
#pragma once

#include "base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace glplat { struct Context; }

class COffscreenGL {
public:
    COffscreenGL();
    ~COffscreenGL();
    COffscreenGL(const COffscreenGL&) = delete;
    COffscreenGL& operator=(const COffscreenGL&) = delete;

    // A context of width x height pixels (RGBA, depth, stencil, accumulation), sharing the
    // display lists of 'share' when given. False when OSMesa cannot be had.
    bool Create(int width, int height, COffscreenGL* share = nullptr);
    bool IsCreated() const;
    int Width() const;
    int Height() const;

    // Makes the context current (the gl* calls then draw here) and back.
    bool MakeCurrent();
    void DoneCurrent();
    bool IsCurrent() const;

    // The pixels drawn so far (after glFinish): rows top first, 4 bytes R, G, B, A each.
    std::vector<unsigned char> ReadPixels();
    // The colour of the pixel at (x, y), y counted from the top.
    COLORREF GetPixel(int x, int y);
    bool SavePng(const std::string& path);

    glplat::Context* Impl() const { return m_ctx.get(); }

private:
    std::unique_ptr<glplat::Context> m_ctx;
};
