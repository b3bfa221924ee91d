/*
 * Opens one font face at construction and holds it until destruction. Measure walks a string to
 * add up its width; Draw calls it to find the left edge, then walks the string again and raises
 * coverage in the mask. Both walks must treat kerning, advances and failed glyphs alike, or
 * aligned text would drift from its anchor. Without a face, Measure returns 0 and Draw leaves the
 * mask untouched.
 */
#include "tools/q2content/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// DejaVu Sans Bold from fonts-dejavu-core; Q2_FONT overrides it.
const char* const kFontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

}  // namespace

TextWriter::TextWriter() {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "q2content: FreeType does not initialise\n");
    return;
  }
  // Stored before the font search, so that the destructor releases the library even when no font
  // opens.
  library_ = library;
  std::vector<std::string> candidates;
  if (const char* chosen = std::getenv("Q2_FONT")) candidates.push_back(chosen);
  for (const char* path : kFontCandidates) candidates.push_back(path);
  // The first path that exists and opens wins; a Q2_FONT that fails falls through to the built-in
  // ones.
  for (const std::string& path : candidates) {
    FT_Face face;
    if (std::filesystem::exists(path) && FT_New_Face(library, path.c_str(), 0, &face) == 0) {
      face_ = face;
      fontPath_ = path;
      return;
    }
  }
  std::fprintf(stderr, "q2content: no font found (install fonts-dejavu-core or set Q2_FONT)\n");
}

TextWriter::~TextWriter() {
  // The face goes first, because closing the library destroys its faces too and would leave this
  // handle dangling.
  if (face_) FT_Done_Face(Face(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int TextWriter::Measure(const std::string& text, int pixelSize, int tracking) {
  if (!face_) return 0;
  FT_Face face = Face(face_);
  FT_Set_Pixel_Sizes(face, 0, pixelSize);
  long width = 0;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (previous && glyph) {
      FT_Vector kerning;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
      width += kerning.x;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x + tracking * 64;
    previous = glyph;
  }
  // Advances are in 64ths of a pixel. The loop adds tracking after each letter, so the last one's
  // comes off: three unkerned letters of 640 units with tracking 2 give (2304 - 128) / 64 = 34
  // pixels.
  return static_cast<int>((width - tracking * 64) / 64);
}

void TextWriter::Draw(Mask& mask, const std::string& text, int pixelSize, float x, int baseline, Align align,
                      int tracking) {
  if (!face_) return;
  int width = Measure(text, pixelSize, tracking);
  float left = align == Align::kLeft ? x : align == Align::kCentre ? x - width / 2.0f : x - width;
  FT_Face face = Face(face_);
  FT_Set_Pixel_Sizes(face, 0, pixelSize);
  long pen = static_cast<long>(left * 64);
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (previous && glyph) {
      FT_Vector kerning;
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
      pen += kerning.x;
    }
    previous = glyph;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The pen keeps its fraction from letter to letter; only the bitmap's place is cut to whole
    // pixels. Rows count downwards but bitmap_top counts up from the baseline: baseline 100 and
    // top 12 start at row 88.
    int ox = static_cast<int>(pen / 64) + slot->bitmap_left, oy = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned col = 0; col < bitmap.width; ++col) {
        int px = ox + static_cast<int>(col), py = oy + static_cast<int>(row);
        if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
        float v = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
        mask.at(px, py) = std::max(mask.at(px, py), v);
      }
    pen += slot->advance.x + tracking * 64;
  }
}
