#pragma once
// Helpers of the single-file copy tests: requests for a source and destination path,
// the aside files a copy left in a folder, and a clock that acts when it is read.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/copy_one_file.h"
#include "platform/split_path.h"
#include "support/fake_clock.h"
#include "support/file_checks.h"

namespace ostrivane::test {

// Last-write time of the entry itself (a link's own).
inline void SetWriteTime(const std::string& path, timespec write) { SetTimes(path, write, write); }

inline std::string LinkText(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

inline std::string OpenMessage(const std::string& path, int error) {
  return "ファイルをオープンすることができません\n" + path + "\n" + FileFailureDescription(error);
}

// The source as the scan would have read it.
inline CFileInfo InfoOf(const std::string& path) {
  CDirEntry entry;
  EXPECT_TRUE(StatEntry(path, entry)) << path;
  return CFileInfo::FromEntry(entry);
}

// A request to copy src to dst with the scan's information of src taken now.
inline CCopyRequest MakeRequest(const std::string& src, const std::string& dst, bool exists, int32_t mode,
                                bool safe) {
  CCopyRequest req;
  CSplitPath split;
  req.src = split.Split(src);
  req.srcFolder = split.m_strParent;
  req.srcName = split.m_strLast;
  req.dst = split.Split(dst);
  req.dstFolder = split.m_strParent;
  req.dstName = split.m_strLast;
  req.exists = exists;
  req.mode = mode;
  req.safe = safe;
  req.info = InfoOf(src);
  return req;
}

// Every name in folder that carries the aside mark "#@_".
inline std::vector<std::string> AsideNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.find("#@_") != std::string::npos) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

inline CCopyBuffers TestBuffers(size_t size) {
  CCopyBuffers buffers;
  EXPECT_TRUE(buffers.Allocate(size, nullptr));
  EXPECT_TRUE(buffers.AllocateVerify(size, nullptr));
  return buffers;
}

// A fake clock that calls a hook whenever the tick count is read: the copy reads it
// when it opens a file, so a test can change a file at the moment it is opened.
class CHookClock final : public IClock {
 public:
  uint64_t TickCount() override {
    if (m_fnHook) m_fnHook();
    return m_clock.TickCount();
  }
  void Sleep(uint32_t milliseconds) override { m_clock.Sleep(milliseconds); }
  std::time_t Now() override { return m_clock.Now(); }

  std::function<void()> m_fnHook;

 private:
  CFakeClock m_clock;
};

}  // namespace ostrivane::test
