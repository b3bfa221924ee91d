#pragma once
// Small scenes, each exercising one feature of OpenGL 1.1 the effects use,
// written once against Painter (DrawPainters.h) so the fixed pipeline and
// the drawing layer draw them alike.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DrawPainters.h"

using Scene = std::function<void(Painter&)>;

// Pixels whose largest channel difference exceeds `slack` may number at
// most `pixels`.
struct Tolerance {
  int slack;
  int pixels;
};

struct SceneCase {
  std::string name;
  Scene scene;
  Tolerance tolerance;
};

const std::vector<SceneCase>& SceneCases();

// Names the case in GoogleTest's output.
void PrintTo(const SceneCase& c, std::ostream* out);
