/*
 * Parses a whole text into a JsonValue tree by recursive descent: Value looks at the next
 * character, picks the matching parser and calls itself for members and items. The parsers share
 * one position, i_, which only moves forward, and the first failure returns false through every
 * caller. Find then looks up members in the finished tree.
 */
#include "JsonReader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool Document(JsonValue* value) {
    if (!Value(value, 0)) return false;
    Blanks();
    return i_ == s_.size();
  }

 private:
  static constexpr int kMaxDepth = 64;

  void Blanks() {
    while (i_ < s_.size() && std::strchr(" \t\r\n", s_[i_])) ++i_;
  }
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(const char* word) {
    size_t n = std::strlen(word);
    if (s_.compare(i_, n, word) != 0) return false;
    i_ += n;
    return true;
  }
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      const char* plain = std::strchr("\"\\/bfnrt", e);
      // strchr also matches the terminating NUL, so a NUL after the backslash has to be ruled out
      // separately.
      if (!plain || !e) {
        if (e != 'u' || i_ + 4 > s_.size()) return false;
        for (int k = 0; k < 4; ++k)
          if (!std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
        long code = std::strtol(s_.substr(i_, 4).c_str(), nullptr, 16);
        i_ += 4;
        *out += code < 0x80 ? static_cast<char>(code) : '?';
        continue;
      }
      *out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
    }
    return false;
  }
  bool Number(double* out) {
    size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    auto digits = [&] {
      size_t from = i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      return i_ > from;
    };
    // A leading 0 ends the integer part, so "01" stops before the 1 and Document refuses the
    // leftover.
    if (i_ < s_.size() && s_[i_] == '0') ++i_;
    else if (!digits()) return false;
    if (i_ < s_.size() && s_[i_] == '.' && (++i_, !digits())) return false;
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    *out = std::strtod(s_.substr(start, i_ - start).c_str(), nullptr);
    return true;
  }
  bool Value(JsonValue* v, int depth) {
    // The outermost value has depth 0, so 65 nested arrays pass and a 66th fails.
    if (depth > kMaxDepth) return false;
    Blanks();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      v->kind = JsonValue::kObject;
      if (Take('}')) return true;
      // After a comma another member must follow, so a trailing comma fails; the empty object has
      // already returned.
      do {
        std::string key;
        JsonValue member;
        Blanks();
        if (!String(&key) || !Take(':') || !Value(&member, depth + 1)) return false;
        v->members.emplace_back(key, member);
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++i_;
      v->kind = JsonValue::kArray;
      if (Take(']')) return true;
      do {
        JsonValue item;
        if (!Value(&item, depth + 1)) return false;
        v->items.push_back(item);
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      v->kind = JsonValue::kString;
      return String(&v->text);
    }
    if (Word("true") || Word("false")) {
      v->kind = JsonValue::kBool;
      v->boolean = c == 't';
      return true;
    }
    // The kind stays kNull, which relies on v arriving freshly constructed.
    if (Word("null")) return true;
    v->kind = JsonValue::kNumber;
    return Number(&v->number);
  }

  const std::string& s_;
  size_t i_ = 0;
};

}  // namespace

// With duplicate keys the first one wins. The pointer is into members, so changing that vector can
// invalidate it.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& member : members)
    if (member.first == key) return &member.second;
  return nullptr;
}

// On failure, value may hold the part parsed so far.
bool ParseJson(const std::string& text, JsonValue* value) {
  *value = JsonValue();
  return Reader(text).Document(value);
}
