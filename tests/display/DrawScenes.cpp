/*
 * Draws a fixed set of test pictures through the Painter interface and lists them, each with a
 * name and a tolerance, for the tests to run. A scene calls Start2D or StartPerspective, which
 * clears and sets up the matrices, then sets its state and draws. FilledPrimitives is also drawn
 * by FlatPrimitives and Outlines, which set one mode first and rely on Start2D leaving it alone.
 * Scenes mostly leave their state behind, so each counts on a painter in its initial state. Only
 * the viewport and the render scale, which a painter's Reset would not bring back, are restored by
 * the scenes that change them.
 */
#include "DrawScenes.h"

#include <cmath>

#include "display/RenderScale.h"

namespace {

using namespace draw;

constexpr float kPi = 3.14159265f;

// Leaves the model-view stack selected, so a scene's later Translate, Rotate and Scale move the
// model and not the projection. Shading, polygon mode and line width are not touched, so callers
// may set them beforehand.
void Start2D(Painter& p, float r = 0.1f, float g = 0.1f, float b = 0.15f) {
  p.ClearColor(r, g, b, 1);
  p.Clear(ClearBuffers::ColorAndDepth);
  p.MatrixMode(MatrixStack::Projection);
  p.LoadIdentity();
  // Bottom is 480 and top is 0, so (0, 0) is the upper left corner and y grows downwards. In a 640
  // by 480 viewport one unit is one pixel. The flip also turns windings round, which Culling
  // depends on.
  p.Ortho(0, 640, 480, 0, -1, 1);
  p.MatrixMode(MatrixStack::ModelView);
  p.LoadIdentity();
}

// The eye sits at the origin looking down negative z, and only eye depths from 1 to 100 in front
// of it are kept. Scenes therefore move their models to negative z before drawing.
void StartPerspective(Painter& p, double fovy = 60) {
  p.ClearColor(0.1f, 0.1f, 0.15f, 1);
  p.Clear(ClearBuffers::ColorAndDepth);
  p.MatrixMode(MatrixStack::Projection);
  p.LoadIdentity();
  p.Perspective(fovy, 1.337, 1, 100);
  p.MatrixMode(MatrixStack::ModelView);
  p.LoadIdentity();
}

// A vertex with its own colour.
void V(Painter& p, float x, float y, float r, float g, float b, float a = 1) {
  // The colour comes first because a vertex takes the colour that is current when it is given.
  p.Color(r, g, b, a);
  p.Vertex(x, y);
}

// Every filled primitive, each vertex a different colour.
void FilledPrimitives(Painter& p) {
  Start2D(p);
  p.Begin(Primitive::Quads);
  V(p, 20, 20, 1, 0, 0), V(p, 20, 200, 0, 1, 0), V(p, 180, 220, 0, 0, 1), V(p, 200, 10, 1, 1, 0);
  V(p, 220, 40, 0, 1, 1), V(p, 240, 150, 1, 0, 1), V(p, 330, 170, 1, 1, 1), V(p, 300, 30, 0.2f, 0.4f, 0.6f);
  p.End();
  p.Begin(Primitive::QuadStrip);
  // After the first pair, each further pair of vertices closes one quad, so these eight make
  // three. The pairs run top then bottom, not around the outline as with Quads.
  V(p, 360, 20, 1, 0, 0), V(p, 380, 200, 0, 1, 0), V(p, 440, 30, 0, 0, 1), V(p, 450, 190, 1, 1, 0);
  V(p, 520, 15, 0, 1, 1), V(p, 530, 210, 1, 0, 1), V(p, 620, 40, 1, 1, 1), V(p, 600, 180, 0.3f, 0.3f, 0.9f);
  p.End();
  p.Begin(Primitive::Polygon);
  V(p, 100, 250, 1, 0, 0), V(p, 30, 320, 0, 1, 0), V(p, 60, 460, 0, 0, 1), V(p, 170, 450, 1, 1, 0),
      V(p, 200, 330, 0, 1, 1), V(p, 170, 260, 1, 0, 1);
  p.End();
  p.Begin(Primitive::TriangleStrip);
  V(p, 220, 260, 1, 0, 0), V(p, 230, 460, 0, 1, 0), V(p, 290, 250, 0, 0, 1), V(p, 300, 450, 1, 1, 0),
      V(p, 370, 270, 0, 1, 1), V(p, 360, 470, 1, 0, 1);
  p.End();
  p.Begin(Primitive::TriangleFan);
  // The first vertex is shared by every triangle of the fan. Six vertices make four triangles, and
  // the side from the last vertex back to the second stays open.
  V(p, 480, 360, 1, 1, 1), V(p, 600, 360, 1, 0, 0), V(p, 560, 260, 0, 1, 0), V(p, 440, 250, 0, 0, 1),
      V(p, 390, 380, 1, 1, 0), V(p, 470, 470, 1, 0, 1);
  p.End();
  p.Begin(Primitive::Triangles);
  V(p, 560, 400, 1, 0, 0), V(p, 630, 470, 0, 1, 0), V(p, 630, 390, 0, 0, 1);
  p.End();
}

void FlatPrimitives(Painter& p) {
  // Set before the call, since FilledPrimitives starts with its own setup and never changes the
  // shading. With flat shading one vertex's colour fills the whole face, so nothing is
  // interpolated and the scene is listed with no tolerance at all.
  p.ShadeModel(Shading::Flat);
  FilledPrimitives(p);
}

// Lines one pixel wide in every direction, colours interpolated, and points.
void ThinLinesAndPoints(Painter& p) {
  Start2D(p);
  p.Begin(Primitive::Lines);
  for (int k = 0; k < 24; ++k) {
    // Steps of 15 degrees, turned by 0.05 radians (about 3 degrees) so that no line is exactly
    // level, upright or diagonal.
    float a = static_cast<float>(k) * 2 * kPi / 24 + 0.05f;
    V(p, 160 + 20 * std::cos(a), 160 + 20 * std::sin(a), 1, 0.2f, 0.1f);
    V(p, 160 + 140 * std::cos(a), 160 + 140 * std::sin(a), 0.1f, 0.9f, 1);
  }
  p.End();
  p.Begin(Primitive::LineStrip);
  V(p, 340, 40, 1, 1, 1), V(p, 620, 60, 1, 0, 0), V(p, 400, 200, 0, 1, 0), V(p, 600, 300, 0, 0, 1);
  p.End();
  p.Begin(Primitive::LineLoop);
  V(p, 60, 340, 1, 1, 0), V(p, 300, 360, 0, 1, 1), V(p, 200, 460, 1, 0, 1);
  p.End();
  p.Begin(Primitive::Points);
  for (int k = 0; k < 10; ++k) V(p, 360.0f + 25 * k, 400, 1, 1, 1);
  p.End();
  // The size must change between the two point lists, as GL takes no such state inside Begin and
  // End. The first row is thus drawn at the initial size of one.
  p.PointSize(4);
  p.Begin(Primitive::Points);
  for (int k = 0; k < 10; ++k) V(p, 360.0f + 25 * k, 440, 1, 0.5f, 0);
  p.End();
}

// Lines of the given picture width fanning out in every direction, a
// line loop and a strip, as the scene engine and the tunnel draw them.
void WideLines(Painter& p, int scale, float width) {
  // The scale is set by a free function and not through the painter, so the scene has to put 1
  // back at its end. An early return in between would leave the scale on for later scenes.
  SetRenderScale(scale);
  Start2D(p);
  p.PictureLineWidth(width);
  p.Begin(Primitive::Lines);
  for (int k = 0; k < 20; ++k) {
    // Steps of 18 degrees with an offset of 0.1 radians, so the fan has no level or upright line.
    // Those are added one by one below.
    float a = static_cast<float>(k) * 2 * kPi / 20 + 0.1f;
    V(p, 170 + 25 * std::cos(a), 170 + 25 * std::sin(a), 1, 0.8f, 0.1f);
    V(p, 170 + 150 * std::cos(a), 170 + 150 * std::sin(a), 1, 0.8f, 0.1f);
  }
  V(p, 340, 20, 1, 1, 1), V(p, 620, 20, 1, 1, 1);   // level
  V(p, 340, 40, 1, 1, 1), V(p, 340, 200, 1, 1, 1);  // upright
  V(p, 360, 40, 1, 1, 1), V(p, 520, 200, 1, 1, 1);  // diagonal
  p.End();
  p.Begin(Primitive::LineLoop);
  V(p, 380, 260, 0, 1, 0.5f), V(p, 620, 300, 0, 1, 0.5f), V(p, 500, 460, 0, 1, 0.5f);
  p.End();
  p.Begin(Primitive::LineStrip);
  V(p, 20, 400, 1, 0, 0), V(p, 120, 470, 0, 1, 0), V(p, 200, 380, 0, 0, 1), V(p, 330, 450, 1, 1, 1);
  p.End();
  SetRenderScale(1);
}

// Wide lines in perspective reaching far beyond the picture and through
// the eye's plane, as the tunnel's fan draws them, blended additively.
void WideLinesLeavingThePicture(Painter& p) {
  StartPerspective(p);
  p.PictureLineWidth(2);
  p.Enable(Feature::Blend);
  // The colour times its alpha is added to what is there. One line over the background gives red
  // 0.1 + 0.6 * 0.9 = 0.64, and crossing lines grow brighter up to 1. The depth test is off, so
  // lines behind others add their share too.
  p.BlendFunction(BlendFactor::SrcAlpha, BlendFactor::One);
  p.Color(0.9f, 0.5f, 0.1f, 0.6f);
  p.Translate(0, 0, -20);
  for (int k = 0; k < 30; ++k) {
    // Each line gets its own copy of the matrix. Without the push and pop the offsets of -15 to 14
    // and the turns of 11.3 degrees would add up from line to line.
    p.PushMatrix();
    p.Translate(static_cast<float>(k - 15), 0, 0);
    p.Rotate(11.3f * static_cast<float>(k), 0, 0, 1);
    p.Begin(Primitive::Lines);
    p.Vertex(0, -15, -30), p.Vertex(0, 15, -30);   // beyond the picture's edges
    // With the shift of -20 the ends lie at eye z -25 and 20, one before the eye and one behind
    // it. The line has to be cut at the near plane before the perspective divide, or the second
    // end would land at a meaningless place.
    p.Vertex(0, -2, -5), p.Vertex(0.5f, 1, 40);    // through the eye's plane
    p.End();
    p.PopMatrix();
  }
}

// Outline mode: every polygon's own edges, in 1 and 2 pixel lines.
void Outlines(Painter& p, float width) {
  // Set before FilledPrimitives for the same reason as in FlatPrimitives: its setup keeps the
  // polygon mode and line width.
  p.PolygonMode(Face::FrontAndBack, PolygonFill::Outline);
  p.PictureLineWidth(width);
  FilledPrimitives(p);
}

// A tube of quads in perspective from arrays, its front faces filled and
// its back faces outlined, lit, flat shaded: the tunnel's drawing.
struct Tube {
  // Positions and normals run in parallel, three floats for each vertex, and quads holds four
  // vertex indices per face. MakeTube(12, 6) gives 84 vertices and 72 quads, or 288 indices.
  std::vector<float> positions, normals;
  std::vector<unsigned> quads;
};

// Builds along + 1 rings of around vertices on a cylinder of radius 1, then joins neighbouring
// rings with quads. Both counts must be above zero, as they are divided by.
Tube MakeTube(int around, int along) {
  Tube tube;
  for (int j = 0; j <= along; ++j)
    for (int i = 0; i < around; ++i) {
      float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(around);
      // Runs from -3 at the first ring to 3 at the last. With 6 steps the rings are one unit
      // apart.
      float y = -3 + 6.0f * static_cast<float>(j) / static_cast<float>(along);
      tube.positions.insert(tube.positions.end(), {std::cos(a), y, std::sin(a)});
      tube.normals.insert(tube.normals.end(), {std::cos(a), 0, std::sin(a)});
    }
  for (int j = 0; j < along; ++j)
    for (int i = 0; i < around; ++i) {
      // Vertex i of ring j has index j * around + i, and the remainder closes the ring without
      // doubling vertices. With 12 around, the last quad of the first ring is 11, 0, 12, 23.
      unsigned a = static_cast<unsigned>(j * around + i), b = static_cast<unsigned>(j * around + (i + 1) % around);
      // This order is counter-clockwise seen from inside the tube, so under GL's initial rule the
      // inner side is the front, while the normals point outwards.
      tube.quads.insert(tube.quads.end(), {a, b, b + static_cast<unsigned>(around), a + static_cast<unsigned>(around)});
    }
  return tube;
}

void LitTube(Painter& p, bool outlineBacks) {
  // Built on first use and kept, so both tube scenes share it. The arrays are handed over as bare
  // pointers, so the data has to live at least until the draw call has read them.
  static const Tube tube = MakeTube(12, 6);
  StartPerspective(p);
  const float light[4] = {20, 0, 20, 1};
  // GL places a light with the model-view matrix current at this call. Here that is the identity,
  // so the light is fixed relative to the eye. Set after the Translate and Rotate, it would move
  // with the tube.
  p.LightPosition(light);
  p.Translate(0, 0, -7);
  p.Rotate(50, 1, 0.3f, 0.2f);
  p.Enable(Feature::DepthTest);
  p.DepthFunction(Compare::LessOrEqual);
  p.ShadeModel(Shading::Flat);
  const float orange[4] = {0.9f, 0.5f, 0.1f, 1};
  p.Material(Face::FrontAndBack, MaterialColor::Diffuse, orange);
  p.Material(Face::FrontAndBack, MaterialColor::Specular, orange);
  p.Shininess(Face::FrontAndBack, 20);
  p.Enable(Feature::Lighting);
  p.Enable(Feature::Light0);
  if (outlineBacks) {
    // Both faces are set to outline first and the front is then set back to fill, which leaves
    // only the back faces outlined. The other order would outline everything.
    p.PolygonMode(Face::FrontAndBack, PolygonFill::Outline);
    p.PolygonMode(Face::Front, PolygonFill::Fill);
  }
  p.EnableArray(ClientArray::Vertex);
  p.EnableArray(ClientArray::Normal);
  p.VertexArray(3, tube.positions.data());
  p.NormalArray(tube.normals.data());
  p.DrawElements(Primitive::Quads, static_cast<int>(tube.quads.size()), tube.quads.data());
  p.DisableArray(ClientArray::Vertex);
  p.DisableArray(ClientArray::Normal);
}

// A sphere of quads with normals, in immediate mode.
void Sphere(Painter& p, bool colors) {
  // Gives 16 * 24 = 384 quads. In the first and last ring two corners meet at a pole, so those
  // quads shrink to triangles.
  const int kRings = 16, kSegments = 24;
  p.Begin(Primitive::Quads);
  // Turns a ring and segment into a point on the unit sphere, where the normal equals the
  // position. Colour and normal go before the vertex, which takes both as they stand. Ring 0 is
  // the pole at y = 1, and ring 8 with segment 0 is about (1, 0, 0).
  auto at = [&](int ring, int segment) {
    float theta = kPi * static_cast<float>(ring) / kRings, phi = 2 * kPi * static_cast<float>(segment) / kSegments;
    float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
    // Maps each coordinate from -1 to 1 onto a colour from 0 to 1, so x = -1 has no red and x = 0
    // has half.
    if (colors) p.Color(0.5f + 0.5f * x, 0.5f + 0.5f * y, 0.5f + 0.5f * z, 1);
    p.Normal(x, y, z);
    p.Vertex(x, y, z);
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1);
    }
  p.End();
}

void LitSpheres(Painter& p, bool positional, Shading shading, bool colorMaterial) {
  StartPerspective(p);
  p.Enable(Feature::DepthTest);
  // The fourth number chooses the kind of light: 0 makes the first three a direction, 1 makes them
  // a position.
  const float directional[4] = {-1, 1, 1, 0}, point[4] = {20, 0, 10, 1};
  p.LightPosition(positional ? point : directional);
  const float diffuse[4] = {0.9f, 0.5f, 0.1f, 0.7f}, specular[4] = {0.9f, 0.9f, 0.7f, 1};
  const float modelAmbient[4] = {0.25f, 0.2f, 0.3f, 1}, lightAmbient[4] = {0.1f, 0.1f, 0.2f, 1};
  p.Material(Face::FrontAndBack, MaterialColor::Diffuse, diffuse);
  p.Material(Face::FrontAndBack, MaterialColor::Specular, specular);
  p.Shininess(Face::FrontAndBack, 20);
  p.LightModelAmbient(modelAmbient);
  p.LightColor(LightColor::Ambient, lightAmbient);
  p.ShadeModel(shading);
  // In GL's initial mode the current colour now replaces the ambient and diffuse material, so the
  // diffuse set above counts only when this is off. The specular colour and shininess stay in
  // force either way.
  if (colorMaterial) p.Enable(Feature::ColorMaterial);
  p.Enable(Feature::Lighting);
  p.Enable(Feature::Light0);
  p.Translate(-2, 0, -7);
  p.Rotate(30, 1, 1, 1);
  Sphere(p, colorMaterial);
  // Scaled: normals shrink with the model, as no GL_NORMALIZE is on.
  p.LoadIdentity();
  // The light keeps its place, as its position was already stored relative to the eye. Only the
  // model is placed anew.
  p.Translate(2, 0, -7);
  // Normals go through the inverse of the scale, so their length becomes 1 / 1.6 = 0.625 and the
  // diffuse light falls by the same factor.
  p.Scale(1.6f, 1.6f, 1.6f);
  Sphere(p, colorMaterial);
}

// A twisted strip seen from both sides, front and back lit apart.
void TwoSidedStrip(Painter& p) {
  StartPerspective(p);
  const float light[4] = {0, 0, 1, 0};
  p.LightPosition(light);
  const float front[4] = {0.2f, 0.8f, 0.3f, 1}, back[4] = {0.9f, 0.2f, 0.6f, 1};
  p.Material(Face::Front, MaterialColor::Diffuse, front);
  p.Material(Face::Back, MaterialColor::Diffuse, back);
  // Back faces now use the back material with the normal reversed. Without this they would be lit
  // with the front material and the normal as given.
  p.LightModelTwoSide(true);
  p.Enable(Feature::Lighting);
  p.Enable(Feature::Light0);
  p.Translate(0, 0, -6);
  p.Begin(Primitive::QuadStrip);
  // The strip makes half a turn over 16 quads. At k = 0 the normal is (0, 0, 1) towards the
  // viewer, at k = 8 it is (0, -1, 0) with the strip edge on, and at k = 16 it points away, so the
  // other side shows.
  for (int k = 0; k <= 16; ++k) {
    float t = static_cast<float>(k) / 16, a = t * kPi;
    p.Normal(0, -std::sin(a), std::cos(a));
    p.Vertex(-3 + 6 * t, std::cos(a), std::sin(a));
    p.Vertex(-3 + 6 * t, -std::cos(a), -std::sin(a));
  }
  p.End();
}

TestTexture Checker(PixelFormat format) {
  const int channels[] = {3, 4, 1, 2};
  TestTexture t{format, 8, 4, {}};
  // The table is indexed by the format's number, so its order must follow the enum's: three
  // channels for Rgb, four for Rgba, one for Luminance, two for LuminanceAlpha.
  const int n = channels[static_cast<int>(format)];
  // Odd squares get 100 more, and the products make neighbouring texels and channels differ. Texel
  // (0, 0) starts with 0 and (1, 0) with 37 + 100 = 137. With 8 texels to a row, each format's
  // rows are a multiple of four bytes, which suits GL's initial unpack alignment.
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      for (int c = 0; c < n; ++c)
        t.texels.push_back(static_cast<unsigned char>((x * 37 + y * 71 + c * 53 + ((x + y) & 1) * 100) % 256));
  return t;
}

// Every format with a filter and wrap mode, modulated by a colour and
// blended, on quads reaching past the texture's edges when repeated;
// clamped textures are drawn within them, as the effects draw them.
void TexturedTiles(Painter& p, TextureFilter filter, TextureWrap wrap) {
  // Repeating runs from -0.5 to 1.5, two whole textures across each tile. Clamping runs from 0 to
  // 1.
  const float low = wrap == TextureWrap::Repeat ? -0.5f : 0, high = 1 - low;
  Start2D(p, 0.2f, 0.3f, 0.4f);
  p.Enable(Feature::Texture2D);
  p.Enable(Feature::Blend);
  p.BlendFunction(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
  p.Color(0.9f, 0.8f, 0.6f, 0.85f);
  const PixelFormat formats[] = {PixelFormat::Rgb, PixelFormat::Rgba, PixelFormat::Luminance,
                                 PixelFormat::LuminanceAlpha};
  for (int i = 0; i < 4; ++i) {
    // Filters and wraps belong to the bound texture in GL, so they are set after the bind and
    // again for every upload.
    p.BindTexture(p.UploadTexture(Checker(formats[i])));
    p.TextureFilters(filter, filter);
    p.TextureWraps(wrap, wrap);
    float x = 10.0f + 157 * static_cast<float>(i), y = 40;
    // Rotated a little, the texels' edges cross the pixels' at all angles.
    p.PushMatrix();
    // Moves the origin to the tile's centre so that it turns about its own middle, by 7, 14, 21
    // and 28 degrees. The pop afterwards keeps the small quad below straight.
    p.Translate(x + 70, y + 100, 0);
    p.Rotate(7.0f * static_cast<float>(i + 1), 0, 0, 1);
    p.Begin(Primitive::Quads);
    p.TexCoord(low, low), p.Vertex(-65, -90);
    p.TexCoord(low, high), p.Vertex(-65, 90);
    p.TexCoord(high, high), p.Vertex(65, 90);
    p.TexCoord(high, low), p.Vertex(65, -90);
    p.End();
    p.PopMatrix();
    // Texel for pixel, as pictures are drawn.
    p.Begin(Primitive::Quads);
    // The texture is 8 by 4 texels, so a quad of 8 * times by 4 * times pixels shows one texel per
    // pixel: 32 by 16 when repeated four times, 8 by 4 when clamped.
    const float times = wrap == TextureWrap::Repeat ? 4 : 1;
    p.TexCoord(0, 0), p.Vertex(x, 300);
    p.TexCoord(0, times), p.Vertex(x, 300 + 4 * times);
    p.TexCoord(times, times), p.Vertex(x + 8 * times, 300 + 4 * times);
    p.TexCoord(times, 0), p.Vertex(x + 8 * times, 300);
    p.End();
  }
}

// A texture whose minifying filter needs mipmaps it lacks: GL draws untextured.
void IncompleteTexture(Painter& p) {
  Start2D(p);
  p.Enable(Feature::Texture2D);
  // No TextureFilters call follows, unlike in TexturedTiles. The initial minifying filter stays
  // and wants mipmaps, so the quad comes out in the plain current colour.
  p.BindTexture(p.UploadTexture(Checker(PixelFormat::Rgb)));
  p.Color(0.3f, 0.9f, 0.5f, 1);
  p.Begin(Primitive::Quads);
  p.TexCoord(0, 0), p.Vertex(100, 100), p.TexCoord(0, 1), p.Vertex(100, 300);
  p.TexCoord(1, 1), p.Vertex(400, 300), p.TexCoord(1, 0), p.Vertex(400, 100);
  p.End();
}

// The blend functions of the pic effect and the death credits.
void Blending(Painter& p) {
  Start2D(p);
  p.Begin(Primitive::Quads);
  // The backdrop is drawn before blending is on, so the functions below have a known, varied
  // destination to work with.
  V(p, 0, 0, 0.9f, 0.5f, 0.1f), V(p, 0, 480, 0.1f, 0.2f, 0.9f), V(p, 640, 480, 0.9f, 0.9f, 0.9f),
      V(p, 640, 0, 0.2f, 0.8f, 0.3f);
  p.End();
  p.Enable(Feature::Blend);
  const BlendFactor pairs[][2] = {{BlendFactor::One, BlendFactor::Zero},
                                  {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
                                  {BlendFactor::SrcAlpha, BlendFactor::One},
                                  {BlendFactor::Zero, BlendFactor::SrcColor},
                                  {BlendFactor::Zero, BlendFactor::SrcAlpha},
                                  {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}};
  for (int i = 0; i < 6; ++i) {
    p.BlendFunction(pairs[i][0], pairs[i][1]);
    float x = 20.0f + 100 * static_cast<float>(i);
    for (int k = 0; k < 3; ++k) {
      // Alpha is 0.25, 0.55 and 0.85 down each column. With SrcAlpha and One the top quad adds 0.8
      // * 0.25 = 0.2 to red, while One and Zero simply overwrite and ignore alpha.
      p.Color(0.8f, 0.3f * static_cast<float>(k), 0.6f, 0.25f + 0.3f * static_cast<float>(k));
      p.Begin(Primitive::Quads);
      float y = 40.0f + 140 * static_cast<float>(k);
      p.Vertex(x, y), p.Vertex(x, y + 120), p.Vertex(x + 80, y + 130), p.Vertex(x + 90, y);
      p.End();
    }
  }
}

// Interpenetrating quads under each depth function, and one drawn with
// depth writes off.
void Depth(Painter& p) {
  StartPerspective(p);
  p.Enable(Feature::DepthTest);
  const Compare compares[] = {Compare::Less, Compare::LessOrEqual, Compare::Greater, Compare::Always};
  for (int i = 0; i < 4; ++i) {
    // The previous column leaves its own function set. Greater, for one, would let nothing pass
    // against a depth buffer just cleared to the far end.
    p.DepthFunction(Compare::Less);
    p.Clear(ClearBuffers::Depth);
    p.LoadIdentity();
    p.Translate(-3.3f + 2.2f * static_cast<float>(i), 0, -8);
    p.Color(0.9f, 0.3f, 0.2f);
    p.Begin(Primitive::Quads);
    // This quad comes nearer towards the right and the green one towards the left, so they cross
    // in the middle. Under Less, green shows only on the left of the crossing. Under Always it
    // covers the red wherever it falls.
    p.Vertex(-1, -1, -1), p.Vertex(1, -1, 1), p.Vertex(1, 1, 1), p.Vertex(-1, 1, -1);
    p.End();
    p.DepthFunction(compares[i]);
    // Only the LessOrEqual column leaves green out of the depth buffer. The blue triangle there is
    // tested against the red quad alone and can cover green that lies nearer.
    p.DepthMask(i != 1);
    p.Color(0.2f, 0.8f, 0.4f);
    p.Begin(Primitive::Quads);
    p.Vertex(-1, -1, 1), p.Vertex(1, -1, -1), p.Vertex(1, 1, -1), p.Vertex(-1, 1, 1);
    p.End();
    // Needed for the next column too, as a depth clear obeys this mask and would otherwise do
    // nothing.
    p.DepthMask(true);
    p.Color(0.3f, 0.4f, 1);
    p.Begin(Primitive::Triangles);
    p.Vertex(-1, -1.5f, 0.2f), p.Vertex(1, -1.5f, 0.2f), p.Vertex(0, 1.5f, -0.2f);
    p.End();
  }
}

// Both windings under each culled face and front-face rule.
void Culling(Painter& p) {
  Start2D(p);
  p.Enable(Feature::CullFace);
  const Face faces[] = {Face::Back, Face::Front, Face::FrontAndBack};
  for (int row = 0; row < 2; ++row) {
    p.FrontFace(row == 0 ? Winding::CounterClockwise : Winding::Clockwise);
    for (int i = 0; i < 3; ++i) {
      // In the first row the triangle is a back face and the quad a front face. Culling Back
      // leaves the quad, Front leaves the triangle, and FrontAndBack leaves neither. The second
      // row swaps the first two results.
      p.CullFace(faces[i]);
      float x = 20.0f + 210 * static_cast<float>(i), y = 20.0f + 230 * static_cast<float>(row);
      p.Color(0.9f, 0.6f, 0.2f);
      p.Begin(Primitive::Triangles);  // clockwise on screen (y down)
      p.Vertex(x, y), p.Vertex(x + 90, y), p.Vertex(x, y + 200);
      p.End();
      p.Color(0.2f, 0.6f, 0.9f);
      p.Begin(Primitive::Quads);  // counter-clockwise on screen
      p.Vertex(x + 100, y), p.Vertex(x + 100, y + 200), p.Vertex(x + 190, y + 200), p.Vertex(x + 190, y);
      p.End();
    }
  }
}

// A cube through gluPerspective, gluLookAt and glFrustum, with pushes, pops
// and rotations about slanted axes.
void Cube(Painter& p) {
  const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Each face lists its corners counter-clockwise as seen from outside the cube. Culling is off in
  // Matrices, so there the depth test hides the far sides.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  p.Begin(Primitive::Quads);
  for (int f = 0; f < 6; ++f) {
    p.Color(colours[f][0], colours[f][1], colours[f][2]);
    for (int k = 0; k < 4; ++k) p.Vertex(corners[faces[f][k]][0], corners[faces[f][k]][1], corners[faces[f][k]][2]);
  }
  p.End();
}

void Matrices(Painter& p) {
  StartPerspective(p, 75);
  p.Enable(Feature::DepthTest);
  p.LookAt(3, 4, 9, 0.5, 0, 0, 0.1, 1, 0);
  // Keeps the view from LookAt for the second cube. Without the push and pop it would inherit the
  // first cube's rotation.
  p.PushMatrix();
  p.Rotate(33, 0.3f, 1, 0.2f);
  Cube(p);
  p.PopMatrix();
  p.PushMatrix();
  p.Translate(3.5f, 0.5f, -1);
  p.Rotate(-20, 0, 0, 1);
  // The last call acts on the vertices first, so the cube is scaled, then turned, then moved.
  p.Scale(0.7f, 1.2f, 0.7f);
  Cube(p);
  p.PopMatrix();
  // The depth buffer is not cleared here, so the third cube is tested against depths written under
  // the first projection. The model-view stack must be selected again before the cube is placed.
  p.MatrixMode(MatrixStack::Projection);
  p.LoadIdentity();
  p.Frustum(-1, 0.6, -0.5, 0.8, 1.5, 30);
  p.MatrixMode(MatrixStack::ModelView);
  p.LoadIdentity();
  p.Translate(-2.5f, -1.5f, -9);
  p.Rotate(140, 1, 1, 0);
  Cube(p);
}

// What effects leave behind, used by the next: colour, blending, texture,
// matrices, polygon mode and line width, across clears and state changes.
void StatePersistence(Painter& p) {
  Start2D(p);
  // "Effect" one sets up and draws.
  p.Enable(Feature::Blend);
  p.BlendFunction(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
  p.BindTexture(p.UploadTexture(Checker(PixelFormat::Rgb)));
  p.TextureFilters(TextureFilter::Nearest, TextureFilter::Nearest);
  p.Enable(Feature::Texture2D);
  p.Color(1, 0.6f, 0.3f, 0.6f);
  p.Translate(320, 240, 0);
  p.Begin(Primitive::Quads);
  p.TexCoord(0, 0), p.Vertex(-100, -100), p.TexCoord(0, 1), p.Vertex(-100, 100);
  p.TexCoord(1, 1), p.Vertex(100, 100), p.TexCoord(1, 0), p.Vertex(100, -100);
  p.End();
  p.PolygonMode(Face::FrontAndBack, PolygonFill::Outline);
  p.PictureLineWidth(2);
  // "Effect" two draws with all of it still set.
  p.Rotate(30, 0, 0, 1);
  p.Begin(Primitive::Quads);
  p.TexCoord(0, 0), p.Vertex(-150, -50), p.TexCoord(0, 1), p.Vertex(-150, 50);
  p.TexCoord(1, 1), p.Vertex(150, 50), p.TexCoord(1, 0), p.Vertex(150, -50);
  p.End();
  p.PolygonMode(Face::FrontAndBack, PolygonFill::Fill);
  p.Disable(Feature::Texture2D);
  p.Begin(Primitive::Triangles);
  p.Vertex(-200, 150), p.Vertex(200, 150), p.Vertex(0, 200);
  p.End();
  // A clear between draws, then the current colour once more.
  p.ColorMask(true, false, true, true);
  p.ClearColor(0.5f, 0.5f, 0.5f, 1);
  p.Clear(ClearBuffers::Color);
  p.ColorMask(true, true, true, true);
  p.LoadIdentity();
  p.Begin(Primitive::Triangles);
  p.Vertex(20, 20), p.Vertex(20, 200), p.Vertex(250, 20);
  p.End();
}

// Scissor box, colour mask and viewport.
void ScissorAndViewport(Painter& p) {
  Start2D(p);
  p.Enable(Feature::ScissorTest);
  // Scissor boxes count from the lower left, so in the scene's downward y this one covers 200 to
  // 400. The clear below is held to the box as well.
  p.Scissor(100, 80, 300, 200);
  p.ClearColor(0.8f, 0.2f, 0.2f, 1);
  p.Clear(ClearBuffers::Color);
  // Red is kept from the clear, so inside the box the triangle comes out as (0.8, 1, 0.5).
  p.ColorMask(false, true, true, true);
  p.Color(1, 1, 0.5f);
  p.Begin(Primitive::Triangles);
  p.Vertex(0, 0), p.Vertex(0, 480), p.Vertex(640, 240);
  p.End();
  p.ColorMask(true, true, true, true);
  p.Disable(Feature::ScissorTest);
  // This is the lower right quarter, again counted from the bottom. The projection is unchanged,
  // so the full 640 by 480 scene is drawn there at half size.
  p.Viewport(320, 0, 320, 240);
  p.Color(0.2f, 0.9f, 0.9f);
  p.Begin(Primitive::Triangles);
  p.Vertex(0, 0), p.Vertex(640, 480), p.Vertex(0, 480);
  p.End();
  // Put back by hand because a painter's Reset keeps the viewport, and the next scene would be
  // drawn in the quarter.
  p.Viewport(0, 0, 640, 480);
}

// Vertex arrays: a textured quad strip and colour-array triangles.
void VertexArrays(Painter& p) {
  Start2D(p);
  // The arrays are filled completely before their pointers are handed over, since a growing vector
  // may move its data. They must stay alive until the last DrawArrays.
  std::vector<float> strip, texCoords, triangles, colours;
  for (int k = 0; k <= 10; ++k) {
    float x = 40 + 55.0f * static_cast<float>(k), wave = 30 * std::sin(static_cast<float>(k));
    strip.insert(strip.end(), {x, 60 + wave, x, 200 + wave});
    // The first coordinate runs from 0 to 2, so the texture repeats twice along the strip under
    // GL's initial wrap mode.
    texCoords.insert(texCoords.end(), {static_cast<float>(k) / 5, 0, static_cast<float>(k) / 5, 1});
  }
  for (int k = 0; k < 8; ++k) {
    float x = 40 + 70.0f * static_cast<float>(k);
    triangles.insert(triangles.end(), {x, 300, 0, x + 60, 320, 0.5f, x + 20, 450, -0.5f});
    colours.insert(colours.end(), {1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 1});
  }
  p.BindTexture(p.UploadTexture(Checker(PixelFormat::Rgba)));
  p.TextureFilters(TextureFilter::Linear, TextureFilter::Linear);
  p.Enable(Feature::Texture2D);
  p.Color(0.9f, 0.5f, 0.1f, 1);
  p.EnableArray(ClientArray::Vertex);
  p.EnableArray(ClientArray::TexCoord);
  p.VertexArray(2, strip.data());
  p.TexCoordArray(2, texCoords.data());
  // Eleven steps of two vertices make 22. The count is in vertices, not floats or quads.
  p.DrawArrays(Primitive::QuadStrip, 0, 22);
  // The texture coordinates cover 22 vertices, but the next draw reads 24, so leaving this array
  // on would read past its end.
  p.DisableArray(ClientArray::TexCoord);
  p.Disable(Feature::Texture2D);
  p.Enable(Feature::Blend);
  p.BlendFunction(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
  p.EnableArray(ClientArray::Color);
  p.VertexArray(3, triangles.data());
  p.ColorArray(4, colours.data());
  // Eight triangles of three vertices, each with three position floats and four colour floats. The
  // green corner has alpha 0.5, so each triangle fades towards it.
  p.DrawArrays(Primitive::Triangles, 0, 24);
  p.DisableArray(ClientArray::Color);
  p.DisableArray(ClientArray::Vertex);
}

}  // namespace

// Tolerances: {slack, pixels}. Colours may differ by a level where Mesa
// rounds its fixed-function arithmetic otherwise; wide lines and outlines
// may differ in the few pixels whose centres lie exactly on a line's side
// (Mesa breaks such ties by its own rule) or where line ends overlap;
// linear filtering by a level or two.
void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

const std::vector<SceneCase>& SceneCases() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // lambdas fix the arguments of scenes that take more than a painter, which lets one scene appear
  // under several names with its own tolerance.
  static const std::vector<SceneCase> cases = {
      {"FilledPrimitivesSmooth", FilledPrimitives, {1, 0}},
      {"FilledPrimitivesFlat", FlatPrimitives, {0, 0}},
      {"ThinLinesAndPoints", ThinLinesAndPoints, {0, 0}},
      {"WideLinesScale1", [](Painter& p) { WideLines(p, 1, 2); }, {1, 24}},
      {"WideLinesScale2", [](Painter& p) { WideLines(p, 2, 2); }, {1, 24}},
      {"WideLinesScale2Thin", [](Painter& p) { WideLines(p, 2, 1); }, {1, 24}},
      {"WideLinesLeavingThePicture", WideLinesLeavingThePicture, {1, 24}},
      {"OutlineMode", [](Painter& p) { Outlines(p, 1); }, {1, 6}},
      {"OutlineModeWide", [](Painter& p) { Outlines(p, 2); }, {1, 12}},
      {"LitTubeFlat", [](Painter& p) { LitTube(p, false); }, {1, 0}},
      {"LitTubeFrontFillBackOutline", [](Painter& p) { LitTube(p, true); }, {1, 0}},
      {"LightingDirectionalSmooth", [](Painter& p) { LitSpheres(p, false, Shading::Smooth, false); }, {1, 0}},
      {"LightingPositionalFlat", [](Painter& p) { LitSpheres(p, true, Shading::Flat, false); }, {1, 0}},
      {"LightingColorMaterial", [](Painter& p) { LitSpheres(p, true, Shading::Smooth, true); }, {1, 0}},
      {"LightingTwoSided", TwoSidedStrip, {1, 0}},
      {"TexturesNearestRepeat", [](Painter& p) { TexturedTiles(p, TextureFilter::Nearest, TextureWrap::Repeat); }, {1, 0}},
      {"TexturesLinearRepeat", [](Painter& p) { TexturedTiles(p, TextureFilter::Linear, TextureWrap::Repeat); }, {2, 0}},
      {"TexturesNearestClamp", [](Painter& p) { TexturedTiles(p, TextureFilter::Nearest, TextureWrap::Clamp); }, {1, 0}},
      {"TexturesLinearClamp", [](Painter& p) { TexturedTiles(p, TextureFilter::Linear, TextureWrap::Clamp); }, {2, 0}},
      {"TexturesLinearClampToEdge", [](Painter& p) { TexturedTiles(p, TextureFilter::Linear, TextureWrap::ClampToEdge); }, {2, 0}},
      {"TextureIncompleteDrawsUntextured", IncompleteTexture, {1, 0}},
      {"Blending", Blending, {1, 0}},
      {"Depth", Depth, {1, 0}},
      {"Culling", Culling, {1, 0}},
      {"MatricesPerspectiveLookAtFrustum", Matrices, {1, 0}},
      {"StatePersistence", StatePersistence, {1, 16}},
      {"ScissorColorMaskViewport", ScissorAndViewport, {1, 0}},
      {"VertexArrays", VertexArrays, {1, 0}},
  };
  return cases;
}
