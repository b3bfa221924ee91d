#pragma once
// Small scenes for the engine tests, made with the scene writer.
#include <GL/gl.h>

#include <string>

#include "display/draw/Draw.h"
#include "engine/Scene.h"
#include "engine/SceneStream.h"
#include "engine/SceneWriter.h"

// A triangle mesh with its normal from the corner order and the given edge flags.
inline MeshRecord TriangleMesh(const Float3& a, const Float3& b, const Float3& c,
                               std::array<int, 3> edges = {0, 0, 0}) {
  MeshRecord mesh;
  mesh.vertices = {a, b, c};
  FaceRecord face;
  face.a = 0, face.b = 1, face.c = 2;
  face.normal = TriangleNormal(a, b, c);
  face.edges = edges;
  mesh.faces = {face};
  return mesh;
}

// Reads bytes into the scene; true when the scene was accepted.
inline bool ReadSceneBytes(const std::string& bytes, Scene& scene) {
  SceneStream in(bytes.data(), bytes.size());
  scene.Read(in);
  return scene.Succeeded();
}

// A camera 10 units in front of the origin on −y, looking at it with +z up;
// fov 2·atan(0.5), so one scene unit is 48 pixels at the origin's depth.
inline CameraRecord FrontCamera() {
  CameraRecord camera;
  camera.nearPlane = 1;
  camera.farPlane = 100;
  camera.fov = 0.92729521f;
  camera.eye = {0, -10, 0};
  camera.target = {0, 0, 0};
  return camera;
}

// A triangle in the plane y = 0 facing the front camera: on the screen of
// one full-width camera its corners are at (176, 336), (464, 336), (320, 96).
// Meshes turn about their centroid, which the translation puts back in place.
inline MeshRecord FrontTriangle(std::array<int, 3> edges = {0, 0, 0}) {
  MeshRecord mesh = TriangleMesh({-3, 0, -2}, {3, 0, -2}, {0, 0, 3}, edges);
  mesh.matrix[14] = -1.0f / 3;
  return mesh;
}

// Draws the scene at the phase with the state the moteur effect sets up
// before drawing, on a grey frame.
inline void DrawAsMoteur(Scene& scene, float phase = 0) {
  draw::ClearColor(0.4f, 0.4f, 0.4f, 0);
  draw::Clear(draw::ClearBuffers::ColorAndDepth);
  draw::Enable(draw::Feature::Blend);
  draw::BlendFunction(draw::BlendFactor::SrcAlpha, draw::BlendFactor::OneMinusSrcAlpha);
  draw::Disable(draw::Feature::CullFace);
  draw::Disable(draw::Feature::Texture2D);
  scene.UpdateScene(phase);
  scene.DrawScene(nullptr);
}
