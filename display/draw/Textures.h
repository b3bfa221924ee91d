#pragma once
// 2D textures as the effects use them: RGB, RGBA, luminance and
// luminance-alpha bytes, nearest or linear filtering, repeat or clamp,
// combined with the fragment's colour in GL's modulate mode. A texture is
// only used while Feature::Texture2D is on and it is complete: it has an
// image and its minifying filter needs no mipmaps (the default,
// NearestMipmapLinear, does: as in GL, such a texture draws untextured).
//
// GL_CLAMP becomes ClampToEdge: the two differ only with linear filtering,
// within half a texel of a texture's edge, where GL_CLAMP blends in the
// black border colour and ClampToEdge repeats the edge texel.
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
enum class TextureWrap { Repeat, ClampToEdge };
// For the bound texture, as glTexParameteri.
void TextureFilters(TextureFilter minifying, TextureFilter magnifying);
void TextureWraps(TextureWrap s, TextureWrap t);

}  // namespace draw
