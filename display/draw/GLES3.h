#pragma once
// The OpenGL ES 3.0 functions display/ calls. Linux's libGL exports them
// for desktop and ES contexts alike; the web build takes them from
// emscripten's <GLES3/gl3.h> (WebGL 2). Outside the web build the files
// that include this stay out of unity batches (display/CMakeLists.txt),
// where an earlier <GL/gl.h> would leave the prototypes undeclared.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
