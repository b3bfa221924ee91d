#pragma once
// One drawing interface, two ways to carry it out: OpenGL 1.1's fixed
// pipeline (the oracle) and the drawing layer (display/draw/). A scene
// written once against Painter draws the same picture through both, so the
// tests compare the layer's frame with the fixed pipeline's pixel by pixel.
#include <memory>
#include <vector>

#include "display/draw/Draw.h"

// A small texture both painters upload: width × height texels of format.
struct TestTexture {
  draw::PixelFormat format;
  int width, height;
  std::vector<unsigned char> texels;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // Back to OpenGL's initial state (viewport kept), current colour white.
  virtual void Reset() = 0;
  // Everything drawn reaches the framebuffer.
  virtual void Finish() = 0;

  virtual void Begin(draw::Primitive primitive) = 0;
  virtual void End() = 0;
  virtual void Vertex(float x, float y, float z = 0) = 0;
  virtual void Color(float r, float g, float b, float a = 1) = 0;
  virtual void TexCoord(float s, float t) = 0;
  virtual void Normal(float x, float y, float z) = 0;

  virtual void MatrixMode(draw::MatrixStack stack) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  virtual void LoadIdentity() = 0;
  virtual void Translate(float x, float y, float z) = 0;
  virtual void Rotate(float degrees, float x, float y, float z) = 0;
  virtual void Scale(float x, float y, float z) = 0;
  virtual void Ortho(double l, double r, double b, double t, double n, double f) = 0;
  virtual void Frustum(double l, double r, double b, double t, double n, double f) = 0;
  virtual void Perspective(double fovy, double aspect, double n, double f) = 0;
  virtual void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
                      double uz) = 0;

  virtual void Enable(draw::Feature feature) = 0;
  virtual void Disable(draw::Feature feature) = 0;
  virtual void BlendFunction(draw::BlendFactor source, draw::BlendFactor destination) = 0;
  virtual void DepthFunction(draw::Compare compare) = 0;
  virtual void DepthMask(bool write) = 0;
  virtual void ColorMask(bool r, bool g, bool b, bool a) = 0;
  virtual void CullFace(draw::Face face) = 0;
  virtual void FrontFace(draw::Winding winding) = 0;
  virtual void PolygonMode(draw::Face face, draw::PolygonFill fill) = 0;
  virtual void ShadeModel(draw::Shading shading) = 0;
  virtual void PictureLineWidth(float width) = 0;
  virtual void PointSize(float size) = 0;
  virtual void Viewport(int x, int y, int w, int h) = 0;
  virtual void Scissor(int x, int y, int w, int h) = 0;
  virtual void ClearColor(float r, float g, float b, float a) = 0;
  virtual void Clear(draw::ClearBuffers buffers) = 0;

  virtual void LightColor(draw::LightColor which, const float rgba[4]) = 0;
  virtual void LightPosition(const float xyzw[4]) = 0;
  virtual void Material(draw::Face face, draw::MaterialColor which, const float rgba[4]) = 0;
  virtual void Shininess(draw::Face face, float value) = 0;
  virtual void LightModelAmbient(const float rgba[4]) = 0;
  virtual void LightModelTwoSide(bool twoSided) = 0;

  // Textures by the index of their upload; 0 based, -1 for none.
  virtual int UploadTexture(const TestTexture& texture) = 0;
  virtual void BindTexture(int index) = 0;
  virtual void TextureFilters(draw::TextureFilter minifying, draw::TextureFilter magnifying) = 0;
  virtual void TextureWraps(draw::TextureWrap s, draw::TextureWrap t) = 0;

  virtual void EnableArray(draw::ClientArray array) = 0;
  virtual void DisableArray(draw::ClientArray array) = 0;
  virtual void VertexArray(int size, const float* data) = 0;
  virtual void NormalArray(const float* data) = 0;
  virtual void ColorArray(int size, const float* data) = 0;
  virtual void TexCoordArray(int size, const float* data) = 0;
  virtual void DrawArrays(draw::Primitive primitive, int first, int count) = 0;
  virtual void DrawElements(draw::Primitive primitive, int count, const unsigned* indices) = 0;
};

std::unique_ptr<Painter> MakeFixedPipelinePainter();
std::unique_ptr<Painter> MakeLayerPainter();
