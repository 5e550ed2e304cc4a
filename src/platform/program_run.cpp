/*
 * Runs a program and blocks until it ends, then reports its exit code and the start of its error
 * output. Standard error goes to a nameless temporary file instead of a pipe, so the child cannot
 * stall on a full pipe while nobody reads. The file is read only after the wait, when the program
 * itself has finished writing.
 */
#include "platform/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "platform/process_paths.h"
#include "platform/spawn_attributes.h"
#include "platform/system_error.h"

extern char** environ;

namespace ostrivane {
namespace {

// An unnamed file in the temporary folder that receives the program's standard error;
// it vanishes with its descriptor.
int OpenErrorFile() {
  // O_TMPFILE needs support from the file system. Where it fails, a named file is created and
  // unlinked at once, so either way the storage is freed when the last descriptor closes.
  int fd = ::open(TempFolder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = TempFolder() + "/ostrivane-stderr-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

std::string ReadErrorText(int fd) {
  std::string text(kProgramErrorTextBytes, '\0');
  ssize_t got = 0;
  do {
    // The child's standard error is a copy of this descriptor and shares its file offset, which
    // its writes have moved forward. Reading at explicit offset 0 gets the text from its start.
    got = ::pread(fd, text.data(), text.size(), 0);
  } while (got < 0 && errno == EINTR);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  CutToBytes(text, kProgramErrorTextBytes);
  return text;
}

// The "=" test keeps a name from matching a longer one: "PATH" must not match "PATHS=x". The index
// stays inside entry because the preceding comparison has matched that many characters.
bool NameIs(const char* entry, const std::string& name) {
  return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

// Inherited entries for every changed name are dropped before the new values are appended, so no
// name is left with both an old and a new value. With HOME=/a inherited, setting HOME to /b leaves
// only HOME=/b, and unsetting it leaves neither.
std::vector<std::string> ChangedEnvironment(const std::vector<CEnvironmentChange>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    bool changed = false;
    for (const CEnvironmentChange& change : changes) changed = changed || NameIs(*entry, change.name);
    if (!changed) result.emplace_back(*entry);
  }
  for (const CEnvironmentChange& change : changes) {
    if (!change.unset) result.push_back(change.name + "=" + change.value);
  }
  return result;
}

// The pointers lead into the strings themselves and end with the null that argv and envp require.
// texts must outlive them and must not be altered or resized before the spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool WaitForEnd(pid_t pid, int& status, int* error) {
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) return true;
    if (errno != EINTR) return FailWith(error, errno);
  }
}

}  // namespace

bool RunProgramToFile(const std::string& program, const std::vector<std::string>& arguments, int outputFd,
                      const std::vector<CEnvironmentChange>& changes, CProgramEnd& end, int* error) {
  const std::string path = ProgramPath(program);
  if (path.empty()) return FailWith(error, ENOENT);
  CFileHandle errorFile(OpenErrorFile());
  if (errorFile.Fd() < 0) return FailWith(error, errno);

  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = ChangedEnvironment(changes);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorFile.Fd(), STDERR_FILENO);
  // Runs after both copies above, since it also closes the child's originals of outputFd and the
  // error file.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  const int started = SpawnChild(pid, path, actions, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return FailWith(error, started);

  int status = 0;
  if (!WaitForEnd(pid, status, error)) return false;
  // An exit code of 3 stays 3; a program ended by SIGKILL, signal 9, gives 137.
  end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  end.errorText = ReadErrorText(errorFile.Fd());
  return true;
}

}  // namespace ostrivane
