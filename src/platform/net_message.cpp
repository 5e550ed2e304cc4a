#include "platform/net_message.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/process.h"

namespace ostrivane {

namespace {

constexpr const char* kSmbClient = "smbclient";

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

}  // namespace

bool SendNetMessage(const std::string& recipient, const std::string& text, IClock& clock) {
  if (recipient.empty() || recipient[0] == '-') return false;
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  pid_t pid = 0;
  const bool started = SpawnProgram(kSmbClient, {"-M", recipient, "-N"}, sockets[1], EChildOutput::kDiscard, pid);
  ::close(sockets[1]);
  int fd = sockets[0];
  if (started) {
    // The text goes in as the child takes it; past the limit its whole session goes.
    std::string_view pending = text;
    WaitWithLimit(pid, clock, kNetMessageLimitMs, kNetMessagePollMs, [&] { Feed(fd, pending); });
  }
  if (fd >= 0) ::close(fd);
  return started;
}

}  // namespace ostrivane
