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

// The check boxes, then the buttons, each as the picture it shows now.
void DrawLauncherControls(const Launcher& launcher, const PictureSurface& surface);

// One animation step: for each sparkle in turn, its pixel is restored from
// the backdrop, it moves, and its new pixel turns white.
void StepSparkles(std::vector<Sparkle>& sparkles, const Image& backdrop, const PictureSurface& surface);
