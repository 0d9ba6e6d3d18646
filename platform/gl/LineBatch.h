// Element-by-element line drawing gathered into few primitives on OSMesa.
//
// Drawing code that puts every element between its own attribute push and pop (colour, line
// style, one short line strip) makes software OpenGL flush a primitive per element, which is
// what a large drawing costs. While a CGLLineBatch lives, on a context of ours, line primitives
// drawn without stipple are kept back and reach OSMesa as one primitive per run of equal colour
// and width, in their order; attribute pushes and pops, colour, line width and stipple calls
// are followed by the batch, so that the state that the drawing code sees and leaves behind is
// what it would be. Any other call first draws what is kept back and hands the state to the
// implementation, so that it runs as without the batch.
#pragma once

class CGLLineBatch {
public:
    CGLLineBatch();
    ~CGLLineBatch();
    CGLLineBatch(const CGLLineBatch&) = delete;
    CGLLineBatch& operator=(const CGLLineBatch&) = delete;
    // Lines gathered and still to be drawn (tests).
    static int PendingVertexCount();
};

namespace glplat {
// The batch draws what it keeps back and hands the state on (another context is made
// current, the image is shown).
void LineBatchInterrupt();
}  // namespace glplat
