#pragma once
// The default content's pictures, drawn procedurally in the demo's palette.
// Text comes from the TextWriter (FreeType). Each maker returns a picture of
// the size, channel count and tonal layout that its reader expects.
#include "tools/q2content/Canvas.h"
#include "tools/q2content/Text.h"

// Loading screen: the turning emblem (256 × 256 colour) and the title in the
// bottom right corner (colour).
Picture MakeLoadingEmblem(int size);
Picture MakeLoadingTitle(TextWriter& text);

// The launcher's backdrop (512 × 320), stored with red and blue exchanged.
Picture MakeLauncherBackdrop(TextWriter& text);
// Check box pictures (24 × 24), stored with red and blue exchanged.
Picture MakeCheckBox(bool ticked, bool hover);
// Button pictures in true colours.
Picture MakeButton(TextWriter& text, const char* label, int width, int height, bool hover);

// The old-film layer: a wide rolling stripe (grey 640 × 480) and a thin
// scratch (grey 8 × 256). Bright parts become black on the screen.
Picture MakeWideStripe();
Picture MakeThinScratch();

// Grey pictures whose brightness is their opacity.
Picture MakeQuillSilhouette();  // 640 × 480: a quill on the left half
Picture MakeRopeTexture();      // 64 × 64: across the rope, along it
Picture MakeSnowFlake();        // 32 × 32

// Credits: 640 × 480 grey, white ground, dark lettering (dark becomes opaque).
struct CreditCard {
  const char* file;
  const char* role;
  const char* detail;
  int x, baseline;
  Align align;
};
Picture MakeCredit(TextWriter& text, const CreditCard& card);
// A glowing orange rim round the lettering of all the cards (640 × 480 colour
// on black, for "add"): it keeps the black letters readable where they cross
// the credits' own black bands.
Picture MakeCreditsRim(TextWriter& text, const CreditCard* cards, int count);

// The sphere's mask (640 × 480 grey): rings and the title letters.
Picture MakeSphereMask(TextWriter& text);
// The solid's texture (256 × 256 colour).
Picture MakeBiteTexture();

// Pictures the timeline names.
Picture MakeTitle(TextWriter& text);        // 640 × 480 colour on black, for "add"
Picture MakeSunset();                       // 640 × 480 colour
Picture MakeTrembleMask(TextWriter& text);  // 640 × 480 grey
Picture MakeTremblePicture();               // 640 × 480 colour
Picture MakeGrid();                         // 640 × 480 colour, a blueprint of lines
Picture MakeTextCard(TextWriter& text, const char* line1, const char* line2);  // 640 × 480 grey
