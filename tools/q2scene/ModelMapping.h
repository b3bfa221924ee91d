#pragma once
// From a model as the Open Asset Import Library hands it over to a scene
// file's records. The engine has no node tree, no scale track and no
// materials, so:
//  - every mesh a node uses becomes one mesh record (a 3DS object keeps its
//    faces' edge visibility; elsewhere folds and outlines are drawn), its vertices carrying
//    whatever of the node's transform the engine does not apply (scale,
//    shear, mirror), the record's matrix and tracks the rest;
//  - node animation becomes position and rotation tracks, keyed at the
//    source's keys or, where that cannot follow the source, at every frame;
//  - cameras keep their eye, a target along their line of sight and the
//    roll that shows their up direction; without one, a camera that frames
//    the whole model is added, and without lights two from far away, over
//    the camera's shoulder and opposite it;
//  - meshes and faces are written from far to near for the first camera,
//    as the engine paints them in file order;
//  - the source's y-up world becomes the engine's z-up one, turned about
//    the vertical so that the first camera looks along the engine's forward
//    axis, the one along which its roll turns about the line of sight.
// Every count is checked against what backs it and every number for being
// finite: a malformed model is refused with a reason, never followed.
#include <string>
#include <vector>

#include "Max3dsFile.h"
#include "SceneMath.h"
#include "engine/SceneWriter.h"

struct aiScene;

// How the import library gives a camera for the source format.
enum class CameraConvention {
  // As its readers give it: the whole horizontal angle (Collada, FBX and
  // ASE; the library's manual says half, its readers give the whole), the
  // position relative to the camera's node.
  kLibrary,
  // glTF: the angle is the vertical one times the aspect, and the position
  // repeats the node's translation (the camera stands at its node).
  kGltf,
};

struct MappingOptions {
  double fps = 0;              // 0: the source's ticks per second, else 30
  double creaseDegrees = 30;   // folds above this are drawn
  CameraConvention cameras = CameraConvention::kLibrary;
  // The model's own cameras left out for one that frames the whole model.
  bool frame = false;
  // A 3DS file's own cameras, taken instead of the library's when present.
  std::vector<Max3dsCamera> max3dsCameras;
  // A 3DS file's edge visibility, kept for the objects it matches.
  Max3dsEdges max3dsEdges;
};

struct MappedScene {
  SceneRecord scene;
  // From the source's world (as the library gives it) to the scene's.
  Affine axes;
  int lastFrame = 0;
  double fps = 0;
  size_t faceCount = 0;
  bool framed = false;     // the camera was added to frame the model
  bool addedLight = false;  // the light was added, the model having none
  std::vector<std::string> warnings;
};

// Maps the scene; false with the reason in error when it is refused.
bool MapScene(const aiScene& source, const MappingOptions& options, MappedScene* out, std::string* error);

// The transform from a y-up world to the engine's z-up one.
Mat3 YUpToZUp();
