// Fuzzes the scene reader: any bytes must read (or be refused) and animate
// without touching memory outside the file or looping forever.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/Scene.h"
#include "engine/SceneStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SceneStream in(data, size);
  Scene scene;
  scene.Read(in);
  if (scene.Succeeded()) {
    const float phases[] = {0, 0.3f, 1, 0.01f, 2, -1, std::numeric_limits<float>::quiet_NaN()};
    for (float phase : phases) scene.UpdateScene(phase);
  }
  scene.Release();
  return 0;
}
