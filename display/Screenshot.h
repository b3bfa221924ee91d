#pragma once
// Space writes the frame about to be shown to a numbered JPEG file in the
// current directory: the window title, at least two lower-case hexadecimal
// digits, ".jpg". Names already taken are skipped. Screenshots are 640 × 480
// (a frame drawn at a larger render scale is box-filtered down to it), or
// the frame's own size when the window's presentation asks for native ones.

#include <string>

class GLWindow;

// Reads the frame drawn (the offscreen target, else the window's back
// buffer; display/OffscreenTarget.h) as RGB rows, bottom row first, into the
// given buffer of FrameWidth() × FrameHeight() × 3 bytes, or into a new
// malloc'ed one when null is passed. Returns the buffer (null when none could be allocated).
unsigned char* ReadBackFrame(GLWindow& window, unsigned char* buffer);

// Reads a box of the frame being drawn, from (x, y) counted from the bottom
// left, as RGB rows bottom row first (width × height × 3 bytes), on any
// context: it reads RGBA, as OpenGL ES always can, and drops the alpha.
// The drawing layer's gathered geometry must have been flushed first.
void ReadRgbPixels(int x, int y, int width, int height, unsigned char* rgb);

// Which picture a screenshot reads: the frame drawn but not yet shown (the
// back buffer; what Space takes), or the one the window shows now.
enum class ShotSource { DrawnFrame, ShownFrame };

// Writes the next screenshot; a name is taken only by creating its file,
// so no existing file, of this run or another, is ever overwritten.
// Returns the file's name, empty when none was written.
std::string TakeScreenshot(GLWindow& window, ShotSource source = ShotSource::DrawnFrame);
