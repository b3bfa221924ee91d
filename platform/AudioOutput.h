#pragma once
// The thin layer between the sound library and the operating system: one
// audio output device fed by a callback on the device's own thread. Built on
// SDL2's audio subsystem, independent of the window's video subsystem.

// Writes frames × channels interleaved float samples (-1..1) into samples.
// Runs on the audio thread with the output locked: it must not block,
// allocate or touch files.
using AudioFillCallback = void (*)(void* user, float* samples, int frames);

// Opens the one output device at rate Hz with the channel count, float
// samples; whatever the hardware wants is converted behind the callback.
// The device starts paused. False when there is no usable device or one is
// already open.
bool OpenAudioOutput(int rate, int channels, AudioFillCallback fill, void* user);

// Starts or pauses the callback.
void ResumeAudioOutput();
void PauseAudioOutput();

// Keeps the callback from running between the two calls; hold it briefly.
void LockAudioOutput();
void UnlockAudioOutput();

// How many frames the callback has filled that are not heard yet, where
// the output queues far ahead of what plays (the browser's, a fifth of a
// second); 0 where only the device's own short buffer lies between (SDL's,
// a few milliseconds, which the callers estimate from the time instead).
int AudioOutputQueuedFrames();

// Where the output queues ahead (the browser's), takes back what it has
// queued and not yet played, so that a pause is heard at once; returns the
// frames taken back, which the callback will be asked for again. 0 natively.
int DropQueuedAudioOutput();

// True where the callback runs on the program's own thread between its
// frames (the browser's) instead of on a device thread: it may then do
// slow work, such as decoding, that a device thread must not.
bool AudioOutputFillsOnProgramThread();

// For tests of the music on the native output: AudioOutputQueuedFrames
// answers `frames`, as if the output queued that far ahead; 0 restores it.
void PretendAudioOutputQueuedFrames(int frames);

// Closes the device (the callback has returned for good afterwards) and
// leaves the audio subsystem.
void CloseAudioOutput();
