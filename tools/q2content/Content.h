#pragma once
// The default content as a whole: every data file the timeline and the
// effects read, the music track, and the release folder made of them.
#include <filesystem>
#include <string>
#include <vector>

// The name of the music file beside the program, as the timeline names it.
constexpr const char* kMusicFileName = "music.ogg";
// The data archive beside the program.
constexpr const char* kArchiveFileName = "okra_rulez.rar";

// The data files, by name, that WriteDataFolder writes (script.txt included).
std::vector<std::string> DataFileNames();

// Writes every data file into `folder` (created when missing), the timeline
// copied from `scriptPath`. False, with a message on stderr per failure,
// when any file could not be made.
bool WriteDataFolder(const std::filesystem::path& folder, const std::filesystem::path& scriptPath);

// Writes the music track (Ogg Vorbis) to `path`.
bool WriteMusicFile(const std::filesystem::path& path);

// Packs every file of `folder` (sorted by name, fixed dates) into a
// compressed RAR archive at `archive`.
bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
