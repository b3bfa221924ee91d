// The texture calls of display/draw/Textures.h (binding: GpuState.cpp).
#include <unordered_map>

#include "display/draw/GLES3.h"
#include "display/draw/GpuState.h"

namespace draw {

namespace {

struct TextureRecord {
  TextureFilter minifying = TextureFilter::NearestMipmapLinear;  // GL's initial values
  TextureFilter magnifying = TextureFilter::Linear;
  TextureWrap wraps[2] = {TextureWrap::Repeat, TextureWrap::Repeat};
  bool hasImage = false;
  bool hasAlpha = false;
};

std::unordered_map<TextureId, TextureRecord> records;

GLenum ToGL(PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb: return GL_RGB;
    case PixelFormat::Rgba: return GL_RGBA;
    case PixelFormat::Luminance: return GL_LUMINANCE;
    case PixelFormat::LuminanceAlpha: return GL_LUMINANCE_ALPHA;
  }
  return GL_RGBA;
}

GLint ToGL(TextureFilter filter) {
  switch (filter) {
    case TextureFilter::Nearest: return GL_NEAREST;
    case TextureFilter::Linear: return GL_LINEAR;
    case TextureFilter::NearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case TextureFilter::LinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case TextureFilter::NearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case TextureFilter::LinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
  }
  return GL_LINEAR;
}

// GL_CLAMP's border blending is the clamp program's; the sampler clamps to the edge.
GLint ToGL(TextureWrap wrap) { return wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }

bool NeedsMipmaps(TextureFilter filter) { return filter != TextureFilter::Nearest && filter != TextureFilter::Linear; }

// The bound texture's record, or null when none is bound. Draws what was
// gathered first: it may sample the texture about to change.
TextureRecord* ChangingBound() {
  TextureId bound = BoundTexture();
  if (!bound) return nullptr;
  BeforeGpuChange();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, bound);
  return &records[bound];
}

}  // namespace

ProgramKind SamplingOf(TextureId texture, BorderClamp& clamp) {
  auto found = records.find(texture);
  if (found == records.end() || !found->second.hasImage || NeedsMipmaps(found->second.minifying))
    return ProgramKind::Color;
  const TextureRecord& record = found->second;
  const bool linear = record.minifying == TextureFilter::Linear && record.magnifying == TextureFilter::Linear;
  bool anyClamped = false;
  for (int axis = 0; axis < 2; ++axis) {
    const bool clamped = record.wraps[axis] == TextureWrap::Clamp;
    clamp.clampedAxes[axis] = clamped ? 1.0f : 0.0f;
    anyClamped = anyClamped || clamped;
  }
  clamp.borderAlpha = record.hasAlpha ? 0.0f : 1.0f;
  return linear && anyClamped ? ProgramKind::TexturedClamp : ProgramKind::Textured;
}

void ForgetTextures() { records.clear(); }

void GetTextureFilters(TextureFilter& minifying, TextureFilter& magnifying) {
  auto found = records.find(BoundTexture());
  const TextureRecord record = found == records.end() ? TextureRecord() : found->second;
  minifying = record.minifying;
  magnifying = record.magnifying;
}

void GetTextureWraps(TextureWrap& s, TextureWrap& t) {
  auto found = records.find(BoundTexture());
  const TextureRecord record = found == records.end() ? TextureRecord() : found->second;
  s = record.wraps[0];
  t = record.wraps[1];
}

TextureId CreateTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  records[name] = TextureRecord();
  return name;
}

void DeleteTexture(TextureId texture) {
  if (!texture) return;
  if (BoundTexture() == texture) BindTexture(0);
  BeforeGpuChange();
  GLuint name = texture;
  glDeleteTextures(1, &name);
  records.erase(texture);
}

void TextureImage(PixelFormat format, int width, int height, const unsigned char* pixels) {
  TextureRecord* record = ChangingBound();
  if (!record) return;
  const GLenum glFormat = ToGL(format);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, GL_UNSIGNED_BYTE, pixels);
  record->hasImage = width > 0 && height > 0;
  record->hasAlpha = format == PixelFormat::Rgba || format == PixelFormat::LuminanceAlpha;
}

void TextureFilters(TextureFilter minifying, TextureFilter magnifying) {
  TextureRecord* record = ChangingBound();
  if (!record) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ToGL(minifying));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ToGL(magnifying));
  record->minifying = minifying;
  record->magnifying = magnifying;
}

void TextureWraps(TextureWrap s, TextureWrap t) {
  TextureRecord* record = ChangingBound();
  if (!record) return;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ToGL(s));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ToGL(t));
  record->wraps[0] = s;
  record->wraps[1] = t;
}

}  // namespace draw
