#pragma once
// Drawing the launcher into its blue-green-red surface. The backdrop and
// the check-box pictures are copied byte for byte, so a picture's red byte
// lands where the surface keeps blue (the launcher's pictures are stored
// with red and blue exchanged to suit); the button pictures are copied with
// their first and third bytes exchanged, so they show in their true colours.
// Rows follow the surface's pitch; whatever falls outside it is left out.
#include <vector>

#include "display/LauncherState.h"
#include "platform/PictureWindow.h"

class Image;

void CopyBackdrop(const Image& backdrop, const PictureSurface& surface);

// The check boxes, then the buttons, each as the picture it is drawn with
// (the one it shows now, or its highlighted one while it has the focus).
void DrawLauncherControls(const Launcher& launcher, const PictureSurface& surface);

// The keyboard focus shows as a ring around the focused control's picture,
// kFocusRingGap backdrop pixels out from it: a white line inside a black
// one, so that it shows on a dark backdrop and on a light one alike. The
// pictures themselves are left as they are. With no focus nothing is drawn.
constexpr int kFocusRingGap = 2;
constexpr int kFocusRingWidth = 2;

// Where a ring was drawn: the outer edge of its frame, right and bottom
// excluded; empty when none was.
struct FocusRingBounds {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Draws the ring around the control with the focus; returns where.
FocusRingBounds DrawFocusRing(const Launcher& launcher, const PictureSurface& surface);

// Puts the backdrop back where a ring was drawn (before the controls are
// drawn again, as the focus may have moved or gone).
void EraseFocusRing(const FocusRingBounds& ring, const Image& backdrop, const PictureSurface& surface);

// One animation step: for each sparkle in turn, its pixel is restored from
// the backdrop, it moves, and its new pixel turns white.
void StepSparkles(std::vector<Sparkle>& sparkles, const Image& backdrop, const PictureSurface& surface);
