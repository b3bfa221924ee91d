/*
 * Walks the script line by line and keeps what follows the first "@" of a line, with the line's
 * number.
 */
#include "core/ScriptLines.h"

std::vector<ScriptCommand> ScriptCommands(const std::string& script) {
  std::vector<ScriptCommand> commands;
  int line = 1;
  size_t from = 0;
  while (from < script.size()) {
    size_t end = script.find_first_of("\r\n", from);
    if (end == std::string::npos) end = script.size();
    size_t at = script.find('@', from);
    // Without a further "@", at is npos, which is never below end.
    if (at < end) commands.push_back(ScriptCommand{line, script.substr(at + 1, end - at - 1)});
    // A CR LF pair ends one line, not two.
    if (end + 1 < script.size() && script[end] == '\r' && script[end + 1] == '\n') ++end;
    from = end + 1;
    ++line;
  }
  return commands;
}
