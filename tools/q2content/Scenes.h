#pragma once
// The default content's 3D scenes, built with the scene writer.
#include "engine/SceneWriter.h"

// A turning cube and a pyramid circling it, seen by `cameras` cameras
// (1 to 3) from different sides, lit by two lights.
SceneRecord MakeCubeScene(int cameras);
// A block of towers with a spinning cube in the middle, one camera flying
// round it, a fixed and a circling light.
SceneRecord MakeCityScene();
// A turning octahedron with six cubes orbiting it, seen by `cameras` cameras.
SceneRecord MakeOrbitScene(int cameras);
