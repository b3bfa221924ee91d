#pragma once
// Starting another program with a pipe to its standard input, feeding it
// and waiting for it to end; and finding programs on the PATH.
#include <cstddef>
#include <string>
#include <vector>

// The path of an executable named name on the PATH; empty when none.
std::string FindOnPath(const char* name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // closes the input and waits, as Wait does
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program at args[0] with args, its standard input the read
  // end of a new pipe that holds about pipeBytes (a smaller pipe still
  // works). While the child runs, a write to it that fails comes back as
  // false instead of ending this program. False, with the reason in error,
  // when no pipe or no child can be made.
  bool Start(const std::vector<std::string>& args, size_t pipeBytes, std::string* error);
  // Writes every byte to the child's standard input; false when the child
  // has stopped reading or none was started.
  bool WriteInput(const void* data, size_t size);
  // Closes the child's input and waits for it to end. True when it exited
  // with status 0; exitStatus (when given) gets its status, -1 when it did
  // not exit normally or none was running.
  bool Wait(int* exitStatus = nullptr);

 private:
  int input_ = -1;  // write end of the child's standard input
  long child_ = -1;
};
