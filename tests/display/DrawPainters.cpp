/*
 * Puts two implementations behind the Painter interface, so that one scene can be drawn through
 * OpenGL's fixed pipeline and through the drawing layer and the results compared. A scene calls a
 * painter after Reset and before Finish, and the ToGL overloads turn the layer's enums into GL
 * constants on the fixed-pipeline side. The drawing state is not kept in the painters: it lives in
 * the GL context or behind the draw functions, which is why Reset must come before a scene. What a
 * painter does keep is its list of uploaded textures, which scenes name by index.
 */
#include "DrawPainters.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "display/RenderScale.h"

namespace {

using namespace draw;

// The switch has no default, so a compiler that checks enum switches can point out a primitive
// added without a case here. The return after it is reached only by a value outside the listed
// ones.
GLenum ToGL(Primitive p) {
  switch (p) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::LineLoop: return GL_LINE_LOOP;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    case Primitive::Quads: return GL_QUADS;
    case Primitive::QuadStrip: return GL_QUAD_STRIP;
    case Primitive::Polygon: return GL_POLYGON;
  }
  return GL_POINTS;
}

// Anything that is neither ModelView nor Projection selects the texture stack.
GLenum ToGL(MatrixStack s) {
  return s == MatrixStack::ModelView ? GL_MODELVIEW : s == MatrixStack::Projection ? GL_PROJECTION : GL_TEXTURE;
}

GLenum ToGL(Feature f) {
  switch (f) {
    case Feature::Blend: return GL_BLEND;
    case Feature::DepthTest: return GL_DEPTH_TEST;
    case Feature::CullFace: return GL_CULL_FACE;
    case Feature::ScissorTest: return GL_SCISSOR_TEST;
    case Feature::Texture2D: return GL_TEXTURE_2D;
    case Feature::Lighting: return GL_LIGHTING;
    case Feature::Light0: return GL_LIGHT0;
    case Feature::ColorMaterial: return GL_COLOR_MATERIAL;
  }
  return GL_BLEND;
}

// The enum's value is the index into the table, so the table must keep the order in which
// BlendFactor declares its values: value 6, for instance, gives GL_SRC_ALPHA. A factor added or
// moved there needs the same change here, as nothing checks the range. The other table-based
// overloads below rest on the same rule.
GLenum ToGL(BlendFactor f) {
  const GLenum table[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                          GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,   GL_ONE_MINUS_SRC_ALPHA,
                          GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  return table[static_cast<int>(f)];
}

GLenum ToGL(Compare c) {
  const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return table[static_cast<int>(c)];
}

// A face that is neither Front nor Back means both sides.
GLenum ToGL(Face f) { return f == Face::Front ? GL_FRONT : f == Face::Back ? GL_BACK : GL_FRONT_AND_BACK; }

GLenum ToGL(MaterialColor m) {
  switch (m) {
    case MaterialColor::Ambient: return GL_AMBIENT;
    case MaterialColor::Diffuse: return GL_DIFFUSE;
    case MaterialColor::AmbientAndDiffuse: return GL_AMBIENT_AND_DIFFUSE;
    case MaterialColor::Specular: return GL_SPECULAR;
    case MaterialColor::Emission: return GL_EMISSION;
  }
  return GL_AMBIENT;
}

GLenum ToGL(PixelFormat f) {
  const GLenum table[] = {GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA};
  return table[static_cast<int>(f)];
}

// Returns GLint, unlike most overloads here, because glTexParameteri takes its value as a signed
// integer. TextureWrap does the same.
GLint ToGL(TextureFilter f) {
  const GLint table[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                         GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
  return table[static_cast<int>(f)];
}

GLenum ToGL(ClientArray a) {
  const GLenum table[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
  return table[static_cast<int>(a)];
}

// GL_CLAMP and GL_CLAMP_TO_EDGE are not interchangeable: with linear filtering GL_CLAMP can blend
// the border colour into the texture's edge, while GL_CLAMP_TO_EDGE samples edge texels only.
GLint ToGL(TextureWrap w) {
  const GLint table[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP};
  return table[static_cast<int>(w)];
}

// The fixed pipeline, as the effects call it today.
class FixedPipelinePainter : public Painter {
 public:
  // Puts back by hand the GL state that scenes can change through this class, since the context
  // outlives a painter and would carry one scene's settings into the next. The viewport and
  // scissor box are left alone and must be set by the caller. Uploaded textures stay too, so their
  // indices go on counting. A setter added to this class for further GL state needs its initial
  // value restored here.
  void Reset() override {
    // Modelview comes last so that it is the current stack afterwards, as in a new context. Only
    // the top matrix of each stack is replaced; pushed matrices are not popped, so a scene must
    // balance its pushes.
    for (GLenum stack : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
      glMatrixMode(stack);
      glLoadIdentity();
    }
    // Colour material has to be off before the materials are set below: while it is on, the
    // material colours that track the current colour ignore glMaterialfv.
    for (GLenum feature : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_TEXTURE_2D, GL_LIGHTING,
                           GL_LIGHT0, GL_COLOR_MATERIAL})
      glDisable(feature);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1);
    glPointSize(1);
    glClearColor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    glTexCoord4f(0, 0, 0, 1);
    // These are GL's own starting values for light 0 and the materials. The fourth component of z
    // is 0, which makes the light directional: it shines along the z axis from infinitely far
    // away.
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, z[4] = {0, 0, 1, 0};
    const float grey2[4] = {0.2f, 0.2f, 0.2f, 1}, grey8[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    // GL transforms the position by the modelview matrix at the moment of this call, so the
    // identity must already be loaded, as it is above. Otherwise the light would be turned by
    // whatever matrix the last scene left.
    glLightfv(GL_LIGHT0, GL_POSITION, z);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey2);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey8);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey2);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLenum a : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
      glDisableClientState(a);
  }
  // Waits until GL has carried out all the drawing.
  void Finish() override { glFinish(); }

  void Begin(Primitive p) override { glBegin(ToGL(p)); }
  void End() override { glEnd(); }
  // The vertex takes the colour, texture coordinate and normal current at this call, so a scene
  // must set them before the vertex they belong to.
  void Vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
  void Color(float r, float g, float b, float a) override { glColor4f(r, g, b, a); }
  void TexCoord(float s, float t) override { glTexCoord2f(s, t); }
  void Normal(float x, float y, float z) override { glNormal3f(x, y, z); }

  void MatrixMode(MatrixStack s) override { glMatrixMode(ToGL(s)); }
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  void LoadIdentity() override { glLoadIdentity(); }
  void Translate(float x, float y, float z) override { glTranslatef(x, y, z); }
  void Rotate(float d, float x, float y, float z) override { glRotatef(d, x, y, z); }
  void Scale(float x, float y, float z) override { glScalef(x, y, z); }
  // Like the other matrix calls, the projections multiply the current matrix instead of replacing
  // it, so a second one without LoadIdentity between them combines with the first.
  void Ortho(double l, double r, double b, double t, double n, double f) override { glOrtho(l, r, b, t, n, f); }
  void Frustum(double l, double r, double b, double t, double n, double f) override { glFrustum(l, r, b, t, n, f); }
  void Perspective(double fovy, double aspect, double n, double f) override { gluPerspective(fovy, aspect, n, f); }
  void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
              double uz) override {
    gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
  }

  void Enable(Feature f) override { glEnable(ToGL(f)); }
  void Disable(Feature f) override { glDisable(ToGL(f)); }
  void BlendFunction(BlendFactor s, BlendFactor d) override { glBlendFunc(ToGL(s), ToGL(d)); }
  void DepthFunction(Compare c) override { glDepthFunc(ToGL(c)); }
  void DepthMask(bool write) override { glDepthMask(write ? GL_TRUE : GL_FALSE); }
  void ColorMask(bool r, bool g, bool b, bool a) override { glColorMask(r, g, b, a); }
  void CullFace(Face f) override { glCullFace(ToGL(f)); }
  void FrontFace(Winding w) override { glFrontFace(w == Winding::Clockwise ? GL_CW : GL_CCW); }
  void PolygonMode(Face f, PolygonFill fill) override {
    glPolygonMode(ToGL(f), fill == PolygonFill::Fill ? GL_FILL : GL_LINE);
  }
  void ShadeModel(Shading s) override { glShadeModel(s == Shading::Flat ? GL_FLAT : GL_SMOOTH); }
  // The width is multiplied by RenderScale(), so a width of 3 at a scale of 2 reaches GL as 6. The
  // layer's painter passes the width on unscaled to draw::PictureLineWidth. Point sizes get no
  // such factor here.
  void PictureLineWidth(float width) override { glLineWidth(width * static_cast<float>(RenderScale())); }
  void PointSize(float size) override { glPointSize(size); }
  void Viewport(int x, int y, int w, int h) override { glViewport(x, y, w, h); }
  void Scissor(int x, int y, int w, int h) override { glScissor(x, y, w, h); }
  void ClearColor(float r, float g, float b, float a) override { glClearColor(r, g, b, a); }
  // Each test excludes the one value that leaves its buffer out: Color sets only the colour bit,
  // Depth only the depth bit, and ColorAndDepth passes both tests and sets both.
  void Clear(ClearBuffers buffers) override {
    GLbitfield bits = 0;
    if (buffers != ClearBuffers::Depth) bits |= GL_COLOR_BUFFER_BIT;
    if (buffers != ClearBuffers::Color) bits |= GL_DEPTH_BUFFER_BIT;
    glClear(bits);
  }

  // The parameter type needs its draw:: prefix, because inside the class the plain name LightColor
  // means this method.
  void LightColor(draw::LightColor which, const float rgba[4]) override {
    const GLenum table[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    glLightfv(GL_LIGHT0, table[static_cast<int>(which)], rgba);
  }
  // The modelview matrix current at this call is applied to the position, so moving the matrix
  // afterwards does not move the light.
  void LightPosition(const float xyzw[4]) override { glLightfv(GL_LIGHT0, GL_POSITION, xyzw); }
  void Material(Face f, MaterialColor which, const float rgba[4]) override { glMaterialfv(ToGL(f), ToGL(which), rgba); }
  void Shininess(Face f, float value) override { glMaterialf(ToGL(f), GL_SHININESS, value); }
  void LightModelAmbient(const float rgba[4]) override { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba); }
  void LightModelTwoSide(bool twoSided) override { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? 1 : 0); }

  // Leaves the new texture bound, so filters and wraps set next apply to it. Only level 0 is
  // uploaded, while GL's initial minifying filter uses mipmaps; until TextureFilters picks one
  // without them the texture is incomplete, and drawing goes on as if texturing were off.
  int UploadTexture(const TestTexture& t) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are read without padding. At GL's initial alignment of 4, a row of three RGB texels, 9
    // bytes, would be taken as 12, shifting each later row and reading beyond the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The internal format as a component count, as resources/Texture.cpp gives it.
    const int components[] = {3, 4, 1, 2};
    glTexImage2D(GL_TEXTURE_2D, 0, components[static_cast<int>(t.format)], t.width, t.height, 0, ToGL(t.format),
                 GL_UNSIGNED_BYTE, t.texels.data());
    textures_.push_back(name);
    // The index counts uploads from 0. Both painters number them alike, so a scene uploading two
    // textures gets 0 and 1 from either and can use them without knowing which painter it has.
    return static_cast<int>(textures_.size()) - 1;
  }
  // A negative index unbinds, leaving GL's default texture 0. Any other must have come from this
  // painter's UploadTexture, as it is not checked.
  void BindTexture(int index) override { glBindTexture(GL_TEXTURE_2D, index < 0 ? 0 : textures_[index]); }
  // Filters and wraps belong to the bound texture object, not to the context: bind first, and they
  // stay with that texture when another is bound.
  void TextureFilters(TextureFilter min, TextureFilter mag) override {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ToGL(min));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ToGL(mag));
  }
  void TextureWraps(TextureWrap s, TextureWrap t) override {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ToGL(s));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ToGL(t));
  }

  void EnableArray(ClientArray a) override { glEnableClientState(ToGL(a)); }
  void DisableArray(ClientArray a) override { glDisableClientState(ToGL(a)); }
  // A stride of 0 means the values are tightly packed. GL keeps the pointer and reads the array
  // when drawing, so the data must live until the DrawArrays or DrawElements that uses it. The
  // same holds for the other arrays below.
  void VertexArray(int size, const float* data) override { glVertexPointer(size, GL_FLOAT, 0, data); }
  void NormalArray(const float* data) override { glNormalPointer(GL_FLOAT, 0, data); }
  void ColorArray(int size, const float* data) override { glColorPointer(size, GL_FLOAT, 0, data); }
  void TexCoordArray(int size, const float* data) override { glTexCoordPointer(size, GL_FLOAT, 0, data); }
  void DrawArrays(Primitive p, int first, int count) override { glDrawArrays(ToGL(p), first, count); }
  void DrawElements(Primitive p, int count, const unsigned* indices) override {
    glDrawElements(ToGL(p), count, GL_UNSIGNED_INT, indices);
  }

 private:
  std::vector<GLuint> textures_;
};

// The same calls through the layer, one for one.
class LayerPainter : public Painter {
 public:
  // Reopening the layer starts each scene from its opening state, where the fixed pipeline has to
  // restore every setting singly.
  void Reset() override {
    draw::Close();
    draw::Open();
  }
  void Finish() override {
    // The layer batches its drawing, so what is pending must be handed to GL before glFinish can
    // wait for it. Without the flush, the last batch could be absent from the frame read back.
    draw::Flush();
    glFinish();
  }

  // The draw:: prefix is essential in these forwarding methods: without it the name would find the
  // method itself, which would call itself without end.
  void Begin(Primitive p) override { draw::Begin(p); }
  void End() override { draw::End(); }
  void Vertex(float x, float y, float z) override { draw::Vertex(x, y, z); }
  void Color(float r, float g, float b, float a) override { draw::Color(r, g, b, a); }
  void TexCoord(float s, float t) override { draw::TexCoord(s, t); }
  void Normal(float x, float y, float z) override { draw::Normal(x, y, z); }

  void MatrixMode(MatrixStack s) override { draw::MatrixMode(s); }
  void PushMatrix() override { draw::PushMatrix(); }
  void PopMatrix() override { draw::PopMatrix(); }
  void LoadIdentity() override { draw::LoadIdentity(); }
  void Translate(float x, float y, float z) override { draw::Translate(x, y, z); }
  void Rotate(float d, float x, float y, float z) override { draw::Rotate(d, x, y, z); }
  void Scale(float x, float y, float z) override { draw::Scale(x, y, z); }
  void Ortho(double l, double r, double b, double t, double n, double f) override { draw::Ortho(l, r, b, t, n, f); }
  void Frustum(double l, double r, double b, double t, double n, double f) override { draw::Frustum(l, r, b, t, n, f); }
  void Perspective(double fovy, double aspect, double n, double f) override { draw::Perspective(fovy, aspect, n, f); }
  void LookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
              double uz) override {
    draw::LookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz);
  }

  void Enable(Feature f) override { draw::Enable(f); }
  void Disable(Feature f) override { draw::Disable(f); }
  void BlendFunction(BlendFactor s, BlendFactor d) override { draw::BlendFunction(s, d); }
  void DepthFunction(Compare c) override { draw::DepthFunction(c); }
  void DepthMask(bool write) override { draw::DepthMask(write); }
  void ColorMask(bool r, bool g, bool b, bool a) override { draw::ColorMask(r, g, b, a); }
  void CullFace(Face f) override { draw::CullFace(f); }
  void FrontFace(Winding w) override { draw::FrontFace(w); }
  void PolygonMode(Face f, PolygonFill fill) override { draw::PolygonMode(f, fill); }
  void ShadeModel(Shading s) override { draw::ShadeModel(s); }
  void PictureLineWidth(float width) override { draw::PictureLineWidth(width); }
  void PointSize(float size) override { draw::PointSize(size); }
  void Viewport(int x, int y, int w, int h) override { draw::Viewport(x, y, w, h); }
  void Scissor(int x, int y, int w, int h) override { draw::Scissor(x, y, w, h); }
  void ClearColor(float r, float g, float b, float a) override { draw::ClearColor(r, g, b, a); }
  void Clear(ClearBuffers buffers) override { draw::Clear(buffers); }

  void LightColor(draw::LightColor which, const float rgba[4]) override { draw::SetLightColor(which, rgba); }
  void LightPosition(const float xyzw[4]) override { draw::SetLightPosition(xyzw); }
  void Material(Face f, MaterialColor which, const float rgba[4]) override { draw::SetMaterial(f, which, rgba); }
  void Shininess(Face f, float value) override { draw::SetShininess(f, value); }
  void LightModelAmbient(const float rgba[4]) override { draw::SetLightModelAmbient(rgba); }
  void LightModelTwoSide(bool twoSided) override { draw::SetLightModelTwoSide(twoSided); }

  // Keeps the layer's id and returns its position in the list, by the same numbering as the
  // fixed-pipeline painter. Here too the texture is left bound for the filter and wrap calls that
  // follow.
  int UploadTexture(const TestTexture& t) override {
    TextureId texture = draw::CreateTexture();
    draw::BindTexture(texture);
    draw::TextureImage(t.format, t.width, t.height, t.texels.data());
    textures_.push_back(texture);
    return static_cast<int>(textures_.size()) - 1;
  }
  // A negative index passes id 0, matching the other painter's unbinding.
  void BindTexture(int index) override { draw::BindTexture(index < 0 ? 0 : textures_[index]); }
  void TextureFilters(TextureFilter min, TextureFilter mag) override { draw::TextureFilters(min, mag); }
  void TextureWraps(TextureWrap s, TextureWrap t) override { draw::TextureWraps(s, t); }

  void EnableArray(ClientArray a) override { draw::EnableArray(a); }
  void DisableArray(ClientArray a) override { draw::DisableArray(a); }
  void VertexArray(int size, const float* data) override { draw::VertexArray(size, data); }
  void NormalArray(const float* data) override { draw::NormalArray(data); }
  void ColorArray(int size, const float* data) override { draw::ColorArray(size, data); }
  void TexCoordArray(int size, const float* data) override { draw::TexCoordArray(size, data); }
  void DrawArrays(Primitive p, int first, int count) override { draw::DrawArrays(p, first, count); }
  void DrawElements(Primitive p, int count, const unsigned* indices) override {
    draw::DrawElements(p, count, indices);
  }

 private:
  std::vector<TextureId> textures_;
};

}  // namespace

// Creating a painter makes no GL or layer call, so both can be made up front. Their state is
// shared through the context, however, so scenes must run one after the other, each with its own
// Reset and Finish.
std::unique_ptr<Painter> MakeFixedPipelinePainter() { return std::make_unique<FixedPipelinePainter>(); }
std::unique_ptr<Painter> MakeLayerPainter() { return std::make_unique<LayerPainter>(); }
