#pragma once
// Where a member of an archive may be written: its name turned into a path
// that stays inside the target folder, or the reason it is refused.
//
// "\" and "/" both separate folders. Drive letters ("C:") and leading
// separators are dropped, so "/etc/x" and "C:\x" land inside the folder as
// "etc/x" and "x". A name with a part made only of dots (".." climbs out;
// ".", "..." are refused alike) or with nothing left is refused.
#include <string>
#include <vector>

struct MemberPath {
  std::vector<std::string> parts;  // folders, then the file's name
  bool droppedPrefix = false;      // a drive letter or leading separator was dropped
  std::string refusal;             // why the name cannot be written; empty when it can
};

MemberPath SafeMemberPath(const std::string& name);
