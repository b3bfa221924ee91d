// The sent-state cache of display/draw/GpuCache.h.
#include "display/draw/GpuCache.h"

#include <array>

#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"

namespace draw {

namespace {

// One part of OpenGL's state as last sent; unknown until first sent and
// after ForgetSentState.
template <typename T>
class Sent {
 public:
  // True, remembering `wanted`, when it has to be sent.
  bool Changes(const T& wanted) {
    // A match counts only while known_ is set. After Forget, value_ may still be 0, yet asking for
    // 0 returns true and the call is made again.
    if (known_ && value_ == wanted) return false;
    known_ = true;
    value_ = wanted;
    return true;
  }
  bool Holds(const T& value) const { return known_ && value_ == value; }
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  T value_{};
};

// One entry for each OpenGL call, or for values one call sets together: changing only the
// destination factor resends both factors. This holds only while every such call goes through the
// Send functions or is followed by ForgetSentState.
struct SentState {
  Sent<bool> blend;
  Sent<std::array<GLenum, 2>> blendFactors;
  Sent<bool> depthTest;
  Sent<GLenum> depthCompare;
  Sent<bool> depthWrite;
  Sent<std::array<bool, 4>> colorMask;
  Sent<bool> scissorTest;
  Sent<std::array<int, 4>> scissorBox;
  Sent<std::array<int, 4>> viewport;
  Sent<std::array<float, 4>> clearColor;
  Sent<GLenum> activeTexture;
  Sent<GLuint> texture;
  Sent<GLuint> sampler;
  Sent<GLuint> program;
  Sent<GLuint> vertexArray;
  Sent<GLuint> arrayBuffer;
  Sent<float> lineWidth;
  Sent<int> unpackAlignment;
  // Stands for culling and polygon mode together. Only true is ever stored, so it tells sent from
  // unknown.
  Sent<bool> drawNeutral;
};

SentState sent;

void Toggle(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// std::array compares element by element, where raw arrays would compare as pointers.
std::array<int, 4> Box(const int box[4]) { return {box[0], box[1], box[2], box[3]}; }

}  // namespace

// A fresh SentState has every part unknown, so the next Send of each reaches OpenGL whatever its
// value.
void ForgetSentState() { sent = SentState(); }

void SendBlend(bool enabled, unsigned sourceFactor, unsigned destinationFactor) {
  if (sent.blend.Changes(enabled)) Toggle(GL_BLEND, enabled);
  // The factors are sent even while blending is off, so enabling it later needs only the toggle.
  if (sent.blendFactors.Changes({sourceFactor, destinationFactor})) glBlendFunc(sourceFactor, destinationFactor);
}

void SendDepth(bool test, unsigned compare, bool write) {
  if (sent.depthTest.Changes(test)) Toggle(GL_DEPTH_TEST, test);
  if (sent.depthCompare.Changes(compare)) glDepthFunc(compare);
  if (sent.depthWrite.Changes(write)) glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void SendColorMask(const bool mask[4]) {
  if (sent.colorMask.Changes({mask[0], mask[1], mask[2], mask[3]})) glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void SendScissor(bool test, const int box[4]) {
  if (sent.scissorTest.Changes(test)) Toggle(GL_SCISSOR_TEST, test);
  if (sent.scissorBox.Changes(Box(box))) glScissor(box[0], box[1], box[2], box[3]);
}

void SendViewport(const int box[4]) {
  if (sent.viewport.Changes(Box(box))) glViewport(box[0], box[1], box[2], box[3]);
}

void SendClearColor(const float rgba[4]) {
  if (sent.clearColor.Changes({rgba[0], rgba[1], rgba[2], rgba[3]})) glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void SendTexture(unsigned name) {
  // Returning before the unit is checked is sound because unit 0 stays active once sent; code that
  // selects another has to call ForgetSentState.
  if (!sent.texture.Changes(name)) return;
  if (sent.activeTexture.Changes(GL_TEXTURE0)) glActiveTexture(GL_TEXTURE0);  // the only unit the layer uses
  glBindTexture(GL_TEXTURE_2D, name);
}

void SendSampler(unsigned name) {
  if (sent.sampler.Changes(name)) glBindSampler(0, name);
}

void SendProgram(unsigned name) {
  if (sent.program.Changes(name)) glUseProgram(name);
}

// The element array buffer binding belongs to the vertex array, so this switches it too; it has no
// entry of its own here.
void SendVertexArray(unsigned name) {
  if (sent.vertexArray.Changes(name)) glBindVertexArray(name);
}

void SendArrayBuffer(unsigned name) {
  if (sent.arrayBuffer.Changes(name)) glBindBuffer(GL_ARRAY_BUFFER, name);
}

void SendLineWidth(float width) {
  if (sent.lineWidth.Changes(width)) glLineWidth(width);
}

void SendUnpackAlignment(int bytes) {
  if (sent.unpackAlignment.Changes(bytes)) glPixelStorei(GL_UNPACK_ALIGNMENT, bytes);
}

void SendDrawNeutral() {
  if (!sent.drawNeutral.Changes(true)) return;
  glDisable(GL_CULL_FACE);
#ifndef __EMSCRIPTEN__
  // OpenGL ES has no glPolygonMode, hence the test at run time besides the one at compile time.
  if (!OnEsContext()) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
#endif
}

void TextureDeleted(unsigned name) {
  // OpenGL may hand a deleted name out again. If texture 5 were deleted and a new texture also
  // named 5, a remembered 5 would make SendTexture skip the bind and leave texture 0 bound.
  if (sent.texture.Holds(name)) sent.texture.Forget();
}

void SamplerDeleted(unsigned name) {
  // Sampler names are reused in the same way; another sampler's binding is left remembered.
  if (sent.sampler.Holds(name)) sent.sampler.Forget();
}

}  // namespace draw
