// Open, Close and Flush of display/draw/Draw.h.
#include "display/draw/Draw.h"

#include <cstdio>
#include <cstring>

#include "display/draw/Batch.h"
#include "display/draw/GLES3.h"
#include "display/draw/GpuCache.h"
#include "display/draw/GpuState.h"
#include "display/draw/LayerState.h"
#include "display/draw/ShaderPrograms.h"

namespace draw {

namespace {

bool esContext = false;
bool asOnWebGL = false;

}  // namespace

bool OnEsContext() { return esContext; }

bool Open() {
  // glGetString returns null when no context is current; nothing has been made yet, so there is
  // nothing to undo.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    std::fprintf(stderr, "drawing layer: no current OpenGL context\n");
    return false;
  }
  esContext = std::strncmp(version, "OpenGL ES", 9) == 0;
  // The cache may describe an earlier context, so it is emptied before anything is sent to this
  // one.
  ForgetSentState();
  if (!OpenPrograms()) return false;
  if (!OpenBatch()) {
    ClosePrograms();
    std::fprintf(stderr, "drawing layer: no vertex buffer\n");
    return false;
  }
  ResetLayerState();
  // Writes the context's viewport into the layer state, so it has to follow that state's own
  // reset.
  ResetGpuState();
  if (!esContext) ReleaseBatchBindings();  // as after Flush
  return true;
}

void Close() {
  asOnWebGL = false;
  // Drops whatever is still gathered without drawing it.
  CloseBatch();
  ForgetTextures();
  ClosePrograms();
  ForgetSentState();
}

void Flush() {
  BeforeGpuChange();
  if (!esContext) ReleaseBatchBindings();
}

void ForgetGpuState() {
  ForgetSentState();
  BeforeGpuChange();  // sends it all, should something be gathered
}

void DrawAsOnWebGL(bool webGLOnly) {
  // Gathered primitives go out under the old mode, because Interpolation reads the mode only when
  // the batch is drawn.
  Flush();
  asOnWebGL = webGLOnly;
}

bool DrawingAsOnWebGL() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return asOnWebGL;
#endif
}

void Finish() {
  Flush();
  glFinish();
}

}  // namespace draw
