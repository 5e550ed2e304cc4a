#include "platform/time_granularity.h"

#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

#include "core/lexical_path.h"

namespace ostrivane {
namespace {

// statfs f_type values (linux/magic.h, fs/*): the kernel's own list has no header every
// distribution installs alike, so the few needed here are spelt out.
constexpr uint64_t kCoarseMagics[] = {
    0x4d44,      // msdos, vfat: two-second steps
    0x2011bab0,  // exFAT: two-second steps in most writers
    0x4244,      // HFS: whole seconds
    0x482b,      // HFS+: whole seconds
    0x9660,      // ISO 9660: whole seconds
    0x73717368,  // squashfs: whole seconds
    0x52654973,  // reiserfs: whole seconds
    0x65735546,  // FUSE (sshfs keeps whole seconds; the far side is unknown)
    0xff534d42,  // CIFS: the server's file system may be FAT
    0xfe534d42,  // SMB2
    0x517b,      // SMB
};

}  // namespace

bool MagicKeepsCoarseTimes(uint64_t magic) {
  return std::find(std::begin(kCoarseMagics), std::end(kCoarseMagics), magic) != std::end(kCoarseMagics);
}

bool KeepsCoarseTimes(const std::string& path) {
  for (std::string at = path; !at.empty(); at = ParentPath(at)) {
    struct statfs info{};
    if (::statfs(at.c_str(), &info) == 0) {
      // f_type is a signed word on some targets: the magic numbers are 32-bit.
      return MagicKeepsCoarseTimes(static_cast<uint64_t>(static_cast<uint32_t>(info.f_type)));
    }
  }
  return false;
}

bool SidesKeepCoarseTimes(const std::string& from, const std::string& to) {
  return KeepsCoarseTimes(from) || KeepsCoarseTimes(to);
}

}  // namespace ostrivane
