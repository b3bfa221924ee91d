// The texture calls of display/draw/Textures.h (binding: GpuState.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "display/draw/Draw.h"
#include "display/draw/GLES3.h"
#include "display/draw/GpuCache.h"
#include "display/draw/GpuState.h"

namespace draw {

namespace {

struct TextureRecord {
  TextureFilter minifying = TextureFilter::NearestMipmapLinear;  // GL's initial values
  TextureFilter magnifying = TextureFilter::Linear;
  TextureWrap wraps[2] = {TextureWrap::Repeat, TextureWrap::Repeat};
  bool hasImage = false;
  bool hasAlpha = false;
  // The image as uploaded, where a copy with a border ring may be needed
  // (kept until it is drawn clamped on both axes with linear filtering),
  // then that copy. A context with a border sampler needs none.
  PixelFormat format = PixelFormat::Rgb;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  GLuint bordered = 0;
};

std::unordered_map<TextureId, TextureRecord> records;

// GL_CLAMP_TO_BORDER, which OpenGL ES 3.2 and desktop OpenGL have and
// OpenGL ES 3.0's header (and WebGL) lack.
constexpr GLint kClampToBorder = 0x812D;

// The sampler for GL_CLAMP on both axes with linear filtering, made on
// first use where the context clamps to a border; bound to unit 0 only
// while such a texture is drawn.
enum class BorderSampling { Unknown, Unavailable, Available };
BorderSampling borderSampling = BorderSampling::Unknown;
GLuint borderSampler = 0;

bool ContextClampsToBorder() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::strstr(version, "WebGL")) return false;
  if (!OnEsContext()) return true;  // desktop OpenGL has had it since 1.3
  int major = 0, minor = 0;
  if (std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && (major > 3 || (major == 3 && minor >= 2)))
    return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && (std::strstr(extensions, "GL_OES_texture_border_clamp") ||
                        std::strstr(extensions, "GL_EXT_texture_border_clamp"));
}

bool BorderSamplerReady() {
  if (borderSampling == BorderSampling::Unknown) {
    borderSampling = ContextClampsToBorder() ? BorderSampling::Available : BorderSampling::Unavailable;
    if (borderSampling == BorderSampling::Available) {
      glGenSamplers(1, &borderSampler);
      glSamplerParameteri(borderSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glSamplerParameteri(borderSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glSamplerParameteri(borderSampler, GL_TEXTURE_WRAP_S, kClampToBorder);
      glSamplerParameteri(borderSampler, GL_TEXTURE_WRAP_T, kClampToBorder);
      // The border colour stays the initial (0, 0, 0, 0), GL_CLAMP's.
      if (glGetError() != GL_NO_ERROR || !borderSampler) borderSampling = BorderSampling::Unavailable;
    }
  }
  return borderSampling == BorderSampling::Available;
}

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

int BytesPerTexel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb: return 3;
    case PixelFormat::Rgba: return 4;
    case PixelFormat::Luminance: return 1;
    case PixelFormat::LuminanceAlpha: return 2;
  }
  return 4;
}

// The record's image one texel larger on every side, the ring zero bytes
// (GL's border colour in every format), linearly filtered and clamped to
// the edge; bound to texture unit 0.
void MakeBorderedCopy(TextureRecord& record) {
  const int texel = BytesPerTexel(record.format);
  const int width = record.width + 2, height = record.height + 2;
  std::vector<unsigned char> ringed(static_cast<size_t>(width) * height * texel, 0);
  const size_t row = static_cast<size_t>(record.width) * texel;
  for (int y = 0; y < record.height; ++y)
    std::copy_n(&record.pixels[y * row], row, &ringed[(static_cast<size_t>(y + 1) * width + 1) * texel]);
  glGenTextures(1, &record.bordered);
  SendTexture(record.bordered);
  const GLenum glFormat = ToGL(record.format);
  SendUnpackAlignment(1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, GL_UNSIGNED_BYTE,
               ringed.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The copy stands for the image from now on, until the next image.
  record.pixels = std::vector<unsigned char>();
}

void DropBorderedCopy(TextureRecord& record) {
  if (!record.bordered) return;
  TextureDeleted(record.bordered);
  glDeleteTextures(1, &record.bordered);
  record.bordered = 0;
}

// The bound texture's record, or null when none is bound. Draws what was
// gathered first when it may sample the texture about to change.
TextureRecord* ChangingBound() {
  TextureId bound = BoundTexture();
  if (!bound) return nullptr;
  if (IsEnabled(Feature::Texture2D)) BeforeGpuChange();
  SendTexture(bound);
  return &records[bound];
}

}  // namespace

void UseBorderSampler(bool use) { SendSampler(use ? borderSampler : 0); }

ProgramKind SamplingOf(TextureId texture, BorderClamp& clamp) {
  UseBorderSampler(false);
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
  if (!linear || !anyClamped) return ProgramKind::Textured;
  if (clamp.clampedAxes[0] == 0 || clamp.clampedAxes[1] == 0) return ProgramKind::TexturedClamp;
  TextureRecord& drawn = found->second;
  // The image was not kept when it came to a context with a border sampler
  // (drawing as on WebGL began after it): the sampler draws the same.
  if ((!DrawingAsOnWebGL() || (!drawn.bordered && drawn.pixels.empty())) && BorderSamplerReady()) {
    UseBorderSampler(true);
    return ProgramKind::TexturedBorderSampler;
  }
  // Both axes clamped: the sampler filters a copy with its border ring,
  // one lookup instead of four by hand.
  if (!drawn.bordered) MakeBorderedCopy(drawn);
  SendTexture(drawn.bordered);
  clamp.innerSize[0] = static_cast<float>(drawn.width);
  clamp.innerSize[1] = static_cast<float>(drawn.height);
  return ProgramKind::TexturedBordered;
}

void ForgetTextures() {
  for (auto& entry : records) DropBorderedCopy(entry.second);
  records.clear();
  UseBorderSampler(false);
  if (borderSampler) {
    SamplerDeleted(borderSampler);
    glDeleteSamplers(1, &borderSampler);
  }
  borderSampler = 0;
  borderSampling = BorderSampling::Unknown;
}

// The bound texture's record; GL's initial values when none is bound.
const TextureRecord& BoundRecord() {
  static const TextureRecord initial;
  auto found = records.find(BoundTexture());
  return found == records.end() ? initial : found->second;
}

void GetTextureFilters(TextureFilter& minifying, TextureFilter& magnifying) {
  minifying = BoundRecord().minifying;
  magnifying = BoundRecord().magnifying;
}

void GetTextureWraps(TextureWrap& s, TextureWrap& t) {
  s = BoundRecord().wraps[0];
  t = BoundRecord().wraps[1];
}

TextureId CreateTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  records[name] = TextureRecord();
  return name;
}

void DeleteTexture(TextureId texture) {
  if (!texture) return;
  // What is gathered samples at most the bound texture.
  if (BoundTexture() == texture) BindTexture(0);
  TextureDeleted(texture);
  GLuint name = texture;
  glDeleteTextures(1, &name);
  auto found = records.find(texture);
  if (found != records.end()) DropBorderedCopy(found->second);
  records.erase(texture);
}

void TextureImage(PixelFormat format, int width, int height, const unsigned char* pixels) {
  TextureRecord* record = ChangingBound();
  if (!record) return;
  const GLenum glFormat = ToGL(format);
  SendUnpackAlignment(1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, GL_UNSIGNED_BYTE, pixels);
  record->hasImage = width > 0 && height > 0;
  record->hasAlpha = format == PixelFormat::Rgba || format == PixelFormat::LuminanceAlpha;
  DropBorderedCopy(*record);
  record->format = format;
  record->width = record->hasImage ? width : 0;
  record->height = record->hasImage ? height : 0;
  // Only a context without a border sampler (or drawing as WebGL does)
  // makes a bordered copy: elsewhere a copy of every image cost a large
  // share of a short run's load.
  if (!DrawingAsOnWebGL() && BorderSamplerReady()) {
    record->pixels = std::vector<unsigned char>();
    return;
  }
  const size_t bytes = static_cast<size_t>(record->width) * record->height * BytesPerTexel(format);
  if (pixels)
    record->pixels.assign(pixels, pixels + bytes);
  else
    record->pixels.assign(bytes, 0);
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
