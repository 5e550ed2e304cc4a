/*
 * Starts outside programs with posix_spawn attributes and waits for them. SpawnProgram resolves
 * the program, builds its argument vector and descriptors and passes them to SpawnChild. The pid
 * it yields must be reaped by someone: WaitWithLimit does so while polling, RunCommandLine leaves
 * it to a detached thread.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <thread>

#include "core/lexical_path.h"
#include "platform/spawn_attributes.h"
#include "platform/system_error.h"

extern char** environ;

namespace ostrivane {
namespace {

// The standard streams and the descriptors the child gets.
void SetUpStreams(posix_spawn_file_actions_t& actions, int input, EChildOutput output) {
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (output == EChildOutput::kDiscard) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order they were added, so standard output already points to
    // /dev/null when it is copied here.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // Must stay the last action: it closes everything from descriptor 3 up, including the original
  // of input, which has to be copied to standard input first.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}

void Reap(pid_t pid) {
  int status = 0;
  // A signal handler can interrupt the wait, which is then repeated; any other failure, such as no
  // such child, ends the loop.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] { Reap(pid); }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the child stays a zombie until the program ends.
  }
}

}  // namespace

bool IsRunnableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgramOnPath(const std::string& name) {
  const char* value = ::getenv("PATH");
  const std::string path = value != nullptr ? value : "/bin:/usr/bin";
  size_t begin = 0;
  // When no colon is left, end becomes the length and begin passes it, which stops the loop.
  // "/bin:/usr/bin" has 13 characters, so begin takes the values 0, 5 and 14.
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(begin, end - begin);
    begin = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = JoinPath(folder, name);
    if (IsRunnableFile(candidate)) return candidate;
  }
  return std::string();
}

std::string ProgramPath(const std::string& program) {
  return program.find('/') != std::string::npos ? program : FindProgramOnPath(program);
}

bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments, int input,
                  EChildOutput output, pid_t& pid, int* error) {
  const std::string path = ProgramPath(program);
  if (path.empty()) return FailWith(error, ENOENT);
  std::vector<char*> argv;
  // The pointers borrow the callers' strings, which therefore have to stay unchanged until
  // SpawnChild returns. The first argument is the name as given, not the path found for it.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  SetUpStreams(actions, input, output);
  const int result = SpawnChild(pid, path, actions, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return ResultOf(result, error);
}

EWaitEnd WaitWithLimit(pid_t pid, IClock& clock, uint64_t limitMs, uint32_t pollMs,
                       const std::function<void()>& betweenPolls, int* status) {
  const uint64_t start = clock.TickCount();
  for (;;) {
    if (betweenPolls) betweenPolls();
    int ended = 0;
    // WNOHANG makes waitpid return 0 at once while the child still runs, which leads on to the
    // limit check.
    const pid_t done = ::waitpid(pid, &ended, WNOHANG);
    if (done == pid) {
      if (status) *status = ended;
      return EWaitEnd::kEnded;
    }
    if (done < 0 && errno != EINTR) return EWaitEnd::kLost;  // reaped elsewhere (SIGCHLD ignored)
    // Checked after the look at the child, so a program that has already ended counts as kEnded
    // even when the limit has passed too.
    if (TimeIsUp(clock, start, limitMs)) {
      // It leads its own session and process group: whatever it started goes with it.
      if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
      // The killed child remains a zombie until it is waited for. SIGKILL cannot be caught or
      // ignored, so a blocking wait is acceptable here.
      Reap(pid);
      return EWaitEnd::kStopped;
    }
    clock.Sleep(pollMs);
  }
}

bool RunCommandLine(const std::string& program, const std::vector<std::string>& arguments, int* error) {
  pid_t pid = 0;
  if (!SpawnProgram(program, arguments, -1, EChildOutput::kInherit, pid, error)) return false;
  ReapInBackground(pid);
  return true;
}

bool ShellOpen(const std::string& path, int* error) { return RunCommandLine("xdg-open", {path}, error); }

}  // namespace ostrivane
