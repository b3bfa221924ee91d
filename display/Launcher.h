#pragma once
// The launcher: before the display opens, a small window drawn from the
// "launch_*.jpg" pictures lets the user tick fullscreen and 32-bit colour,
// start, cancel, or open the makers' web page, while white sparkles drift
// across the backdrop. Escape or closing the window cancels.
//
// Without the backdrop "launch_bg.jpg" there is no launcher: it starts at
// once, fullscreen at 32 bits. The same happens when there is no display to
// show it on (the display window then reports that itself).

// The makers' page: the environment variable Q2_MAKERS_URL when set (set
// but empty: no page is opened), else kDefaultMakersUrl.
extern const char kDefaultMakersUrl[];
const char* MakersUrl();

// Runs the launcher; returns 1 to start, 0 to cancel. *fullscreen (1 or 0)
// and *colorDepth (32 or 16) are set from the check boxes, also on cancel.
// The makers' page is opened after the window has closed.
unsigned char RunLauncher(const char* title, int* fullscreen, int* colorDepth);
