#include "archive/MemberNames.h"

#include <cstring>

namespace {

constexpr size_t kMaxCompareSize = 512;

// The character as names are compared: folder separators become "_",
// letters upper case.
unsigned char Fold(char c) {
  if (c == '\\' || c == '/') return '_';
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return static_cast<unsigned char>(c);
}

// Matches the folded character c against the set that starts just behind
// its "[". Returns the position behind the closing "]", or null when the set
// is not closed; *matched tells the outcome.
const char* MatchSet(const char* p, unsigned char c, bool* matched) {
  bool negated = *p == '!' || *p == '^';
  if (negated) ++p;
  const char* first = p;
  bool found = false;
  for (; *p && (*p != ']' || p == first); ++p) {
    unsigned char low = Fold(*p);
    unsigned char high = low;
    if (p[1] == '-' && p[2] && p[2] != ']') {
      high = Fold(p[2]);
      p += 2;
    }
    if (low <= c && c <= high) found = true;
  }
  if (!*p) return nullptr;
  *matched = found != negated;
  return p + 1;
}

}  // namespace

bool MemberNamesEqual(const char* a, const char* b) {
  for (size_t i = 0; i < kMaxCompareSize; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool MemberNameMatches(const char* pattern, const char* name) {
  const char* p = pattern;
  const char* n = name;
  // The pattern behind the last "*" and the name position it was tried at:
  // on a mismatch the "*" takes one more character and the match goes on.
  const char* afterStar = nullptr;
  const char* starName = nullptr;
  while (*n) {
    if (*p == '*') {
      afterStar = ++p;
      starName = n;
      continue;
    }
    bool step = false;
    const char* next = p + 1;
    if (*p == '?') {
      step = true;
    } else if (*p == '[') {
      bool matched = false;
      const char* end = MatchSet(p + 1, Fold(*n), &matched);
      if (end) {
        step = matched;
        next = end;
      } else {
        step = *n == '[';
      }
    } else if (*p) {
      step = Fold(*p) == Fold(*n);
    }
    if (step) {
      p = next;
      ++n;
    } else if (afterStar) {
      p = afterStar;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}
