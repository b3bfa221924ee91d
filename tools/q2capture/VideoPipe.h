#pragma once
// The video encoder: ffmpeg started as a child process that reads raw RGB
// frames on its standard input and muxes the music in, so no frame is ever
// written to a file of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Process.h"

// Where the music is in the capture: it starts playing at playMs on the
// timeline, seekMs into the file.
struct MusicTrack {
  std::string file;
  int64_t seekMs = 0;
  int64_t playMs = -1;  // -1: not heard during the capture
};

struct VideoFormat {
  int width = 640;
  int height = 480;
  int fps = 30;
  int64_t fromMs = 0;  // the timeline time of the first frame
  int64_t frames = 0;
};

// The ffmpeg command line (program path first) that encodes the frames read
// from standard input into out, with the music's part heard from the first
// frame on, cut to the frames' length.
std::vector<std::string> VideoCommand(const std::string& ffmpeg, const VideoFormat& format, const MusicTrack& music,
                                      const std::string& out);

class VideoPipe {
 public:
  VideoPipe() = default;
  ~VideoPipe();  // closes and waits, as Finish does
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // Starts ffmpeg (found on the PATH); false, said on stderr, when it cannot.
  bool Start(const VideoFormat& format, const MusicTrack& music, const std::string& out);
  // Sends one frame of width × height RGB pixels stored bottom row first.
  // False when ffmpeg has stopped reading.
  bool Write(const unsigned char* bottomUpRows);
  // Closes the frames' stream and waits for ffmpeg; true when it succeeded.
  bool Finish();

 private:
  VideoFormat format_;
  std::vector<unsigned char> topDown_;
  ChildProcess ffmpeg_;
  bool started_ = false;  // ffmpeg runs until Finish
};
