#pragma once
// The switches and per-fragment state of OpenGL 1.1 that the effects use,
// with OpenGL's initial values until changed: everything off but dithering,
// blending ONE/ZERO, depth LESS with writes on, back faces culled when
// culling is on, counter-clockwise fronts, filled polygons, smooth
// shading, lines and points 1 pixel.
namespace draw {

enum class Feature { Blend, DepthTest, CullFace, ScissorTest, Texture2D, Lighting, Light0, ColorMaterial };
void Enable(Feature feature);
void Disable(Feature feature);
bool IsEnabled(Feature feature);

enum class BlendFactor {
  Zero, One, SrcColor, OneMinusSrcColor, DstColor, OneMinusDstColor,
  SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha
};
void BlendFunction(BlendFactor source, BlendFactor destination);

enum class Compare { Never, Less, Equal, LessOrEqual, Greater, NotEqual, GreaterOrEqual, Always };
void DepthFunction(Compare compare);
void DepthMask(bool write);
void ColorMask(bool red, bool green, bool blue, bool alpha);

enum class Face { Front, Back, FrontAndBack };
enum class Winding { Clockwise, CounterClockwise };
void CullFace(Face face);
void FrontFace(Winding winding);

// glPolygonMode with GL_FILL or GL_LINE: Outline draws each polygon's own
// edges (never the diagonals its triangles add) as lines of the line width.
enum class PolygonFill { Fill, Outline };
void PolygonMode(Face face, PolygonFill fill);

// The state kept on the layer's side, as glGetIntegerv and glGetFloatv
// report it: the culled face, a side's polygon mode (Front or Back), the
// line width in real pixels.
Face GetCullFace();
PolygonFill GetPolygonMode(Face side);
float GetLineWidth();

enum class Shading { Flat, Smooth };
void ShadeModel(Shading shading);

// Widths and sizes in real pixels, as glLineWidth and glPointSize, rounded
// to whole pixels as GL does. Points wider than a pixel are drawn as
// geometry (WebGL has none), in the shape Mesa's fixed pipeline gives them.
// So are lines wider than the context rasterizes itself (WebGL: any wider
// than a pixel); Mesa's contexts draw them as lines, the shape that
// geometry follows (to a few pixels on its edges), at far less cost. The Picture forms take
// picture pixels and apply the render scale (display/RenderScale.h).
void LineWidth(float pixels);
void PointSize(float pixels);
void PictureLineWidth(float picturePixels);
void PicturePointSize(float picturePixels);

// In real pixels from the bottom left, as glViewport and glScissor;
// PictureViewport sets both for a box in picture pixels as
// SetPictureViewport does.
void Viewport(int x, int y, int width, int height);
void GetViewport(int box[4]);
void Scissor(int x, int y, int width, int height);
void PictureViewport(int x, int y, int width, int height);
// Moves what is counted in real pixels (viewport, scissor box, line width,
// point size) from one render scale to another: the state an effect left
// behind then draws the same picture in a frame drawn at the new scale.
void RescalePixelState(int fromScale, int toScale);

enum class ClearBuffers { Color, Depth, ColorAndDepth };
void ClearColor(float red, float green, float blue, float alpha);
void Clear(ClearBuffers buffers);

}  // namespace draw
