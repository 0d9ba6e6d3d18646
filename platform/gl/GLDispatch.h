// Which OpenGL implementation the program's gl* calls reach.
//
// The display's OpenGL (GLVND's libOpenGL, used by the toolkit) and OSMesa (off-screen, no
// display) both define every gl* function, and the element drawing calls plain glBegin,
// glVertex, glCallList... into whichever context is current. The executable therefore
// defines the gl* entry points itself (generated from GL/gl.h); each calls the function of
// the implementation selected here. OSMesa is loaded privately (dlopen, RTLD_LOCAL), so its
// symbols never mix with the display's. Making one of our contexts current selects its
// implementation; the display's is the default.
#pragma once

namespace glplat {

enum class GLImpl { Display, OSMesa };

// Selects the implementation of the gl* entry points; false when it cannot be loaded.
bool SelectGLImpl(GLImpl impl);
GLImpl CurrentGLImpl();
// OSMesa's library, loaded on first use; false when it is not installed.
bool OSMesaAvailable();
// A function of OSMesa's own API (OSMesaCreateContextExt...), none when missing.
void* OSMesaFunction(const char* name);

} // namespace glplat
