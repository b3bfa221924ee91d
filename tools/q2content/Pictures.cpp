/*
 * Draws the still pictures of the loading screen, launcher, credits, title and effects from
 * geometry, lettering and noise. Most makers fill one or more masks with coverage from 0 to 1,
 * then either turn a mask straight into a grey picture or lay it in colour on a canvas and convert
 * that at the end. Layers go on in painting order, glow first and sharp shapes over it, so moving
 * a step changes the result. Noise and grain take fixed seeds, and the only object passed between
 * the text makers is the caller's TextWriter.
 */
#include "tools/q2content/Pictures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// Orange lettering with a soft glow, laid over a canvas.
void GlowText(Canvas& canvas, const Mask& letters, const Rgb& top, const Rgb& bottom, int y0, int y1) {
  canvas.Add(Blur(letters, 6), kOrange, 0.6f);
  for (int y = 0; y < canvas.height; ++y) {
    float f = Smoothstep(static_cast<float>(y0), static_cast<float>(y1), static_cast<float>(y));
    Rgb colour = Mix(top, bottom, f);
    for (int x = 0; x < canvas.width; ++x) {
      float a = letters.get(x, y);
      if (a > 0) canvas.at(x, y) = Mix(canvas.at(x, y), colour, a);
    }
  }
}

// A vertical gradient from `top` to `bottom`.
void Gradient(Canvas& canvas, const Rgb& top, const Rgb& bottom) {
  for (int y = 0; y < canvas.height; ++y) {
    Rgb c = Mix(top, bottom, static_cast<float>(y) / (canvas.height - 1));
    for (int x = 0; x < canvas.width; ++x) canvas.at(x, y) = c;
  }
}

// Fine grain so that flat areas look printed rather than empty.
void Grain(Canvas& canvas, float amount, unsigned seed) {
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      // Subtracting 0.5 centres the noise, so grain darkens as often as it lightens. The same n
      // goes to all three channels, which shifts brightness and not hue.
      float n = (Hash01(x, y, seed) - 0.5f) * amount;
      Rgb& p = canvas.at(x, y);
      p.r += n, p.g += n, p.b += n;
    }
}

}  // namespace

Picture MakeLoadingEmblem(int size) {
  Canvas canvas(size, size);
  Mask blades(size, size), rings(size, size);
  float c = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      // Distance is measured in half widths, so 1 is the middle of an edge and the design scales
      // with `size`.
      float r = std::hypot(dx, dy) / c;
      // Adding pi lifts the atan2 result to 0 or more, since fmod would return negative values for
      // negative angles. The r term turns the angle further outwards, which bends the blades into
      // a swirl.
      float angle = std::atan2(dy, dx) + kPi + r * 1.8f;
      // Position within a sixth of a turn, from 0 to 1. The blade fills about the first half of it
      // with soft edges, and the radius test keeps it between the two rings.
      float blade = std::fmod(angle, kPi / 3) / (kPi / 3);
      if (r > 0.22f && r < 0.74f) blades.at(x, y) = Smoothstep(0.0f, 0.08f, blade) * (1 - Smoothstep(0.45f, 0.53f, blade));
    }
  FillRing(rings, c, c, c * 0.8f, c * 0.88f);
  FillRing(rings, c, c, c * 0.12f, c * 0.17f);
  canvas.Add(Blur(rings, 4), kOrange, 0.8f);
  canvas.Paint(blades, Mix(kOrange, kYellow, 0.3f));
  canvas.Paint(rings, kOrange);
  return canvas.ToPicture();
}

Picture MakeLoadingTitle(TextWriter& text) {
  Canvas canvas(224, 48);
  Mask letters(224, 48);
  // Right-aligned at x = 208, which leaves 16 columns for the glow before the edge.
  text.Draw(letters, "LOADING", 26, 208, 34, Align::kRight, 4);
  GlowText(canvas, letters, kYellow, kOrange, 10, 36);
  return canvas.ToPicture();
}

Picture MakeLauncherBackdrop(TextWriter& text) {
  const int w = 512, h = 320;
  Canvas canvas(w, h);
  Gradient(canvas, Grey(0.16f), Grey(0.05f));
  // A large faint emblem at the left, the loading screen's ring.
  Mask ring(w, h);
  FillRing(ring, 120, 150, 70, 78);
  FillRing(ring, 120, 150, 40, 44);
  // Six slanted spokes join the rings: each leaves the inner ring at radius 44 and meets the outer
  // one at radius 70, half a radian further round.
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3;
    StrokeLine(ring, 120 + 44 * std::cos(a), 150 + 44 * std::sin(a), 120 + 70 * std::cos(a + 0.5f),
               150 + 70 * std::sin(a + 0.5f), 5);
  }
  canvas.Add(Blur(ring, 5), kOrange, 0.35f);
  canvas.Paint(ring, Mix(Grey(0.16f), kOrange, 0.45f));
  Mask title(w, h);
  text.Draw(title, "QUILLOTROPE 2", 34, 24, 52, Align::kLeft, 1);
  GlowText(canvas, title, kYellow, kOrange, 24, 54);
  Mask rule(w, h);
  FillRect(rule, 24, 64, 488, 66);
  canvas.Paint(rule, kOrange, 0.8f);
  // The labels of the two check boxes (boxes at (366, 107) and (388, 156)).
  Mask labels(w, h);
  // Each label ends 12 pixels left of its box: 366 - 12 = 354 and 388 - 12 = 376. Moving a box
  // means moving its label and its well too.
  text.Draw(labels, "FULLSCREEN", 17, 354, 126, Align::kRight, 1);
  text.Draw(labels, "32-BIT COLOUR", 17, 376, 175, Align::kRight, 1);
  canvas.Paint(labels, Grey(0.85f));
  // Dark wells behind the controls, so that they sit in the picture.
  Mask wells(w, h);
  // A well covers the 24-pixel box of MakeCheckBox plus a margin of 4 pixels before it and 3
  // after: 366 - 4 = 362 and 366 + 24 + 3 = 393.
  FillRect(wells, 362, 103, 393, 134);
  FillRect(wells, 384, 152, 415, 183);
  canvas.Paint(Blur(wells, 2), kBlack, 0.6f);
  Mask footer(w, h);
  text.Draw(footer, "okra 2026 - all data generated", 11, 24, 314, Align::kLeft);
  canvas.Paint(footer, Grey(0.45f));
  Grain(canvas, 0.03f, 11);
  return canvas.ToSwappedPicture();
}

Picture MakeCheckBox(bool ticked, bool hover) {
  const int s = 24;
  Canvas canvas(s, s, Grey(hover ? 0.22f : 0.1f));
  Mask frame(s, s), tick(s, s);
  FillRect(frame, 0, 0, s, s);
  Mask inner(s, s);
  FillRect(inner, 2, 2, s - 2, s - 2);
  // Full square less the inner square leaves a border 2 pixels wide. The inner square lies wholly
  // inside, so no value drops below 0.
  for (size_t i = 0; i < frame.v.size(); ++i) frame.v[i] -= inner.v[i];
  canvas.Paint(frame, hover ? kYellow : kOrange);
  if (ticked) {
    // The two strokes share the point (10, 17), so the tick has no gap at its corner.
    StrokeLine(tick, 6, 12, 10, 17, 3.2f);
    StrokeLine(tick, 10, 17, 18, 6, 3.2f);
    canvas.Paint(tick, hover ? kYellow : kOrange);
  }
  return canvas.ToSwappedPicture();
}

Picture MakeButton(TextWriter& text, const char* label, int width, int height, bool hover) {
  Canvas canvas(width, height, hover ? kOrange : Grey(0.1f));
  Mask frame(width, height), inner(width, height), letters(width, height);
  FillRect(frame, 0, 0, width, height);
  FillRect(inner, 2, 2, width - 2, height - 2);
  for (size_t i = 0; i < frame.v.size(); ++i) frame.v[i] -= inner.v[i];
  canvas.Paint(frame, hover ? kYellow : kOrange);
  // Starts at two fifths of the height and shrinks until the label leaves 7 pixels free on each
  // side, but stops at 8 even if it is still too wide. The last argument of Measure has to match
  // the one given to Draw, or the fit is judged on another width.
  int size = height * 2 / 5;
  while (size > 8 && text.Measure(label, size, 2) > width - 14) --size;
  // The baseline sits 36 percent of the text size below the middle, so capitals look centred. In
  // whole numbers, height 40 gives size 16 and baseline 20 + 5 = 25.
  text.Draw(letters, label, size, width / 2.0f, height / 2 + size * 36 / 100, Align::kCentre, 2);
  canvas.Paint(letters, hover ? kBlack : kOrange);
  return canvas.ToPicture();
}

Picture MakeWideStripe() {
  const int w = 640, h = 480;
  Mask m(w, h);
  // The frame line between two film frames: a soft dark bar.
  for (int y = 0; y < 22; ++y) {
    // Rises over rows 0 to 6, holds, and falls away from row 14 to 22, where the scratches begin.
    float v = 0.75f * Smoothstep(0, 6, static_cast<float>(y)) * (1 - Smoothstep(14, 22, static_cast<float>(y)));
    for (int x = 0; x < w; ++x) m.at(x, y) = v * (0.85f + 0.15f * ValueNoise(x, y, 9, 3));
  }
  // Long faint scratches and a little dust.
  const float scratchX[4] = {71, 233, 418, 566};
  for (int i = 0; i < 4; ++i)
    for (int y = 22; y < h; ++y) {
      // Each scratch is drawn as strokes one row long, so that its strength and sideways sway can
      // change from row to row. The seed 20 + i gives each its own pattern.
      float v = 0.28f * ValueNoise(scratchX[i], y, 40, 20 + i);
      float x = scratchX[i] + 3 * std::sin(y * 0.01f + i);
      StrokeLine(m, x, static_cast<float>(y), x, y + 1.0f, 1.2f, v);
    }
  // The second hash argument, 1 to 4, draws separate values for x, y, radius and strength from one
  // speck number. Centres start at row 30, below the dark bar.
  for (int i = 0; i < 40; ++i)
    FillDisc(m, Hash01(i, 1, 5) * w, 30 + Hash01(i, 2, 5) * (h - 40), 0.6f + 2.2f * Hash01(i, 3, 5),
             0.4f + 0.5f * Hash01(i, 4, 5));
  return ToGreyPicture(m);
}

Picture MakeThinScratch() {
  Mask m(8, 256);
  for (int y = 0; y < 256; ++y) {
    // Noise under 0.25 erases the scratch and noise over 0.6 shows it fully, so it breaks up along
    // its length.
    float strength = Smoothstep(0.25f, 0.6f, ValueNoise(0, y, 24, 8));
    for (int x = 0; x < 8; ++x) {
      // Distance from the centre line between columns 3 and 4. Those two are 0.5 away and get full
      // strength, columns 2 and 5 are 1.5 away and get 0.1, and the rest get 0.
      float d = std::fabs(x + 0.5f - 4.0f);
      m.at(x, y) = strength * std::clamp(1.6f - d, 0.0f, 1.0f);
    }
  }
  return ToGreyPicture(m);
}

Picture MakeQuillSilhouette() {
  const int w = 640, h = 480;
  Mask m(w, h);
  // The shaft: a gentle curve from the nib (bottom) to the tip (top).
  auto shaft = [](float s, float* x, float* y) {
    *x = 110 + 200 * s + 40 * std::sin(s * kPi);
    *y = 440 - 400 * s;
  };
  // The shaft runs from (110, 440) to (310, 40) in short strokes that thin from width 5 to about
  // 2.
  for (int i = 0; i < 400; ++i) {
    float s0 = i / 400.0f, s1 = (i + 1) / 400.0f, x0, y0, x1, y1;
    shaft(s0, &x0, &y0), shaft(s1, &x1, &y1);
    StrokeLine(m, x0, y0, x1, y1, 5 - 3 * s0);
  }
  // The vanes: curved barbs leaning towards the tip, longest in the middle,
  // parted in a few places as a real feather's are; wisps of down at the base.
  for (int i = 0; i < 190; ++i) {
    float s = 0.12f + 0.86f * i / 190.0f;
    float x, y, xa, ya;
    // A second point slightly further along gives the direction towards the tip. The two differ by
    // 4 in y, so the length divided by below is never 0.
    shaft(s, &x, &y), shaft(s + 0.01f, &xa, &ya);
    float tx = xa - x, ty = ya - y, tl = std::hypot(tx, ty);
    tx /= tl, ty /= tl;
    bool down = s < 0.24f;
    float f = (s - 0.12f) / 0.86f;  // 0 at the base of the vane, 1 at the tip
    // Barb length grows from 0.35 at the base to full at a quarter of the vane, then shrinks from
    // 0.72 on to a quarter at the tip.
    float profile = (0.35f + 0.65f * Smoothstep(0, 0.25f, f)) * (1 - 0.75f * Smoothstep(0.72f, 1, f));
    for (int side = -1; side <= 1; side += 2) {
      // Splits: bands where the barbs bend away and leave a gap.
      float split = std::fmod(s * (side > 0 ? 11.0f : 8.0f) + (side > 0 ? 0.3f : 0.7f), 1.0f);
      // The first 6 percent of each band is left empty and the barbs up to 14 percent lean
      // further, as if pushed aside. The sides use 11 and 8 bands with different offsets, so their
      // gaps do not line up in pairs.
      if (split < 0.06f) continue;
      float bend = split < 0.14f ? 0.5f : 0.0f;
      float length = (down ? 40 : 70) * profile * (side > 0 ? 1.0f : 0.75f) + 4;
      // The shaft's direction turned a quarter; side +1 points right, because the shaft climbs and
      // y grows downwards.
      float nx = -ty * side, ny = tx * side;
      float px = x, py = y;
      for (int k = 1; k <= 6; ++k) {  // a barb as a short curve
        float u = k / 6.0f;
        // The lean grows with u, from 0.7 at the first piece to 1.2 at the last, which curves the
        // barb towards the tip.
        float lean = 0.6f + 0.6f * u + bend;
        float qx = x + (nx + tx * lean) * length * u, qy = y + (ny + ty * lean) * length * u;
        // Sines of the barb number and of u curl the down unevenly yet identically on each run.
        if (down) qx += 6 * std::sin(i * 1.7f + u * 3), qy += 4 * std::cos(i * 2.3f + u * 2);
        StrokeLine(m, px, py, qx, qy, down ? 0.8f : 1.1f, down ? 0.6f : 0.95f);
        px = qx, py = qy;
      }
    }
  }
  // The nib.
  FillPolygon(m, {100, 442, 116, 438, 96, 478}, 1);
  return ToGreyPicture(Blur(m, 1));
}

Picture MakeRopeTexture() {
  Mask m(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float s = (x + 0.5f) / 64 * 2 - 1;  // across the rope
      // The height of a half circle: brightest along the middle and dark at the sides, so the flat
      // strip looks round.
      float body = std::sqrt(std::max(0.0f, 1 - s * s));
      float fibre = 0.75f + 0.25f * std::sin(x * 1.3f + y * 0.4f);
      // 0 at the first and last rows and 1 six rows in; the line below turns that into a dimming
      // to 0.6, not to black.
      float ends = Smoothstep(0, 6, static_cast<float>(y)) * Smoothstep(0, 6, 63.0f - y);
      m.at(x, y) = body * fibre * (0.6f + 0.4f * ends);
    }
  return ToGreyPicture(m);
}

Picture MakeSnowFlake() {
  Mask m(32, 32);
  FillDisc(m, 16, 16, 5);
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3;
    // Arms reach 13 of the 16 pixels to the edge, leaving room for the stroke's width and the
    // blur.
    StrokeLine(m, 16, 16, 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 2.2f, 0.9f);
  }
  return ToGreyPicture(Blur(m, 1));
}

namespace {

// The lettering and underline of one credit card, 1 where there is ink.
Mask CreditInk(TextWriter& text, const CreditCard& card) {
  Mask ink(640, 480);
  float x = static_cast<float>(card.x);
  text.Draw(ink, card.role, 88, x, card.baseline, card.align, 2);
  text.Draw(ink, card.detail, 22, x, card.baseline + 38, card.align, 2);
  // Only the role is measured, with the size and spacing it was drawn with, so the underline
  // matches it and not the detail line.
  int width = text.Measure(card.role, 88, 2);
  // Turns the anchor x into a left edge. With x = 320 and a width of 200, centring gives 220, and
  // right alignment gives 120.
  float left = card.align == Align::kLeft ? x : card.align == Align::kRight ? x - width : x - width / 2.0f;
  FillRect(ink, left, card.baseline + 8.0f, left + width, card.baseline + 12.0f);
  return ink;
}

}  // namespace

Picture MakeCredit(TextWriter& text, const CreditCard& card) {
  Mask ink = CreditInk(text, card);
  // Inverts the mask, so the ink becomes 0 and the ground 1.
  for (float& v : ink.v) v = 1 - v;
  return ToGreyPicture(ink);
}

Picture MakeCreditsRim(TextWriter& text, const CreditCard* cards, int count) {
  Mask ink(640, 480);
  for (int i = 0; i < count; ++i) {
    Mask card = CreditInk(text, cards[i]);
    // Takes the stronger of the two values, so overlapping cards do not add up past 1.
    for (size_t k = 0; k < ink.v.size(); ++k) ink.v[k] = std::max(ink.v[k], card.v[k]);
  }
  // The rim: the lettering grown by a few pixels, less the lettering itself,
  // so the letters stay black inside an orange outline.
  Mask grown = Blur(ink, 3), rim(640, 480);
  for (size_t k = 0; k < rim.v.size(); ++k)
    rim.v[k] = std::clamp(std::min(1.0f, grown.v[k] * 3) - ink.v[k], 0.0f, 1.0f);
  Canvas canvas(640, 480);
  canvas.Add(Blur(ink, 9), kDeepOrange, 0.8f);
  canvas.Add(rim, kOrange);
  // The glow also brightened the letters themselves, so blackening them has to come last.
  for (size_t k = 0; k < ink.v.size(); ++k) canvas.px[k] = Mix(canvas.px[k], kBlack, ink.v[k]);
  return canvas.ToPicture();
}

Picture MakeSphereMask(TextWriter& text) {
  Mask m(640, 480);
  FillRing(m, 320, 240, 200, 214);
  FillRing(m, 320, 240, 226, 230);
  // 48 ticks, 7.5 degrees apart. Those near the top and bottom run past the picture, as 240 + 256
  // is 496 of 480 rows.
  for (int i = 0; i < 48; ++i) {
    float a = i * kPi / 24;
    StrokeLine(m, 320 + 236 * std::cos(a), 240 + 236 * std::sin(a), 320 + 256 * std::cos(a),
               240 + 256 * std::sin(a), 3);
  }
  text.Draw(m, "QUILL", 110, 320, 236, Align::kCentre, 4);
  text.Draw(m, "OTROPE", 62, 320, 310, Align::kCentre, 10);
  return ToGreyPicture(m);
}

Picture MakeBiteTexture() {
  Canvas canvas(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float n = Fractal(x, y, 64, 41);
      canvas.at(x, y) = Mix(kDeepOrange, kYellow, n);
    }
  return canvas.ToPicture();
}

Picture MakeTitle(TextWriter& text) {
  Canvas canvas(640, 480);
  Mask title(640, 480), small(640, 480), rule(640, 480);
  // Shrinks in steps of 2 until the name leaves 40 pixels on each side, or size 30 is reached.
  int size = 74;
  while (size > 30 && text.Measure("QUILLOTROPE", size, 2) > 560) size -= 2;
  text.Draw(title, "QUILLOTROPE", size, 320, 262, Align::kCentre, 2);
  text.Draw(title, "2", 120, 320, 400, Align::kCentre);
  text.Draw(small, "OKRA  PRESENTS", 20, 320, 170, Align::kCentre, 8);
  FillRect(rule, 150, 284, 490, 287);
  // Rows 190 to 400 span both lines of the title, so one gradient runs from the name down through
  // the 2.
  GlowText(canvas, title, kYellow, kDeepOrange, 190, 400);
  canvas.Paint(rule, kOrange);
  canvas.Paint(small, Grey(0.75f));
  return canvas.ToPicture();
}

Picture MakeSunset() {
  const int w = 640, h = 480, horizon = 300;
  Canvas canvas(w, h);
  // Sky: dark at the top, burning towards the horizon.
  for (int y = 0; y < horizon; ++y) {
    float f = static_cast<float>(y) / horizon;
    // Deep orange is complete at 0.8 of the way down, and the brighter orange already starts at
    // 0.6, so the two blends overlap without a visible seam.
    Rgb sky = Mix(Grey(0.04f), kDeepOrange, Smoothstep(0, 0.8f, f));
    sky = Mix(sky, kOrange, Smoothstep(0.6f, 1, f));
    for (int x = 0; x < w; ++x) canvas.at(x, y) = sky;
  }
  // The sun, cut by widening bands in its lower half.
  Mask sun(w, h);
  FillDisc(sun, 320, 250, 130);
  for (int y = 0; y < h; ++y) {
    float below = (y - 230) / 150.0f;
    if (below <= 0) continue;
    // The place within a 22-row period. Rows are cut while it is less than `below` * 0.8, so the
    // gaps widen downwards: those starting at y = 252, 274 and 296 are 3, 6 and 9 rows high.
    float band = std::fmod(y - 230.0f, 22.0f) / 22.0f;
    if (band < below * 0.8f)
      for (int x = 0; x < w; ++x) sun.at(x, y) = 0;
  }
  canvas.Add(Blur(sun, 14), kOrange, 0.5f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = sun.get(x, y);
      // Yellow at the sun's top row, 250 - 130 = 120, and full orange at the horizon, row 300.
      if (a > 0) canvas.at(x, y) = Mix(canvas.at(x, y), Mix(kYellow, kOrange, (y - 120) / 180.0f), a);
    }
  // Mountains, two ridges of noise.
  for (int ridge = 0; ridge < 2; ++ridge) {
    Rgb shade = ridge == 0 ? Grey(0.12f) : Grey(0.05f);
    for (int x = 0; x < w; ++x) {
      // The second ridge starts 34 rows lower, is darker and is drawn over the first. Where its
      // top falls at or below the horizon, the loop draws nothing.
      float top = horizon - 20 - 70 * Fractal(x, 0, 180 - ridge * 60, 70 + ridge) + ridge * 34;
      for (int y = std::max(0, static_cast<int>(top)); y < horizon; ++y) canvas.at(x, y) = shade;
    }
  }
  // The ground: black with an orange perspective grid.
  Mask grid(w, h);
  // Covers the part of the sun and its glow that reaches below the horizon, so it has to follow
  // them.
  for (int y = horizon; y < h; ++y)
    for (int x = 0; x < w; ++x) canvas.at(x, y) = Grey(0.02f);
  // Rays from a vanishing point on the horizon, ending 70 pixels apart below the picture's edge.
  for (int i = -14; i <= 14; ++i) StrokeLine(grid, 320, horizon, 320 + i * 70.0f, h + 40.0f, 1.4f);
  for (int k = 1; k < 12; ++k) {
    // Spacing widens towards the viewer: k = 1 and 2 give rows 307 and 316, k = 8 and 9 give 420
    // and 458. From k = 10 on, the row lies outside the picture and is skipped.
    float y = horizon + 180.0f * (1 / (1 + 0.35f * (12 - k))) * (k / 12.0f) * 2.4f;
    if (y < h) StrokeLine(grid, 0, y, static_cast<float>(w), y, 1.2f);
  }
  for (int y = horizon; y < h; ++y) {
    float fade = Smoothstep(horizon, horizon + 120.0f, static_cast<float>(y));
    for (int x = 0; x < w; ++x) grid.at(x, y) *= 0.25f + 0.75f * fade;
  }
  // Clears what the strokes left above the horizon before the grid is blurred and painted, so no
  // sharp line crosses the mountains.
  for (int y = 0; y < horizon; ++y)
    for (int x = 0; x < w; ++x) grid.at(x, y) = 0;
  canvas.Add(Blur(grid, 2), kOrange, 0.6f);
  canvas.Paint(grid, kOrange);
  Grain(canvas, 0.04f, 71);
  return canvas.ToPicture();
}

Picture MakeTrembleMask(TextWriter& text) {
  Mask m(640, 480);
  text.Draw(m, "FEEL", 120, 320, 200, Align::kCentre, 6);
  text.Draw(m, "THE BEAT", 84, 320, 310, Align::kCentre, 4);
  FillRect(m, 120, 338, 520, 346);
  FillRect(m, 120, 70, 520, 78);
  return ToGreyPicture(m);
}

Picture MakeTremblePicture() {
  Canvas canvas(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) canvas.at(x, y) = Grey(0.85f + 0.15f * ValueNoise(x, y, 30, 90));
  return canvas.ToPicture();
}

Picture MakeGrid() {
  Canvas canvas(640, 480, Grey(0.08f));
  Mask fine(640, 480), bold(640, 480);
  // Both sides are multiples of 16 and 80, so the grid closes on every edge. Each fifth fine line
  // lies under a bold one, which is painted later.
  for (int x = 0; x <= 640; x += 16) StrokeLine(fine, x, 0, x, 480, 1);
  for (int y = 0; y <= 480; y += 16) StrokeLine(fine, 0, y, 640, y, 1);
  for (int x = 0; x <= 640; x += 80) StrokeLine(bold, x, 0, x, 480, 2);
  for (int y = 0; y <= 480; y += 80) StrokeLine(bold, 0, y, 640, y, 2);
  canvas.Paint(fine, Grey(0.18f));
  canvas.Paint(bold, Mix(Grey(0.2f), kOrange, 0.5f));
  Grain(canvas, 0.03f, 5);
  return canvas.ToPicture();
}

Picture MakeTextCard(TextWriter& text, const char* line1, const char* line2) {
  Mask m(640, 480);
  // Each line shrinks on its own until it is at most 600 wide, down to 20 and 12; a longer text
  // would still overflow at those sizes. The baselines stay fixed whatever the sizes.
  int big = 56, small = 26;
  while (big > 20 && text.Measure(line1, big, 3) > 600) big -= 2;
  while (small > 12 && text.Measure(line2, small, 4) > 600) small -= 1;
  text.Draw(m, line1, big, 320, 230, Align::kCentre, 3);
  text.Draw(m, line2, small, 320, 280, Align::kCentre, 4);
  return ToGreyPicture(m);
}
