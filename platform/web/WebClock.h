#pragma once
// The page's clock, shared by the timeline's clock (ClockWeb.cpp) and the
// sound output (AudioOutputWeb.cpp) through functions it puts on the
// emscripten module (all of them bring the clock up to date):
//   Module.q2ClockMs()           the timeline's clock in milliseconds: it
//                                runs with performance.now(), never steps
//                                back, and is slewed towards the sound heard
//   Module.q2ClockMsWhenHeard(t) what the clock reads when the context's
//                                time t is heard; null while the context
//                                does not run
//   Module.q2HeardAudioSeconds() the audio context's time being heard now
//                                (getOutputTimestamp, else currentTime less
//                                the output's latency); -1 while the
//                                context does not run
// While the context runs, the clock keeps a fixed distance from the heard
// time, so the picture shows what is heard, not what was queued; small
// gaps (the estimate's jitter) are slewed away. A gap larger than
// kCatchUpMs that lasts kLastingGapMs is taken at once (a stall moves page
// and sound alike, and makes none): where the heard time ran ahead the clock
// jumps forward; where it fell behind (the sound's output lost time) the
// clock takes the new distance and runs on, and the sound output skips
// ahead to the picture, which never waits for it.

// Installs the functions; later calls do nothing.
void InstallWebClock();
