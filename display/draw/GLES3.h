#pragma once
// The OpenGL ES 3.0 functions the layer calls. Linux's libGL exports them
// for desktop and ES contexts alike; a web build would include
// <GLES3/gl3.h> here instead. Only display/draw/'s GL files include this,
// and they stay out of unity batches (display/CMakeLists.txt), where an
// earlier <GL/gl.h> would leave the prototypes undeclared.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>
