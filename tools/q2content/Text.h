#pragma once
// Text for the generated pictures, rasterised with FreeType from a font that
// Debian ships (DejaVu). Used only while the content is generated; the demo
// itself draws no text.
#include <string>

#include "tools/q2content/Canvas.h"

enum class Align { kLeft, kCentre, kRight };

class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // False (with a message on stderr) when no usable font was found.
  bool ok() const { return face_ != nullptr; }
  // The font file in use.
  const std::string& fontPath() const { return fontPath_; }

  // Width in pixels of `text` at `pixelSize`, with `tracking` extra pixels
  // between letters.
  int Measure(const std::string& text, int pixelSize, int tracking = 0);
  // Draws `text` into the mask (coverage raised, never lowered) with its
  // baseline at `baseline`, anchored at `x` as `align` says.
  void Draw(Mask& mask, const std::string& text, int pixelSize, float x, int baseline, Align align = Align::kLeft,
            int tracking = 0);

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  std::string fontPath_;
};
