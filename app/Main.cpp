#include <string>

#include "app/DemoMain.h"

int main(int argc, char** argv) {
  // The command line without the program's name.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return DemoMain(argc > 1 ? commandLine.c_str() : nullptr);
}
