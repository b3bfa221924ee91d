#pragma once
// quillotrope2 --check [DIR]: reads the timeline in DIR as the demo would
// (loose files under data/ before the archive's members) and says, one line
// per finding in the form compilers use, what would go wrong or surprise:
//
//   data/script.txt:42: error: unknown keyword "tunnel" (did you mean "tunel"?)
//
// Errors: a keyword that names no effect, a layer or time missing or not a
// number, a file an event names (or its effect always loads) that is found
// nowhere or cannot be decoded, a parameter read as a number that is none,
// a pic line without its required places. A scene file that does not read
// is said against the file itself, with the record and the byte offset where
// it goes wrong:
//
//   data/city.sc: error: mesh 2 at byte 4120: a face corner outside the
//   mesh's vertices (named at data/script.txt:42)
//
// Warnings: an event that can never
// show, a value the effect takes in a surprising way, an event that runs
// past the end of the music. Needs no display and no sound device.
#include <cstdio>
#include <string>
#include <vector>

enum class FindingLevel { kWarning, kError };

struct CheckFinding {
  int line = 0;  // 0: about the whole script
  FindingLevel level = FindingLevel::kError;
  std::string message;
  std::string file;  // a data file the finding is about, else empty: the script's line
};

struct CheckReport {
  std::string script;  // how the script is named in the findings
  std::vector<CheckFinding> findings;  // in line order

  bool HasError() const;
};

// Checks the timeline in the current folder.
CheckReport CheckTimeline();

// "SCRIPT:LINE: error: MESSAGE", one line per finding; a finding about a
// data file: "FILE: error: MESSAGE (named at SCRIPT:LINE)".
void PrintReport(const CheckReport& report, std::FILE* out);

// The whole --check command on folder (empty: the current one); returns the
// exit status: 1 when there is an error, else 0.
int CheckMain(const std::string& folder);
