#include "platform/AudioOutput.h"

#include <SDL.h>

namespace {

SDL_AudioDeviceID device = 0;
int deviceChannels = 0;
AudioFillCallback fillCallback = nullptr;
void* fillUser = nullptr;

void SDLCALL DeviceCallback(void*, Uint8* stream, int length) {
  int frames = length / static_cast<int>(sizeof(float) * deviceChannels);
  fillCallback(fillUser, reinterpret_cast<float*>(stream), frames);
}

}  // namespace

bool OpenAudioOutput(int rate, int channels, AudioFillCallback fill, void* user) {
  if (device != 0 || !fill || channels <= 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.samples = 1024;  // about 23 ms at 44100 Hz
  wanted.callback = DeviceCallback;
  fillCallback = fill;
  fillUser = user;
  deviceChannels = channels;
  SDL_AudioSpec obtained;
  // No changes allowed: SDL converts to the hardware's format itself, so the
  // callback always sees the format asked for.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fillCallback = nullptr;
    fillUser = nullptr;
    return false;
  }
  return true;
}

void ResumeAudioOutput() {
  if (device) SDL_PauseAudioDevice(device, 0);
}

void PauseAudioOutput() {
  if (device) SDL_PauseAudioDevice(device, 1);
}

void LockAudioOutput() {
  if (device) SDL_LockAudioDevice(device);
}

void UnlockAudioOutput() {
  if (device) SDL_UnlockAudioDevice(device);
}

// SDL's own buffer is all that lies between: nothing queued ahead, unless
// a test pretends otherwise.
int pretendedQueuedFrames = 0;

int AudioOutputQueuedFrames() { return pretendedQueuedFrames; }

void PretendAudioOutputQueuedFrames(int frames) { pretendedQueuedFrames = frames; }

int DropQueuedAudioOutput() { return 0; }

bool AudioOutputFillsOnProgramThread() { return false; }

void CloseAudioOutput() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  fillCallback = nullptr;
  fillUser = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
