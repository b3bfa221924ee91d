#pragma once
// q2capture: renders the demo's timeline offline, frame by frame at exact
// times and exactly as the demo draws it, into a video (frames piped to
// ffmpeg with the music), lossless PNG frames, one exact frame, or the
// frame-time benchmark (see CaptureOptions.h and --help).
#include <cstdint>
#include <string>

#include "CaptureOptions.h"

// The timeline time at which the music effect starts its channel in a
// capture: the first frame's time at which a music event is drawn, -1 when
// none is. Read from the registered events before anything is drawn, so the
// video's sound can be laid out before its frames arrive.
int64_t MusicStartMs(const CaptureOptions& options, int64_t frames);

// The whole run in the current directory; returns the exit status: 0 done,
// 1 failed, 2 bad command line.
int CaptureMain(int argc, const char* const* argv);
