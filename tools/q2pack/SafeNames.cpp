/*
 * Works in two passes: the first strips leading drive letters and separators, the second splits
 * what remains at separators and judges each part. A refusal empties the parts, so a refused name
 * gives nothing to write to.
 */
#include "SafeNames.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetter(const std::string& name, size_t at) {
  char c = at + 1 < name.size() ? name[at] : 0;
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[at + 1] == ':';
}

bool OnlyDots(const std::string& part) { return part.find_first_not_of('.') == std::string::npos; }

}  // namespace

MemberPath SafeMemberPath(const std::string& name) {
  MemberPath path;
  size_t at = 0;
  // Repeats until neither prefix is found, so "C:\D:x" loses both and leaves "x".
  for (;;) {
    if (IsDriveLetter(name, at)) {
      at += 2;
    } else if (at < name.size() && IsSeparator(name[at])) {
      ++at;
    } else {
      break;
    }
    path.droppedPrefix = true;
  }
  std::string part;
  // Runs one step past the last character so that the final part is closed too.
  for (size_t i = at; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i])) {
      part += name[i];
      continue;
    }
    if (part.empty()) continue;
    if (part == "..") {
      path.refusal = "a \"..\" in the name would climb out of the folder";
    } else if (OnlyDots(part) && path.refusal.empty()) {
      path.refusal = "a part of the name is only dots";
    }
    path.parts.push_back(part);
    part.clear();
  }
  if (path.parts.empty() && path.refusal.empty()) path.refusal = "nothing is left of the name";
  if (!path.refusal.empty()) path.parts.clear();
  return path;
}
