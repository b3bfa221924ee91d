#include "music/Music.h"

// No music support yet: there is never a channel.
bool HasMusicChannel() { return false; }
int MusicLevel(bool) { return 0; }
void MusicSpectrum(int, float*) {}
