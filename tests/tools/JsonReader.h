#pragma once
// A small strict JSON reader for the tests of the tools that write JSON:
// the whole text must be one valid JSON value.
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;                            // of an array
  std::vector<std::pair<std::string, JsonValue>> members;  // of an object, in order

  // The member named key of an object; null when there is none.
  const JsonValue* Find(const std::string& key) const;
};

// False when text is not exactly one JSON value (blanks around it allowed).
bool ParseJson(const std::string& text, JsonValue* value);
