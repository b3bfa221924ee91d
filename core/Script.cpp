#include "core/Script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Effect.h"
#include "platform/Numbers.h"
#include "resources/DataFiles.h"

namespace {

char* savedPosition = nullptr;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Whether the token starts with what TokenToInt reads as a number: optional
// blanks, an optional sign, then a digit.
bool IsNumber(const char* token) {
  while (*token == ' ' || *token == '\t') ++token;
  if (*token == '+' || *token == '-') ++token;
  return *token >= '0' && *token <= '9';
}

}  // namespace

char* NextToken(char* text) {
  char* p = text ? text : savedPosition;
  if (!p) return nullptr;
  if (*p == '\0') {
    savedPosition = nullptr;
    return nullptr;
  }
  while (IsSeparator(*p)) ++p;

  if (*p == '"') {
    char* token = p + 1;
    char* close = std::strchr(token, '"');
    if (close) {
      *close = '\0';
      savedPosition = close + 1;
    } else {
      savedPosition = nullptr;
    }
    return token;
  }

  char* token = p;
  while (*p && !IsSeparator(*p)) ++p;
  if (*p) {
    *p = '\0';
    savedPosition = p + 1;
  } else {
    savedPosition = nullptr;
  }
  return token;
}

int TokenToInt(const char* token) {
  // strtol saturates where atoi's overflow is undefined; the clamp brings a
  // saturated long into int range.
  return token ? ClampToInt(static_cast<long long>(std::strtol(token, nullptr, 10))) : 0;
}

float TokenToFloat(const char* token) { return token ? static_cast<float>(std::atof(token)) : 0.0f; }

void ParseScript(char* text) {
  char* p = text;
  while (*p) {
    while (*p && *p != '@' && *p != '\r' && *p != '\n') ++p;
    if (*p == '\0') return;
    if (*p == '\r' || *p == '\n') {
      ++p;
      continue;
    }

    // A command runs to the next CR, or LF for files with Unix line ends.
    char* command = p + 1;
    char* end = command;
    while (*end && *end != '\r' && *end != '\n') ++end;
    bool atTextEnd = (*end == '\0');
    *end = '\0';

    char* keyword = NextToken(command);
    Effect* effect = keyword ? FindEffect(keyword) : nullptr;
    if (effect) {
      std::printf("Effet %s\n", effect->name);
      char* layer = NextToken(nullptr);
      char* start = NextToken(nullptr);
      char* stop = NextToken(nullptr);
      char* params = nullptr;
      if (stop) {
        // Behind the separator that ended the end time, or the empty string
        // when the end time closed the command.
        char* behind = stop + std::strlen(stop);
        params = (behind < end) ? behind + 1 : behind;
      }
      int startMs = TokenToInt(start);
      if (stop && !IsNumber(stop))
        std::fprintf(stderr, "script: the end time \"%s\" of the %s line at %d ms is not a number; read as 0\n",
                     stop, effect->name, startMs);
      int duration = ClampToInt(static_cast<long long>(TokenToInt(stop)) - startMs);
      effect->AddEvent(startMs, duration, TokenToInt(layer), params);
    }
    if (atTextEnd) return;
    p = end + 1;
  }
}

char* LoadScript() {
  int size = 0;
  char* data = reinterpret_cast<char*>(LoadDataFile("script.txt", &size));
  if (!data || size <= 0) {
    std::free(data);
    return nullptr;
  }
  // One byte longer than the file, so its last byte is kept.
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (!text) {
    std::free(data);
    return nullptr;
  }
  std::memcpy(text, data, static_cast<size_t>(size));
  text[size] = '\0';
  std::free(data);
  ParseScript(text);
  return text;
}
