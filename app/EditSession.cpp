#include "app/EditSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/DemoMain.h"
#include "core/DemoDriver.h"
#include "core/Script.h"
#include "core/ScriptLines.h"
#include "core/Timeline.h"
#include "display/GLWindow.h"
#include "music/MusicPlayer.h"
#include "resources/DataFileCache.h"
#include "resources/DataFiles.h"
#include "display/Texture.h"

namespace {

// Says on stderr which commands of the script name no effect: the parser
// skips them without a word, and a maker wants to know about a typo.
void ReportUnknownCommands() {
  int size = 0;
  char* text = reinterpret_cast<char*>(LoadDataFile("script.txt", &size));
  if (!text) {
    std::fprintf(stderr, "edit: no timeline: data/script.txt (or okra_rulez.rar) is missing or empty\n");
    return;
  }
  std::string script(text, static_cast<size_t>(size));
  std::free(text);
  for (const ScriptCommand& command : ScriptCommands(script)) {
    std::vector<char> buffer(command.text.begin(), command.text.end());
    buffer.push_back('\0');
    const char* token = NextToken(buffer.data());
    std::string keyword = token ? token : "";
    if (keyword.empty() || !FindEffect(keyword.c_str()))
      std::fprintf(stderr, "edit: script.txt line %d: no effect is called \"%s\"; the line is skipped\n",
                   command.line, keyword.c_str());
  }
}

void HoldMusic(bool paused) {
  if (!CurrentMusicPlayer || !CurrentMusicChannel) return;
  if (paused)
    CurrentMusicPlayer->Pause(CurrentMusicChannel);
  else
    CurrentMusicPlayer->Resume(CurrentMusicChannel);
}

}  // namespace

// What does not change with the time jumped to is read and decoded once.
EditSession::EditSession(GLWindow& window) : window_(window) { KeepDataFiles(true); }

EditSession::~EditSession() {
  FreeAll();
  KeepDataFiles(false);
}

void EditSession::FreeAll() {
  FreeEffects();
  ClearRegistry();
  effects_.clear();
  std::free(script_);
  script_ = nullptr;
}

void EditSession::JumpTo(int ms) {
  if (ms < 0) ms = 0;
  FreeAll();
  StartOffset = ms;
  effects_ = CreateEffects();
  ReportUnknownCommands();
  script_ = LoadScript();
  BeginKeptTilesRound();
  LoadEffects(window_, LoadingScreenShow::WhenSlow);
  EndKeptTilesRound();
  maxLayer_ = HighestLayer();
  end_ = LastEventEnd();
  time_ = ms;
}

void EditSession::SetPaused(bool paused) {
  paused_ = paused;
  HoldMusic(paused);
}

void EditSession::Advance(int elapsedMs) {
  if (paused_ || elapsedMs <= 0) return;
  time_ += elapsedMs;
  if (time_ >= end_ && end_ > 0) {
    time_ = end_;
    SetPaused(true);
  }
}

void EditSession::DrawFrame() {
  RenderFrame(time_, maxLayer_);
  // The music effect starts its channel on its first frame, paused or not.
  if (paused_) HoldMusic(true);
}

std::string EditSession::Title() const {
  return "Quillotrope 2 - edit " + std::to_string(time_) + " ms" + (paused_ ? " - paused" : "");
}
