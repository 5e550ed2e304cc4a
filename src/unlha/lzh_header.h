#pragma once
// Level-2 LZH headers: writing them, and reading the extensions that the header reader
// of the library below does not take apart (large sizes, code page, exact times,
// header CRC, names as stored).
#include <cstdint>
#include <string>
#include <string_view>

#include "unlha/archiver_error.h"
#include "unlha/entry_meta.h"

namespace ostrivane::unlha {

constexpr std::string_view kMethodStored = "-lh0-";
constexpr std::string_view kMethodLh5 = "-lh5-";
constexpr std::string_view kMethodFolder = "-lhd-";  // folders and links
constexpr uint64_t kNarrowSizeLimit = uint64_t{1} << 32;

struct CHeaderSizes {
  std::string_view m_strMethod = kMethodStored;
  uint64_t m_nPacked = 0;
  uint64_t m_nOriginal = 0;
  uint16_t m_nCrc = 0;
  // Carries the 64-bit size extension; decided before the data is written, so the
  // header keeps its length when it is written again with the final sizes.
  bool m_bWide = false;
};

// The whole header of meta. Fails with UNLHA_ERROR_NAME when the name cannot be stored
// so that it reads back the same, or does not fit a header.
bool EncodeHeader(const CEntryMeta& meta, const CHeaderSizes& sizes, std::string& header, CArchiverError& error);

struct CHeaderExtras {
  bool m_bWalked = false;  // the extension chain was read to its end
  bool m_bHasFileName = false;
  std::string m_strFileName;
  bool m_bHasDirName = false;
  std::string m_strDirName;  // 0xFF after each folder
  std::string m_strUtf16FileName;
  std::string m_strUtf16DirName;
  uint32_t m_nCodePage = 0;
  bool m_bHasWideSizes = false;
  uint64_t m_nPacked = 0;
  uint64_t m_nOriginal = 0;
  bool m_bHasFileTimes = false;
  uint64_t m_nWriteFileTime = 0;
  uint64_t m_nAccessFileTime = 0;
  // The header CRC: as the header holds it, and as computed over the header with that
  // field zeroed (lhasa hands headers over with the field already zeroed, and its value
  // apart).
  bool m_bHasHeaderCrc = false;
  uint16_t m_nStoredHeaderCrc = 0;
  uint16_t m_nComputedHeaderCrc = 0;
};

// Reads the extensions of a level-1 or level-2 header given as its raw bytes. Never
// reads outside them; a chain that runs out of the header leaves m_bWalked false.
CHeaderExtras ParseHeaderExtras(const uint8_t* raw, size_t size);

}  // namespace ostrivane::unlha
