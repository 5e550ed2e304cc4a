#include "platform/net_message.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>


extern char** environ;

namespace ostrivane {

namespace {

constexpr const char* kSmbClient = "smbclient";

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Starts program with argv, its standard input on input and its output on /dev/null, in
// a session of its own (so it can be stopped with everything it started, and a stop key
// in our terminal does not reach it) with the signals we may ignore back to default.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments, int input, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

// Hands the child as much of pending as it takes now, without waiting and without a
// SIGPIPE when it has gone; closes fd (the end of its input) when all is given or the
// child will take no more.
void Feed(int& fd, std::string_view& pending) {
  while (fd >= 0 && !pending.empty()) {
    const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      pending.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      break;
    }
  }
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

void Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Feeds text to the child and waits for it; past the limit its whole session goes.
void FeedAndWait(pid_t pid, int fd, const std::string& text, IClock& clock) {
  std::string_view pending = text;
  const uint64_t start = clock.TickCount();
  for (;;) {
    Feed(fd, pending);
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;  // reaped elsewhere (SIGCHLD ignored)
    if (TimeIsUp(clock, start, kNetMessageLimitMs)) {
      ::kill(-pid, SIGKILL);
      Reap(pid);
      break;
    }
    clock.Sleep(kNetMessagePollMs);
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
  const char* value = ::getenv("PATH");
  const std::string path = value != nullptr ? value : "/bin:/usr/bin";
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(begin, end - begin);
    begin = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    if (folder.back() != '/') folder += '/';
    if (IsExecutableFile(folder + name)) return folder + name;
  }
  return std::string();
}

bool SendNetMessage(const std::string& recipient, const std::string& text, IClock& clock) {
  if (recipient.empty() || recipient[0] == '-') return false;
  const std::string program = FindProgramOnPath(kSmbClient);
  if (program.empty()) return false;
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  pid_t pid = 0;
  const bool started = Spawn(program, {kSmbClient, "-M", recipient, "-N"}, sockets[1], pid);
  ::close(sockets[1]);
  if (!started) {
    ::close(sockets[0]);
    return false;
  }
  FeedAndWait(pid, sockets[0], text, clock);
  return true;
}

}  // namespace ostrivane
