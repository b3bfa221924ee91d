#pragma once
// 2D textures as the effects use them: RGB, RGBA, luminance and
// luminance-alpha bytes, nearest or linear filtering, repeat or clamp,
// combined with the fragment's colour in GL's modulate mode. A texture is
// only used while Feature::Texture2D is on and it is complete: it has an
// image and its minifying filter needs no mipmaps (the default,
// NearestMipmapLinear, does: as in GL, such a texture draws untextured).
//
// Clamp is OpenGL 1.1's GL_CLAMP: with linear filtering the texels within
// half a texel of the edge blend with the border colour (transparent
// black). Where the context clamps to a border (OpenGL ES 3.2, desktop
// OpenGL) the layer clamps the coordinate and samples with such a sampler;
// where it cannot (WebGL 2) it samples a copy of the texture inside a ring
// of border texels, or filters by hand when only one axis clamps. With
// nearest filtering, or with the two
// filters differing, it is drawn as ClampToEdge, which is exact for
// nearest filtering; mixed filters, which no effect uses, would differ
// within half a texel of the edge.
namespace draw {

using TextureId = unsigned;  // 0: no texture

TextureId CreateTexture();
void DeleteTexture(TextureId texture);
void BindTexture(TextureId texture);
TextureId BoundTexture();

enum class PixelFormat { Rgb, Rgba, Luminance, LuminanceAlpha };
// The bound texture's image: rows bottom first as glTexImage2D, packed
// without row padding.
void TextureImage(PixelFormat format, int width, int height, const unsigned char* pixels);

enum class TextureFilter {
  Nearest, Linear,
  NearestMipmapNearest, LinearMipmapNearest, NearestMipmapLinear, LinearMipmapLinear
};
enum class TextureWrap { Repeat, ClampToEdge, Clamp };
// For the bound texture, as glTexParameteri.
void TextureFilters(TextureFilter minifying, TextureFilter magnifying);
void TextureWraps(TextureWrap s, TextureWrap t);
// The bound texture's filters and wraps (GL's initial values when none is bound).
void GetTextureFilters(TextureFilter& minifying, TextureFilter& magnifying);
void GetTextureWraps(TextureWrap& s, TextureWrap& t);

}  // namespace draw
