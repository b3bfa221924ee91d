#pragma once
// Runs the q2pack program built with the tests (build_paths::kQ2pack) in the current
// folder and gathers what it says.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ArchiveTestSupport.h"
#include "BuildPaths.h"

struct Outcome {
  int status;
  std::string output;  // standard output and error, or only the error (Q2packErrors)
};

// Runs a shell command and gathers its output and exit status.
inline Outcome RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  Outcome run{-1, ""};
  if (!pipe) return run;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// q2pack with the arguments; `environment` is put before the command
// (VAR=value ...).
inline Outcome Q2pack(const std::string& arguments, const std::string& environment = "") {
  return RunCommand(environment + " '" + build_paths::kQ2pack + "' " + arguments + " 2>&1");
}

// The same, keeping only what it says on standard error.
inline Outcome Q2packErrors(const std::string& arguments) {
  return RunCommand(std::string("'") + build_paths::kQ2pack + "' " + arguments + " 2>&1 >/dev/null");
}

inline std::string Text(const std::string& path) {
  auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}
