/*
 * Runs a child program fed through a pipe on its standard input, and searches PATH for
 * executables. Start makes the pipe and spawns the child, WriteInput feeds it, and Wait closes the
 * pipe, which ends the child's input, then collects its status. From a successful Start until
 * Wait, SIGPIPE is ignored process-wide, through state shared in this file.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// SIGPIPE would end this program when the child fails; a failed write says
// it instead.
struct sigaction previousPipeAction;
bool pipeSignalIgnored = false;

void IgnorePipeSignal() {
  // Another sigaction here would save SIG_IGN as the previous action and lose the real one.
  if (pipeSignalIgnored) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  pipeSignalIgnored = sigaction(SIGPIPE, &ignore, &previousPipeAction) == 0;
}

void RestorePipeSignal() {
  if (pipeSignalIgnored) sigaction(SIGPIPE, &previousPipeAction, nullptr);
  pipeSignalIgnored = false;
}

}  // namespace

std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string dirs = path;
  size_t begin = 0;
  // An empty entry means the current folder. With "/bin:" begin reaches 5, the size, so <= still
  // visits the last, empty one.
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(begin, end - begin);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return std::string();
}

ChildProcess::~ChildProcess() { Wait(); }

bool ChildProcess::Start(const std::vector<std::string>& args, size_t pipeBytes, std::string* error) {
  if (args.empty()) {
    if (error) *error = "no program to start";
    return false;
  }
  int ends[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise never see end of
  // input; the dup2 copy on stdin stays open.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    if (error) *error = std::string("no pipe to ") + args[0] + ": " + std::strerror(errno);
    return false;
  }
  fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(pipeBytes));  // a smaller pipe only costs overlap

  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  std::fflush(nullptr);
  pid_t child = -1;
  int failed = posix_spawn(&child, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the read end open here too, writing to a dead child would block on a full pipe instead of
  // failing.
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    if (error) *error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return false;
  }
  child_ = child;
  input_ = ends[1];
  IgnorePipeSignal();
  return true;
}

bool ChildProcess::WriteInput(const void* data, size_t size) {
  if (input_ < 0) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t sent = write(input_, bytes, size);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

bool ChildProcess::Wait(int* exitStatus) {
  // Closing comes before waitpid: a child reading to end of input would otherwise never exit.
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (exitStatus) *exitStatus = -1;
  if (child_ < 0) return false;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(static_cast<pid_t>(child_), &status, 0)) < 0 && errno == EINTR) {
  }
  child_ = -1;
  RestorePipeSignal();
  // A child killed by a signal leaves exitStatus at -1.
  bool exited = waited > 0 && WIFEXITED(status);
  if (exitStatus && exited) *exitStatus = WEXITSTATUS(status);
  return exited && WEXITSTATUS(status) == 0;
}
