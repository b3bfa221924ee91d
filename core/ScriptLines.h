#pragma once
// The script's "@" commands with the line each stands on, for people who
// read the script: the edit mode and the checker name lines by number.
// The commands are cut as ParseScript cuts them (from the first "@" of a
// line to the next CR or LF); lines are counted as editors count them, a
// CR LF pair, a lone LF or a lone CR ending one line.
#include <string>
#include <vector>

struct ScriptCommand {
  int line = 0;         // 1 for the first line of the file
  std::string text;     // behind the "@", up to the line's end
};

std::vector<ScriptCommand> ScriptCommands(const std::string& script);
