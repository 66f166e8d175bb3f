/*
 * Starts programs without waiting for them and collects their exit statuses later. Launch records
 * each child's id in one mutex-guarded list; the next Launch drops those that have ended, and
 * WaitForLaunched takes over the rest.
 */
#include "engine/base/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "engine/base/error.h"

extern char** environ;

namespace Engine {
namespace {

// Children are process-wide, like the processes themselves.
struct Children {
  std::mutex mutex;
  std::vector<pid_t> running;
};

Children& LaunchedChildren() {
  static Children children;
  return children;
}

int ExitStatus(int status) {
  // A child ended by a signal has no exit code and counts as -1.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

int Launch(const std::string& program, const std::string& argument) {
  Children& children = LaunchedChildren();
  std::lock_guard lock(children.mutex);
  std::erase_if(children.running, [](pid_t pid) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs. Its id (reaped now) or an error (no such child
    // to wait for) both remove the entry.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
  std::string programCopy = program;
  std::string argumentCopy = argument;
  char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) throw IOError("cannot start " + program + ": " + std::strerror(error));
  children.running.push_back(pid);
  return static_cast<int>(pid);
}

int WaitForLaunched() {
  Children& children = LaunchedChildren();
  std::vector<pid_t> running;
  {
    // Taking the list out lets the lock go before the blocking waits, so other threads can launch
    // meanwhile.
    std::lock_guard lock(children.mutex);
    running.swap(children.running);
  }
  int last = -1;
  for (pid_t pid : running) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) last = ExitStatus(status);
  }
  return last;
}

}  // namespace Engine
