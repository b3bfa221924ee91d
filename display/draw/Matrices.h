#pragma once
// The projection, model-view and texture matrix stacks, computed in the
// same float (and, for the GLU forms, double) steps as OpenGL and GLU, so
// that the same calls give the same frames. Angles in degrees, matrices in
// column-major order as OpenGL's.
namespace draw {

enum class MatrixStack { ModelView, Projection, Texture };

void MatrixMode(MatrixStack stack);
// Push beyond the depth OpenGL guarantees (32 model-view, 2 projection and
// texture) and pop of the last matrix are ignored, as GL ignores them
// (with an error).
void PushMatrix();
void PopMatrix();
void LoadIdentity();
void LoadMatrix(const float m[16]);
void MultiplyMatrix(const float m[16]);
void Translate(float x, float y, float z);
void Rotate(float degrees, float x, float y, float z);
void Scale(float x, float y, float z);
void Ortho(double left, double right, double bottom, double top, double nearZ, double farZ);
void Frustum(double left, double right, double bottom, double top, double nearZ, double farZ);
// gluPerspective and gluLookAt.
void Perspective(double fovyDegrees, double aspect, double nearZ, double farZ);
void LookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
            double upY, double upZ);

// The top of a stack (glGetFloatv(GL_MODELVIEW_MATRIX) and the others).
void GetMatrix(MatrixStack stack, float m[16]);
// The stack that matrix calls change (glGetIntegerv(GL_MATRIX_MODE)).
MatrixStack GetMatrixMode();

}  // namespace draw
