/*
 * Builds and combines the column-major matrices behind the layer's matrix stacks. Each Apply
 * function changes its matrix in place as a product on the right, so the operation added last acts
 * on a vertex first. Most build the operation's matrix and call Multiply; translation and scaling
 * update the affected columns directly. Inverse serves the normal matrix and TransformPoint
 * applies a finished matrix to a point. No state is kept between calls, and the order and
 * precision of the arithmetic are part of the result.
 */
#include "display/draw/Matrix4.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace draw {

namespace {

constexpr double kPi = 3.14159265358979323846;

float& At(Matrix4& a, int row, int column) { return a.m[4 * column + row]; }
float At(const Matrix4& a, int row, int column) { return a.m[4 * column + row]; }

// GLU's vector steps: in float, the length through a double square root.
void NormalizeGlu(float v[3]) {
  float r = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  // A zero vector stays zero instead of being divided by 0.
  if (r == 0.0f) return;
  v[0] /= r;
  v[1] /= r;
  v[2] /= r;
}

// out must be neither a nor b, since its first components are written while the inputs are still
// being read.
void CrossGlu(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The double matrices GLU hands to glMultMatrixd reach GL as floats.
void ApplyDoubles(Matrix4& to, const double d[16]) {
  Matrix4 f;
  for (int i = 0; i < 16; ++i) f.m[i] = static_cast<float>(d[i]);
  to = Multiply(to, f);
}

}  // namespace

Matrix4 IdentityMatrix() {
  Matrix4 a{};
  a.m[0] = a.m[5] = a.m[10] = a.m[15] = 1;
  return a;
}

// Compares bits, not values: an element of -0 makes the answer false although it equals 0.
bool IsIdentity(const Matrix4& a) {
  static const Matrix4 kIdentity = IdentityMatrix();
  return std::memcmp(a.m, kIdentity.m, sizeof a.m) == 0;
}

// Builds the product in its own matrix, which lets callers write to = Multiply(to, b) without
// spoiling the input.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 p;
  for (int row = 0; row < 4; ++row) {
    const float a0 = At(a, row, 0), a1 = At(a, row, 1), a2 = At(a, row, 2), a3 = At(a, row, 3);
    for (int column = 0; column < 4; ++column)
      At(p, row, column) =
          a0 * At(b, 0, column) + a1 * At(b, 1, column) + a2 * At(b, 2, column) + a3 * At(b, 3, column);
  }
  return p;
}

// The full product with a translation matrix would change only the fourth column, so only that is
// computed. Each line reads its own old element last and no other line needs it, so updating in
// place is sound.
void ApplyTranslate(Matrix4& to, float x, float y, float z) {
  float* m = to.m;
  m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
  m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
  m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
  m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

void ApplyScale(Matrix4& to, float x, float y, float z) {
  float* m = to.m;
  for (int r = 0; r < 4; ++r) {
    m[r] *= x;
    m[4 + r] *= y;
    m[8 + r] *= z;
  }
}

void ApplyRotate(Matrix4& to, float degrees, float x, float y, float z) {
  const float s = static_cast<float>(std::sin(degrees * kPi / 180.0));
  const float c = static_cast<float>(std::cos(degrees * kPi / 180.0));
  const float length = std::sqrt(x * x + y * y + z * z);
  // An axis of length 0 has no direction; the matrix is left as it was.
  if (length == 0.0f) return;
  x /= length;
  y /= length;
  z /= length;
  const float one_c = 1.0f - c;
  // Rotation about the unit axis by its sine and cosine. For 90 degrees about z, s = 1 and c is
  // about 0, so the x axis turns onto the y axis.
  Matrix4 r = IdentityMatrix();
  At(r, 0, 0) = x * x * one_c + c;
  At(r, 0, 1) = x * y * one_c - z * s;
  At(r, 0, 2) = x * z * one_c + y * s;
  At(r, 1, 0) = y * x * one_c + z * s;
  At(r, 1, 1) = y * y * one_c + c;
  At(r, 1, 2) = y * z * one_c - x * s;
  At(r, 2, 0) = z * x * one_c - y * s;
  At(r, 2, 1) = z * y * one_c + x * s;
  At(r, 2, 2) = z * z * one_c + c;
  to = Multiply(to, r);
}

// Maps each range onto -1 to 1. With left 0 and right 640 the x scale is 2/640 and the offset -1,
// so 0 goes to -1 and 640 to 1.
void ApplyOrtho(Matrix4& to, float left, float right, float bottom, float top, float nearZ, float farZ) {
  Matrix4 o = IdentityMatrix();
  At(o, 0, 0) = 2.0f / (right - left);
  At(o, 0, 3) = -(right + left) / (right - left);
  At(o, 1, 1) = 2.0f / (top - bottom);
  At(o, 1, 3) = -(top + bottom) / (top - bottom);
  At(o, 2, 2) = -2.0f / (farZ - nearZ);
  At(o, 2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  to = Multiply(to, o);
}

void ApplyFrustum(Matrix4& to, float left, float right, float bottom, float top, float nearZ, float farZ) {
  Matrix4 f{};
  At(f, 0, 0) = (2.0f * nearZ) / (right - left);
  At(f, 0, 2) = (right + left) / (right - left);
  At(f, 1, 1) = (2.0f * nearZ) / (top - bottom);
  At(f, 1, 2) = (top + bottom) / (top - bottom);
  At(f, 2, 2) = -(farZ + nearZ) / (farZ - nearZ);
  At(f, 2, 3) = -(2.0f * farZ * nearZ) / (farZ - nearZ);
  // Makes w the negated eye z, which gives the perspective division. With near 1 and far 3 the
  // depth terms are -2 and -3: z = -1 gives -1/1 = -1 and z = -3 gives 3/3 = 1.
  At(f, 3, 2) = -1.0f;
  to = Multiply(to, f);
}

void ApplyPerspective(Matrix4& to, double fovyDegrees, double aspect, double nearZ, double farZ) {
  const double radians = fovyDegrees / 2 * kPi / 180;
  const double depth = farZ - nearZ;
  const double sine = std::sin(radians);
  if (depth == 0 || sine == 0 || aspect == 0) return;  // GLU ignores such calls
  // Computed in double and narrowed only in ApplyDoubles. A field of view of 90 degrees gives a
  // cotangent of 1, and an aspect of 2 then scales x by 0.5.
  const double cotangent = std::cos(radians) / sine;
  double d[16] = {};
  d[0] = cotangent / aspect;
  d[5] = cotangent;
  d[10] = -(farZ + nearZ) / depth;
  d[11] = -1;
  d[14] = -2 * nearZ * farZ / depth;
  ApplyDoubles(to, d);
}

void ApplyLookAt(Matrix4& to, double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ,
                 double upX, double upY, double upZ) {
  float forward[3] = {static_cast<float>(centreX - eyeX), static_cast<float>(centreY - eyeY),
                      static_cast<float>(centreZ - eyeZ)};
  float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
  float side[3];
  NormalizeGlu(forward);
  CrossGlu(forward, up, side);
  NormalizeGlu(side);
  // The given up need not be perpendicular to the view direction; this replaces it by the one that
  // is.
  CrossGlu(side, forward, up);
  Matrix4 view = IdentityMatrix();
  for (int i = 0; i < 3; ++i) {
    At(view, 0, i) = side[i];
    At(view, 1, i) = up[i];
    // Negated because the eye looks down the negative z axis.
    At(view, 2, i) = -forward[i];
  }
  to = Multiply(to, view);
  // Multiplied on after the rotation and so applied before it: the eye moves to the origin first,
  // then the axes turn.
  ApplyTranslate(to, static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ));
}

Matrix4 Inverse(const Matrix4& a) {
  // Gauss-Jordan elimination with partial pivoting, in double.
  double w[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The left half starts as a and the right half as the identity. The row operations that turn
      // the left into the identity turn the right into the inverse.
      w[r][c] = At(a, r, c);
      w[r][c + 4] = r == c ? 1 : 0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    // Even the largest candidate is 0, so the matrix is singular.
    if (w[pivot][c] == 0) return IdentityMatrix();
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(w[c][k], w[pivot][k]);
    const double scale = 1 / w[c][c];
    for (int k = 0; k < 8; ++k) w[c][k] *= scale;
    // Clears the column above and below the pivot, so no back substitution is needed afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == c || w[r][c] == 0) continue;
      const double factor = w[r][c];
      for (int k = 0; k < 8; ++k) w[r][k] -= factor * w[c][k];
    }
  }
  Matrix4 inverse;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) At(inverse, r, c) = static_cast<float>(w[r][c + 4]);
  return inverse;
}

// out must not be the same array as in, because each row reads all four inputs after earlier rows
// were written.
void TransformPoint(const Matrix4& a, const float in[4], float out[4]) {
  const float* m = a.m;
  for (int r = 0; r < 4; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

}  // namespace draw
