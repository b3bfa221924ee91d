#include "music/MusicEffect.h"

#include "core/Timeline.h"
#include "core/Script.h"
#include "music/AudioLibrary.h"
#include "music/MusicPlayer.h"
#include "resources/DataFileCache.h"

namespace {
// A token inside the script text, which outlives the effect; the last music
// event read wins.
const char* musicFileName = nullptr;
int loadedCount = 0;
bool notStarted = true;

// While the data files are kept (the edit mode), the player and its open
// sound output outlive the effect's Free, for the next Load: opening and
// closing the output takes longer than anything else a rebuild does.
MusicPlayer* keptPlayer = nullptr;

void ForgetKeptPlayer() {
  delete keptPlayer;
  keptPlayer = nullptr;
}
}  // namespace

void MusicEffect::Init() {
  RegisterEffect(this);
  name = "music";
}

void MusicEffect::AddEvent(int start, int duration, int layer, char* params) {
  AppendEvent<EffectEvent>(start, duration, layer, params);
  musicFileName = params ? NextToken(params) : nullptr;
}

float MusicEffect::Load() {
  if (loadedCount != 0) return 1.0f;
  CurrentMusicPlayer = keptPlayer ? keptPlayer : new MusicPlayer();
  keptPlayer = nullptr;
  // The music is read from its path on disk, never from the data archive.
  CurrentMusicChannel = CurrentMusicPlayer->OpenChannel(musicFileName);
  if (StartOffset != 0 && CurrentMusicChannel)
    CurrentMusicPlayer->Seek(CurrentMusicChannel, static_cast<float>(StartOffset) * 0.001f);
  ++loadedCount;
  return 1.0f;
}

void MusicEffect::Render(int t, EffectEvent* event) {
  if (!CurrentMusicPlayer || !CurrentMusicChannel) return;
  if (notStarted) {
    CurrentMusicPlayer->Play(CurrentMusicChannel);
    notStarted = false;
  }
  // After its event the music plays on, and no frame of ours comes to keep
  // its decode ahead: the rest is decoded before the event ends.
  AudioLibrary& library = CurrentMusicPlayer->library;
  int64_t msLeft = static_cast<int64_t>(event->End()) - t;
  if (msLeft <= AudioLibrary::kDecodeAheadSeconds * 1000)
    library.DecodeToTheEnd(CurrentMusicChannel->stream);
  else
    library.KeepDecodeAhead(CurrentMusicChannel->stream);
}

void MusicEffect::Free() {
  if (CurrentMusicPlayer && CurrentMusicChannel) CurrentMusicPlayer->Pause(CurrentMusicChannel);
  if (KeepingDataFiles() && CurrentMusicPlayer) {
    CurrentMusicPlayer->CloseChannels();
    delete keptPlayer;
    keptPlayer = CurrentMusicPlayer;
    OnForgetDataFiles(ForgetKeptPlayer);
  } else {
    delete CurrentMusicPlayer;
  }
  CurrentMusicPlayer = nullptr;
  CurrentMusicChannel = nullptr;
  // A later Load opens the channel again and its first frame starts it.
  loadedCount = 0;
  notStarted = true;
}
