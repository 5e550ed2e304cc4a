#pragma once
// What an archive entry records about one file, folder or link.
#include <cstdint>
#include <string>

namespace ostrivane::unlha {

enum class EEntryKind { kFile, kFolder, kLink };

struct CFileTime {
  int64_t m_nSec = 0;
  uint32_t m_nNsec = 0;

  bool operator==(const CFileTime&) const = default;
};

struct CEntryMeta {
  std::string m_strPath;  // relative, "/" between folders, as the name is on disk
  EEntryKind m_kind = EEntryKind::kFile;
  std::string m_strLinkTarget;
  uint32_t m_nMode = 0;  // type and permission bits as stat gives them; 0 when unknown
  CFileTime m_writeTime;
  CFileTime m_accessTime;
  bool m_bHasOwner = false;
  uint32_t m_nUid = 0;
  uint32_t m_nGid = 0;
};

// Windows file times (100 ns since 1601 UTC), as the archive's time extension keeps
// them next to the header's whole seconds.
uint64_t ToFileTime(const CFileTime& time);
CFileTime FromFileTime(uint64_t fileTime);

}  // namespace ostrivane::unlha
