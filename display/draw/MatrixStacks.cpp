// The matrix calls of display/draw/Matrices.h over the layer's stacks.
#include <cstring>

#include "display/draw/LayerState.h"

namespace draw {

namespace {

// The depths OpenGL guarantees, which are Mesa's.
constexpr size_t kModelViewDepth = 32;
constexpr size_t kOtherDepth = 2;

// The stack chosen by MatrixMode. State().mode is looked up on each call.
std::vector<Matrix4>& CurrentStack() { return State().stacks[static_cast<int>(State().mode)]; }

// For callers about to write: the cached products are marked stale before the reference is handed
// out, so no matrix call can forget it. The reference must not be kept across a push, which may
// move the stack's storage.
Matrix4& Top() {
  MatricesChanged();
  return CurrentStack().back();
}

}  // namespace

void MatrixMode(MatrixStack stack) { State().mode = stack; }

// The new top equals the old one, so the cached products stay valid and are not marked stale.
void PushMatrix() {
  std::vector<Matrix4>& stack = CurrentStack();
  const size_t depth = State().mode == MatrixStack::ModelView ? kModelViewDepth : kOtherDepth;
  // An ignored push is not remembered, so its matching pop still removes a level. On the
  // projection stack a second nested push is dropped, and the inner pop then undoes the first.
  if (stack.size() >= depth) return;
  stack.push_back(stack.back());
}

void PopMatrix() {
  std::vector<Matrix4>& stack = CurrentStack();
  // The last matrix must stay, as Top and DerivedState call back() unchecked.
  if (stack.size() <= 1) return;
  stack.pop_back();
  MatricesChanged();
}

void LoadIdentity() { Top() = IdentityMatrix(); }

void LoadMatrix(const float m[16]) { std::memcpy(Top().m, m, sizeof(Matrix4::m)); }

void MultiplyMatrix(const float m[16]) {
  Matrix4 b;
  std::memcpy(b.m, m, sizeof b.m);
  Matrix4& top = Top();
  top = Multiply(top, b);
}

void Translate(float x, float y, float z) { ApplyTranslate(Top(), x, y, z); }
void Rotate(float degrees, float x, float y, float z) { ApplyRotate(Top(), degrees, x, y, z); }
void Scale(float x, float y, float z) { ApplyScale(Top(), x, y, z); }

// Narrowed to float before any arithmetic, unlike Perspective and LookAt, which pass their doubles
// on.
void Ortho(double left, double right, double bottom, double top, double nearZ, double farZ) {
  ApplyOrtho(Top(), static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
             static_cast<float>(top), static_cast<float>(nearZ), static_cast<float>(farZ));
}

void Frustum(double left, double right, double bottom, double top, double nearZ, double farZ) {
  ApplyFrustum(Top(), static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
               static_cast<float>(top), static_cast<float>(nearZ), static_cast<float>(farZ));
}

void Perspective(double fovyDegrees, double aspect, double nearZ, double farZ) {
  ApplyPerspective(Top(), fovyDegrees, aspect, nearZ, farZ);
}

void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
            double upY, double upZ) {
  ApplyLookAt(Top(), eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

// Reads the stack directly instead of through Top, so a query does not force the products to be
// rebuilt.
void GetMatrix(MatrixStack stack, float m[16]) {
  std::memcpy(m, State().stacks[static_cast<int>(stack)].back().m, sizeof(Matrix4::m));
}

}  // namespace draw
