/*
 * Compares strings byte by byte, folding only A to Z.
 */
#include "platform/Text.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  // Unequal when only one has ended: "ab" against "abc".
  return *a == *b;
}
