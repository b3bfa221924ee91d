/*
 * Runs the command line without the program's name and announces its status before returning it.
 */
#include "app/CommandLine.h"
#include "platform/ProgramEnd.h"

int main(int argc, char** argv) {
  int status = DemoCommand(argc - 1, argv + 1);
  AnnounceProgramEnd(status);
  return status;
}
