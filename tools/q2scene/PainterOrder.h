#pragma once
// The engine draws without a depth test, later faces over earlier ones, in
// file order. So that a model shows its near side, its meshes and each
// mesh's faces are written from the farthest to the nearest as the eye
// sees them at the start (the first camera's, frame 0).
#include "engine/SceneWriter.h"

void SortForPainter(SceneRecord& scene, const Float3& eye);
