#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "platform/process_paths.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

// Room for a files/ name: its info/ name adds ".trashinfo" and must stay within 255 bytes.
constexpr size_t kTrashNameBytes = 255 - 10;
constexpr int kMaxTrashNumber = 9999;

// A folder only we may use: made with 0700 when missing; an existing one must be a
// folder (reached through a link only where followLink allows it).
bool EnsurePrivateFolder(const std::string& path, bool followLink, int* error) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return FailWith(error, errno);
  struct stat st{};
  const int found = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found != 0) return FailWith(error, errno);
  return S_ISDIR(st.st_mode) || FailWith(error, ENOTDIR);
}

// The device of path, or of its nearest existing ancestor.
bool DeviceOfNearest(std::string path, dev_t& device) {
  for (;;) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
      device = st.st_dev;
      return true;
    }
    if (errno != ENOENT || path == "/") return false;
    path = ParentPath(path);
  }
}

// The highest folder above (and including) folder on the same file system.
std::string TopdirOf(const std::string& folder, dev_t device) {
  std::string current = folder;
  while (current != "/") {
    const std::string up = ParentPath(current);
    struct stat st{};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    current = up;
  }
  return current;
}

std::string DeletionDate(IClock& clock) {
  CLocalTime now;
  if (!UnixToLocal(clock.Now(), now)) return std::string();
  return StrPrintf("%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                   now.minute, now.second);
}

// The Path value: absolute for the home trash, else relative to the top folder as the
// file system sees the entry (its folder with links resolved). False with the errno in
// error when that folder cannot be resolved.
bool PathValue(const std::string& full, const CTrashPlace& place, std::string& value, int* error) {
  if (place.m_strTopdir.empty()) {
    value = full;
    return true;
  }
  char resolved[PATH_MAX];
  if (!::realpath(ParentPath(full).c_str(), resolved)) return FailWith(error, errno);
  const std::string real = JoinPath(resolved, LastComponent(full));
  const std::string& top = place.m_strTopdir;
  if (top == "/") {
    value = real.substr(1);
  } else if (real.compare(0, top.size() + 1, top + "/") == 0) {
    value = real.substr(top.size() + 1);
  } else {
    value = real;
  }
  return true;
}

std::string TrashEntryName(const std::string& name, int number) {
  if (number == 1 && name.size() <= kTrashNameBytes) return name;
  return NumberedName(name, number, ".", "", kTrashNameBytes);
}

// Writes info/NAME.trashinfo exclusively; error EEXIST when the name is taken.
bool WriteTrashInfo(const std::string& infoPath, const std::string& content, int* error) {
  const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FailWith(error, errno);
  int failure = 0;
  const bool written = WriteFully(fd, content, &failure);
  if (::close(fd) != 0 && written && errno != EINTR) failure = errno;
  if (failure != 0) ::unlink(infoPath.c_str());
  return ResultOf(failure, error);
}

}  // namespace

std::string PercentEncodePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const unsigned char b = static_cast<unsigned char>(c);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '_' || b == '.' || b == '~' || b == '/';
    if (keep) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string HomeTrashFolder() {
  const std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome[0] == '/') return JoinPath(FullPathName(dataHome), "Trash");
  const std::string home = EnvironmentValue("HOME");
  if (home.empty()) return std::string();
  return JoinPath(FullPathName(home), ".local/share/Trash");
}

bool TopdirTrashFolder(const std::string& topdir, uid_t uid, std::string& folder, int* error) {
  const std::string shared = JoinPath(topdir, ".Trash");
  struct stat st{};
  // A shared trash counts only as a real folder with the sticky bit, so that nobody can
  // take or remove another user's folder in it.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    folder = JoinPath(shared, std::to_string(uid));
    if (EnsurePrivateFolder(folder, false, nullptr)) return true;
  }
  folder = JoinPath(topdir, ".Trash-" + std::to_string(uid));
  int failure = 0;
  if (EnsurePrivateFolder(folder, false, &failure) && ::lstat(folder.c_str(), &st) == 0 && st.st_uid == uid) {
    return true;
  }
  folder.clear();
  return FailWith(error, failure != 0 ? failure : EACCES);
}

bool MoveToTrash(const std::string& path, const CTrashPlace& place, IClock& clock, int* error,
                 const std::string& recordedAs) {
  const std::string full = FullPathName(path);
  const std::string recorded = recordedAs.empty() ? full : FullPathName(recordedAs);
  const std::string name = LastComponent(recorded);
  if (name.empty()) return FailWith(error, EINVAL);
  const std::string files = JoinPath(place.m_strFolder, "files");
  const std::string info = JoinPath(place.m_strFolder, "info");
  std::string value;
  if (!EnsurePrivateFolder(files, false, error) || !EnsurePrivateFolder(info, false, error) ||
      !PathValue(recorded, place, value, error)) {
    return false;
  }

  const std::string content = "[Trash Info]\nPath=" + PercentEncodePath(value) +
                              "\nDeletionDate=" + DeletionDate(clock) + "\n";
  for (int number = 1; number <= kMaxTrashNumber; ++number) {
    const std::string entry = TrashEntryName(name, number);
    const std::string infoPath = JoinPath(info, entry + ".trashinfo");
    int failure = 0;
    if (!WriteTrashInfo(infoPath, content, &failure)) {
      if (failure == EEXIST) continue;
      return FailWith(error, failure);
    }
    if (RenameNoReplace(full, JoinPath(files, entry), &failure)) return true;
    ::unlink(infoPath.c_str());
    // A leftover entry without its .trashinfo holds the name: take the next one.
    if (failure != EEXIST) return FailWith(error, failure);
  }
  return FailWith(error, EEXIST);
}

bool SendToRecycleBin(const std::string& path, IClock& clock, int* error, const std::string& recordedAs) {
  const std::string full = FullPathName(path);
  struct stat st{};
  if (full.empty() || ::lstat(full.c_str(), &st) != 0) return FailWith(error, full.empty() ? ENOENT : errno);
  CTrashPlace place;
  const std::string home = HomeTrashFolder();
  dev_t homeDevice = 0;
  if (!home.empty() && DeviceOfNearest(home, homeDevice) && homeDevice == st.st_dev) {
    const std::string dataHome = ParentPath(home);
    if (!CreateFolderPath(dataHome, dataHome, error) || !EnsurePrivateFolder(home, true, error)) return false;
    place.m_strFolder = home;
    return MoveToTrash(full, place, clock, error, recordedAs);
  }
  char resolved[PATH_MAX];
  if (!::realpath(ParentPath(full).c_str(), resolved)) return FailWith(error, errno);
  place.m_strTopdir = TopdirOf(resolved, st.st_dev);
  if (!TopdirTrashFolder(place.m_strTopdir, ::getuid(), place.m_strFolder, error)) return false;
  return MoveToTrash(full, place, clock, error, recordedAs);
}

std::vector<std::string> TopdirTrashFoldersOf(const std::string& folder) {
  char resolved[PATH_MAX];
  struct stat st{};
  if (!::realpath(folder.c_str(), resolved) || ::stat(resolved, &st) != 0) return {};
  const std::string top = TopdirOf(resolved, st.st_dev);
  return {JoinPath(top, ".Trash"), JoinPath(top, ".Trash-" + std::to_string(::getuid()))};
}

}  // namespace ostrivane
