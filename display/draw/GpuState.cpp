// The calls of display/draw/PipelineState.h: the GPU's part kept here and
// sent to OpenGL, the rest (culling, polygon modes, shading, line width)
// kept in the layer's state for assembly.
#include "display/draw/GpuState.h"

#include <algorithm>

#include "display/RenderScale.h"
#include "display/draw/Batch.h"
#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"
#include "display/draw/GpuCache.h"
#include "display/draw/LayerState.h"

namespace draw {

namespace {

// What the GPU reads when the batch is drawn, starting from OpenGL's initial values. Gathered
// vertices carry no copy of it, so a field their drawing depends on may change only after
// BeforeGpuChange.
struct GpuState {
  bool blend = false;
  BlendFactor source = BlendFactor::One;
  BlendFactor destination = BlendFactor::Zero;
  bool depthTest = false;
  Compare depthCompare = Compare::Less;
  bool depthWrite = true;
  bool colorMask[4] = {true, true, true, true};
  bool scissorTest = false;
  int scissorBox[4] = {0, 0, 0, 0};
  float clearColor[4] = {0, 0, 0, 0};
  bool texture2D = false;
  TextureId texture = 0;
};

GpuState gpu;

GLenum ToGL(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn about an enumerator left out.
  return GL_ONE;
}

GLenum ToGL(Compare compare) {
  switch (compare) {
    case Compare::Never: return GL_NEVER;
    case Compare::Less: return GL_LESS;
    case Compare::Equal: return GL_EQUAL;
    case Compare::LessOrEqual: return GL_LEQUAL;
    case Compare::Greater: return GL_GREATER;
    case Compare::NotEqual: return GL_NOTEQUAL;
    case Compare::GreaterOrEqual: return GL_GEQUAL;
    case Compare::Always: return GL_ALWAYS;
  }
  return GL_LESS;
}

void ApplyBlend() { SendBlend(gpu.blend, ToGL(gpu.source), ToGL(gpu.destination)); }

void ApplyDepth() { SendDepth(gpu.depthTest, ToGL(gpu.depthCompare), gpu.depthWrite); }

void ApplyColorMask() { SendColorMask(gpu.colorMask); }

void ApplyScissor() { SendScissor(gpu.scissorTest, gpu.scissorBox); }

void ApplyViewport() { SendViewport(State().viewport); }

void ApplyClearColor() { SendClearColor(gpu.clearColor); }

void ApplyTexture() { SendTexture(gpu.texture); }

// Runs before every draw and clear. The cache drops what OpenGL already holds, so this usually
// costs comparisons only, but after ForgetGpuState it restores the whole state.
void ApplyAll() {
  ApplyBlend();
  ApplyDepth();
  ApplyColorMask();
  ApplyScissor();
  ApplyViewport();
  ApplyClearColor();
  ApplyTexture();
}

// Sets a GPU-side value: draws what was gathered first when it changes.
template <typename T>
bool Change(T& value, const T& wanted) {
  if (value == wanted) return false;
  // The order matters: DrawBatch reads `gpu`, so assigning first would draw the old geometry with
  // the new value. Quads gathered with blending off are drawn unblended here, and only then does
  // blending go on.
  BeforeGpuChange();
  value = wanted;
  return true;
}

// The layer state's flag for a feature handled during assembly, or null for one the GPU handles.
// SetFeature and IsEnabled both use it to tell the two kinds apart.
bool* CpuSwitch(Feature feature) {
  LayerState& state = State();
  switch (feature) {
    case Feature::CullFace: return &state.cullEnabled;
    case Feature::Lighting: return &state.lighting;
    case Feature::Light0: return &state.light0;
    case Feature::ColorMaterial: return &state.colorMaterial;
    default: return nullptr;
  }
}

void SetFeature(Feature feature, bool on) {
  if (bool* cpu = CpuSwitch(feature)) {
    *cpu = on;
    return;
  }
  switch (feature) {
    case Feature::Blend:
      if (Change(gpu.blend, on)) ApplyBlend();
      break;
    case Feature::DepthTest:
      if (Change(gpu.depthTest, on)) ApplyDepth();
      break;
    case Feature::ScissorTest:
      if (Change(gpu.scissorTest, on)) ApplyScissor();
      break;
    case Feature::Texture2D:
      // Nothing is sent, since ES 3.0 has no texturing switch; ApplyGpuStateForDraw picks the
      // program from this flag.
      Change(gpu.texture2D, on);
      break;
    default:
      break;
  }
}

}  // namespace

void BeforeGpuChange() {
  // DrawBatch applies the state as it stands now, so callers come here before storing a new value.
  if (!BatchIsEmpty()) DrawBatch();
}

// Takes the viewport and scissor box from the context and everything else from GpuState's
// defaults. The scissor box is stored after `gpu` is replaced, which would otherwise zero it.
void ResetGpuState() {
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, box);
  for (int i = 0; i < 4; ++i) State().viewport[i] = box[i];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  gpu = GpuState();
  for (int i = 0; i < 4; ++i) gpu.scissorBox[i] = box[i];
  // Makes ApplyAll send every part, so the context matches the defaults whatever it held before.
  ForgetSentState();
  ApplyAll();
}

ProgramKind ApplyGpuStateForDraw(BorderClamp& clamp) {
  ApplyAll();
  SendDrawNeutral();
  // With texturing off `clamp` is left as the caller made it; the bound texture is still sent, but
  // the colour program is chosen.
  if (!gpu.texture2D) return ProgramKind::Color;
  return SamplingOf(gpu.texture, clamp);
}

void ApplyGpuStateForClear() { ApplyAll(); }

void Enable(Feature feature) { SetFeature(feature, true); }
void Disable(Feature feature) { SetFeature(feature, false); }

bool IsEnabled(Feature feature) {
  // Answers from the layer's own copies, with no query to OpenGL.
  if (bool* cpu = CpuSwitch(feature)) return *cpu;
  switch (feature) {
    case Feature::Blend: return gpu.blend;
    case Feature::DepthTest: return gpu.depthTest;
    case Feature::ScissorTest: return gpu.scissorTest;
    case Feature::Texture2D: return gpu.texture2D;
    default: return false;
  }
}

void BlendFunction(BlendFactor source, BlendFactor destination) {
  // Both factors are compared together and stored after a single draw, so gathered geometry never
  // meets one new factor beside one old.
  if (gpu.source == source && gpu.destination == destination) return;
  BeforeGpuChange();
  gpu.source = source;
  gpu.destination = destination;
  ApplyBlend();
}

void DepthFunction(Compare compare) {
  if (Change(gpu.depthCompare, compare)) ApplyDepth();
}

void DepthMask(bool write) {
  if (Change(gpu.depthWrite, write)) ApplyDepth();
}

void ColorMask(bool red, bool green, bool blue, bool alpha) {
  const bool wanted[4] = {red, green, blue, alpha};
  // Setting the same mask again costs nothing and does not split the batch.
  if (std::equal(wanted, wanted + 4, gpu.colorMask)) return;
  BeforeGpuChange();
  std::copy(wanted, wanted + 4, gpu.colorMask);
  ApplyColorMask();
}

void CullFace(Face face) { State().cullFace = face; }
void FrontFace(Winding winding) { State().frontFace = winding; }

void PolygonMode(Face face, PolygonFill fill) {
  // Each test excludes only the opposite face, so a value naming both faces passes the two tests
  // and sets both fills.
  if (face != Face::Back) State().polygonFill[kFront] = fill;
  if (face != Face::Front) State().polygonFill[kBack] = fill;
}

void ShadeModel(Shading shading) { State().shading = shading; }

// Mesa's widest line and largest point; GL clamps wider ones to its range.
constexpr float kWidestLine = 255;

void LineWidth(float pixels) {
  // Zero and negative widths are ignored and the previous width stays, as OpenGL does when it
  // raises an error for them; 300 becomes 255.
  if (pixels > 0) State().lineWidth = std::min(pixels, kWidestLine);
}

void PointSize(float pixels) {
  if (pixels > 0) State().pointSize = std::min(pixels, kWidestLine);
}

// The limit applies after scaling: 2 picture pixels at scale 3 give 6, while 100 give 300 and are
// held to 255.
void PictureLineWidth(float picturePixels) { LineWidth(picturePixels * static_cast<float>(RenderScale())); }
void PicturePointSize(float picturePixels) { PointSize(picturePixels * static_cast<float>(RenderScale())); }

void Viewport(int x, int y, int width, int height) {
  int* v = State().viewport;
  if (v[0] == x && v[1] == y && v[2] == width && v[3] == height) return;
  // Gathered vertices are in clip coordinates and meet the viewport only when drawn, so they need
  // the old box.
  BeforeGpuChange();
  v[0] = x, v[1] = y, v[2] = width, v[3] = height;
  ApplyViewport();
}

void GetViewport(int box[4]) { std::copy(State().viewport, State().viewport + 4, box); }

void Scissor(int x, int y, int width, int height) {
  int* box = gpu.scissorBox;
  if (box[0] == x && box[1] == y && box[2] == width && box[3] == height) return;
  BeforeGpuChange();
  box[0] = x, box[1] = y, box[2] = width, box[3] = height;
  ApplyScissor();
}

// Moves the scissor box along with the viewport but leaves the scissor test as it was. At scale 2,
// the box 10, 20, 100, 50 becomes 20, 40, 200, 100 in both.
void PictureViewport(int x, int y, int width, int height) {
  const int s = RenderScale();
  Viewport(x * s, y * s, width * s, height * s);
  Scissor(x * s, y * s, width * s, height * s);
}

void RescalePixelState(int fromScale, int toScale) {
  if (fromScale <= 0 || toScale <= 0 || fromScale == toScale) return;
  // Multiplying before dividing keeps precision: 101 pixels from scale 2 to 3 give 303 / 2 = 151,
  // where dividing first would give 150. The result is truncated to whole pixels.
  auto rescale = [&](int pixels) { return pixels * toScale / fromScale; };
  const int* v = State().viewport;
  Viewport(rescale(v[0]), rescale(v[1]), rescale(v[2]), rescale(v[3]));
  const int* box = gpu.scissorBox;
  Scissor(rescale(box[0]), rescale(box[1]), rescale(box[2]), rescale(box[3]));
  const float factor = static_cast<float>(toScale) / static_cast<float>(fromScale);
  // Widths are floats and keep their fractions: 3 from scale 2 to 3 becomes 4.5, still subject to
  // LineWidth's limit.
  LineWidth(State().lineWidth * factor);
  PointSize(State().pointSize * factor);
}

// Only clearing reads it (and draws what is gathered first), so what is
// gathered stays.
void ClearColor(float red, float green, float blue, float alpha) {
  const float wanted[4] = {red, green, blue, alpha};
  std::copy(wanted, wanted + 4, gpu.clearColor);
  ApplyClearColor();
}

void Clear(ClearBuffers buffers) {
  // Geometry gathered before the clear must be drawn before it, or it would appear on top of the
  // cleared picture.
  BeforeGpuChange();
  // The scissor test, colour mask and depth mask all limit glClear, so they have to be current
  // even when nothing was drawn.
  ApplyGpuStateForClear();
  GLbitfield bits = 0;
  // Each test rules out only the other buffer's value, so a value naming both sets both bits.
  if (buffers != ClearBuffers::Depth) bits |= GL_COLOR_BUFFER_BIT;
  if (buffers != ClearBuffers::Color) bits |= GL_DEPTH_BUFFER_BIT;
  glClear(bits);
}

// The texture binding is the GPU's too, but what is gathered samples it
// only while texturing is on (turning it off draws first).
void BindTexture(TextureId texture) {
  if (gpu.texture == texture) return;
  // With texturing off, binding several textures in a row leaves the batch whole.
  if (gpu.texture2D) BeforeGpuChange();
  gpu.texture = texture;
  ApplyTexture();
}

TextureId BoundTexture() { return gpu.texture; }

}  // namespace draw
