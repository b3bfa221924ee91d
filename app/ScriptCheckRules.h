#pragma once
// What --check knows of each effect's parameters: which of them are numbers,
// which name files, and which values the effect takes in a surprising way.
// The rules read a line's parameters with NextToken, exactly as the effect's
// AddEvent does, and tell what they find to a ParameterCheck.
#include <string>

// The judge of one script line, with memory of the files already looked at.
class ParameterCheck {
 public:
  virtual ~ParameterCheck() = default;
  virtual void Error(const std::string& message) = 0;
  virtual void Warning(const std::string& message) = 0;

  // A whole number as the effect reads it (atoi); a missing token is
  // allowed (read as 0), anything else an error naming what it was for.
  void WholeNumber(const char* token, const char* what);
  // The same for a decimal number (atof).
  void DecimalNumber(const char* token, const char* what);

  // A data file of the given kind, looked for under data/ and in the archive:
  // an error when it is found nowhere or cannot be decoded.
  virtual void Picture(const char* name, const char* role) = 0;
  virtual void Scene(const char* name) = 0;
  virtual void Outline(const char* name) = 0;
  // The music file, read from its path on disk.
  virtual void Music(const char* path) = 0;
};

// Judges the parameters of one event of the effect named keyword (its
// registered name); params is the text behind the end time (null when the
// line has no end time) and is cut up in place.
void CheckEffectParameters(const char* keyword, char* params, ParameterCheck& check);

// Judges the files an effect always loads, whatever its events say; called
// for the first event of each effect.
void CheckEffectFixedFiles(const char* keyword, ParameterCheck& check);

// Whether the token is a whole number with nothing behind it.
bool IsWholeNumber(const char* token);
// Whether the token is a decimal number with nothing behind it.
bool IsDecimalNumber(const char* token);
