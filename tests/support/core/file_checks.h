#pragma once
// Helpers of the tests of the file primitives, the single-file copy and the program
// starts: a look at an entry itself, its time stamps, a socket, and names that trip up
// quoting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ostrivane::test {

inline struct stat LStat(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

inline bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

inline void SetTimes(const std::string& path, timespec access, timespec write) {
  const timespec both[2] = {access, write};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A socket bound at path, left behind when its descriptor closes.
inline void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(address.sun_path)) << path;
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
  ::close(fd);
}

// Names that trip up quoting, escaping, character handling and length limits.
inline const std::vector<std::string>& AwkwardNames() {
  static const std::vector<std::string> names = {
      "a b.txt",          "quote\"and'apostrophe", "<angle>&amp;", "#hash#", "new\nline",
      "bad\xff\xfe utf8", "日本語ﾌｧｲﾙ名.txt",   "-dash",        std::string(255, 'n'),
  };
  return names;
}

}  // namespace ostrivane::test
