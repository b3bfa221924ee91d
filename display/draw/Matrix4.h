#pragma once
// 4 × 4 float matrices in OpenGL's column-major order and the operations
// OpenGL 1.1 and GLU build them with, in the same float and double steps
// as Mesa and GLU, so the layer's frames match the fixed pipeline's.
namespace draw {

struct Matrix4 {
  float m[16];  // element (row r, column c) at m[4 * c + r]
};

Matrix4 IdentityMatrix();
bool IsIdentity(const Matrix4& a);
// a × b (b applied first).
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// Each multiplies `to` on the right by the operation's matrix.
void ApplyTranslate(Matrix4& to, float x, float y, float z);
void ApplyScale(Matrix4& to, float x, float y, float z);
void ApplyRotate(Matrix4& to, float degrees, float x, float y, float z);
void ApplyOrtho(Matrix4& to, float left, float right, float bottom, float top, float nearZ, float farZ);
void ApplyFrustum(Matrix4& to, float left, float right, float bottom, float top, float nearZ, float farZ);
void ApplyPerspective(Matrix4& to, double fovyDegrees, double aspect, double nearZ, double farZ);
void ApplyLookAt(Matrix4& to, double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ,
                 double upX, double upY, double upZ);

// The inverse; the identity when a is singular.
Matrix4 Inverse(const Matrix4& a);

// a × (x, y, z, w), summed column by column as the fixed pipeline does.
void TransformPoint(const Matrix4& a, const float in[4], float out[4]);

}  // namespace draw
