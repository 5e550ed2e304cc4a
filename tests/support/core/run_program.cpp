/*
 * Runs programs and collects their output and status in two ways. CRunningProgram spawns with
 * three pipes, and Pump moves whatever poll reports ready; WaitForErr and Finish loop over Pump,
 * and RunProgram is construction followed by Finish. RunOnTerminal forks by itself, because its
 * child must take the pseudo-terminal as its controlling terminal before the exec. Each poll waits
 * at most kPatienceMs, so the limit is on silence, not on the whole run.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace ostrivane::test {
namespace {

// A failsafe only: no test waits this long unless it is broken.
constexpr int kPatienceMs = 60000;

// The test's environment with extraEnv over it, as owned strings.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Overridden names are left out, as with two entries of one name it would be up to the program
    // which one counts.
    if (extraEnv.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  return env;
}

// A null-terminated vector of pointers into strings, for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  // The pointers reach into strings, which must stay alive and unchanged until the program has
  // been started.
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A program ended by SIGKILL (9) gives 137.
int StatusOf(int wait) { return WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait); }

}  // namespace

CRunningProgram::CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& extraEnv, const std::string& input,
                                 int errPipeBytes)
    : m_input(input) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return;
  if (errPipeBytes > 0) fcntl(errPipe[1], F_SETPIPE_SZ, errPipeBytes);
  std::vector<std::string> envStrings = Environment(extraEnv);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> envp = Pointers(envStrings);
  std::vector<char*> argv = Pointers(argStrings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // The child keeps only descriptors 0 to 2. With a copy of inPipe[1] left open it would hold its
  // own input open and never see the end of it.
  for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; if it kept the write ends, reading the outputs would never
  // reach the end.
  for (int fd : {inPipe[0], outPipe[1], errPipe[1]}) close(fd);
  m_in = inPipe[1];
  m_out = outPipe[0];
  m_err = errPipe[0];
  // posix_spawn returns the error number itself. m_pid stays -1, so Started is false and Finish
  // returns status -1 with this message in err.
  if (rc != 0) {
    m_result.err = std::string("spawn failed: ") + std::strerror(rc);
    return;
  }
  m_pid = pid;
  // With nothing to send, the input ends at once, so a program that reads it does not wait.
  if (m_input.empty()) CloseInput();
}

CRunningProgram::~CRunningProgram() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    // Collects the killed child so that no zombie stays behind.
    waitpid(m_pid, nullptr, 0);
  }
  CloseInput();
  for (int fd : {m_out, m_err}) {
    if (fd >= 0) close(fd);
  }
}

void CRunningProgram::CloseInput() {
  if (m_in >= 0) close(m_in);
  // The -1 makes a second call harmless and takes the stream out of Pump's poll.
  m_in = -1;
}

bool CRunningProgram::Pump(int timeoutMs) {
  pollfd fds[3];
  int n = 0;
  if (m_out >= 0) fds[n++] = {m_out, POLLIN, 0};
  if (m_err >= 0) fds[n++] = {m_err, POLLIN, 0};
  if (m_in >= 0) fds[n++] = {m_in, POLLOUT, 0};
  const int ready = poll(fds, n, timeoutMs);
  // An interrupted poll counts as progress, so the callers simply try again.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  for (int i = 0; i < n; ++i) {
    // Any event counts, also POLLHUP, which poll reports unasked: the read then returns 0 and the
    // stream is closed.
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == m_in) {
      const ssize_t w = write(m_in, m_input.data() + m_nWritten, m_input.size() - m_nWritten);
      // A write may take only part of the input; the count makes the next round go on from there.
      if (w > 0) m_nWritten += static_cast<size_t>(w);
      if (w <= 0 || m_nWritten == m_input.size()) CloseInput();
      continue;
    }
    char buffer[4096];
    const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
    const bool isOut = fds[i].fd == m_out;
    if (r > 0) {
      (isOut ? m_result.out : m_result.err).append(buffer, static_cast<size_t>(r));
    } else {
      close(fds[i].fd);
      (isOut ? m_out : m_err) = -1;
    }
  }
  return true;
}

bool CRunningProgram::WaitForErr(const std::string& text) {
  // Searches everything gathered since the start, so text that came earlier succeeds without
  // reading. Pump collects standard output meanwhile too.
  while (m_result.err.find(text) == std::string::npos) {
    if (m_err < 0 || !Pump(kPatienceMs)) return false;
  }
  return true;
}

void CRunningProgram::Signal(int signal) const {
  // The check matters: kill with -1 would signal every process the test may signal.
  if (m_pid > 0) kill(m_pid, signal);
}

CProgramResult CRunningProgram::Finish() {
  while ((m_out >= 0 || m_err >= 0) && Pump(kPatienceMs)) {
  }
  // Comes before the wait, since a program still reading its input might otherwise never exit.
  CloseInput();
  if (m_pid > 0) {
    if (m_out >= 0 || m_err >= 0) kill(m_pid, SIGKILL);  // it hung: the test fails on its output
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_result.status = StatusOf(status);
    // The process is collected and its number may be reused, so neither Signal nor the destructor
    // may use it again.
    m_pid = -1;
  }
  return m_result;
}

CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& extraEnv, const std::string& input) {
  CRunningProgram running(program, args, extraEnv, input);
  return running.Finish();
}

std::string CliProgramPath() {
  const char* bin = std::getenv("OSTRIVANE_BIN");
  return std::string(bin ? bin : ".") + "/ostrivane-cli";
}

CProgramResult RunCliProgram(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv,
                             const std::string& input) {
  return RunProgram(CliProgramPath(), args, extraEnv, input);
}

CProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv, int columns) {
  CProgramResult result;
  // Everything the child needs is made before the fork: after it, only calls that are
  // safe there.
  std::vector<std::string> envStrings = Environment(extraEnv);
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> envp = Pointers(envStrings);
  std::vector<char*> argv = Pointers(argStrings);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 24;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    result.err = std::string("openpty failed: ") + std::strerror(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    result.err = std::string("fork failed: ") + std::strerror(errno);
    close(master);
    close(slave);
    return result;
  }
  if (pid == 0) {
    // Must precede TIOCSCTTY: only a session leader without a terminal can take one as its
    // controlling terminal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    close(master);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; 127 is what shells report for a command not found. _exit
    // leaves the stdio buffers and exit handlers copied from the test alone.
    _exit(127);
  }
  // While the parent held the slave open, reading the master would not end when the program exits.
  close(slave);
  char buffer[4096];
  for (;;) {
    // A program that waits for an answer nobody types is a broken test: it is ended.
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, kPatienceMs) == 0) {
      kill(pid, SIGKILL);
      break;
    }
    // Linux ends the reading with EIO once the program and its terminal are gone.
    const ssize_t r = read(master, buffer, sizeof buffer);
    if (r > 0) {
      result.out.append(buffer, static_cast<size_t>(r));
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = StatusOf(status);
  return result;
}

}  // namespace ostrivane::test
