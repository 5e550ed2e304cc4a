#pragma once
// Shared by the settings tests (and the fuzzers): a plug-in table whose blocks live on
// the C heap, and a reference encoder that lays out settings documents field by field,
// byte by byte, without any of the program's own writers or field tables, so that a
// test can compare the program's output with it byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/plugin_abi.h"
#include "core/text.h"
#include "settings/copy_dir_info.h"
#include "settings/plugin_selection.h"

namespace ostrivane::test {

// A plug-in's memory functions as a plug-in writes them, on malloc and free. The array
// that AllocArray hands out is not cleared (as on a real heap it holds whatever was
// there), so a host that frees elements it never filled is caught. It can be told to
// make no room, as a plug-in whose heap is exhausted.
class CMallocBlocks final : public IPluginBlocks {
 public:
  void AllocArray(BK_SaveData& header) override {
    header.data = nullptr;
    if (header.size <= 0 || m_bRefuse) return;
    const size_t bytes = static_cast<size_t>(header.size) * sizeof(BK_SaveData);
    header.data = std::malloc(bytes);
    std::memset(header.data, 0x5A, bytes);
    ++m_nLive;
  }
  void AllocElement(BK_SaveData& element) override {
    element.data = nullptr;
    if (element.size <= 0 || m_bRefuse || m_bRefuseElements) return;
    element.data = std::malloc(static_cast<size_t>(element.size));
    ++m_nLive;
  }
  void CopySaveData(const BK_SaveData& source, BK_SaveData& target) override {
    FreeSaveData(target);
    target = source;
    target.data = nullptr;
    if (source.size <= 0 || source.data == nullptr) return;
    AllocArray(target);
    const BK_SaveData* from = static_cast<const BK_SaveData*>(source.data);
    BK_SaveData* to = static_cast<BK_SaveData*>(target.data);
    for (int32_t i = 0; i < source.size; ++i) {
      to[i] = from[i];
      to[i].data = nullptr;
      if (from[i].size > 0 && from[i].data) {
        AllocElement(to[i]);
        std::memcpy(to[i].data, from[i].data, static_cast<size_t>(from[i].size));
      }
    }
  }
  void FreeSaveData(BK_SaveData& header) override {
    if (header.size > 0 && header.data) {
      BK_SaveData* elements = static_cast<BK_SaveData*>(header.data);
      for (int32_t i = 0; i < header.size; ++i) {
        if (elements[i].size > 0 && elements[i].data) {
          std::free(elements[i].data);
          --m_nLive;
        }
      }
      std::free(header.data);
      --m_nLive;
    }
    header.data = nullptr;
    header.size = 0;
  }

  // A block with one element per payload; the header's parameters are base + 1 to
  // base + 5, element i's are base + 10 * (i + 1) + 1 to + 5.
  BK_SaveData MakeBlock(const std::vector<std::string>& payloads, int32_t base) {
    BK_SaveData header{};
    header.size = static_cast<int32_t>(payloads.size());
    SetParams(header, base);
    AllocArray(header);
    BK_SaveData* elements = static_cast<BK_SaveData*>(header.data);
    for (size_t i = 0; i < payloads.size(); ++i) {
      BK_SaveData element{};
      element.size = static_cast<int32_t>(payloads[i].size());
      SetParams(element, base + 10 * static_cast<int32_t>(i + 1));
      AllocElement(element);
      if (element.size > 0) std::memcpy(element.data, payloads[i].data(), payloads[i].size());
      elements[i] = element;
    }
    return header;
  }
  // The payloads of a block, in element order.
  static std::vector<std::string> Payloads(const BK_SaveData& header) {
    std::vector<std::string> result;
    const BK_SaveData* elements = static_cast<const BK_SaveData*>(header.data);
    for (int32_t i = 0; i < header.size; ++i) {
      result.emplace_back(elements[i].size > 0 ? static_cast<const char*>(elements[i].data) : "",
                          static_cast<size_t>(std::max(elements[i].size, 0)));
    }
    return result;
  }
  static void SetParams(BK_SaveData& record, int32_t base) {
    record.param1 = base + 1;
    record.param2 = base + 2;
    record.param3 = base + 3;
    record.param4 = base + 4;
    record.param5 = base + 5;
  }

  int m_nLive = 0;  // allocations not yet freed
  bool m_bRefuse = false;          // no room for arrays nor payloads
  bool m_bRefuseElements = false;  // room for arrays only
};

// The loaded plug-ins: names sorted without regard to case, one heap for all.
class CFakePluginTable final : public IPluginTable {
 public:
  explicit CFakePluginTable(std::vector<std::string> names) : m_names(std::move(names)) {
    std::sort(m_names.begin(), m_names.end(),
              [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  }
  int GetCount() const override { return static_cast<int>(m_names.size()); }
  std::string GetNameAt(int position) const override { return m_names.at(static_cast<size_t>(position)); }
  int Find(std::string_view name) const override {
    for (size_t i = 0; i < m_names.size(); ++i) {
      if (EqualsNoCase(m_names[i], name)) return static_cast<int>(i);
    }
    return -1;
  }
  IPluginBlocks* GetBlocksAt(int position) override {
    return position >= 0 && position < GetCount() ? &m_blocks : nullptr;
  }

  CMallocBlocks m_blocks;

 private:
  std::vector<std::string> m_names;
};

// The byte encodings of a settings document: little-endian
// integers, counted strings of CP932 bytes (the caller passes the bytes as stored),
// 2-byte counts, date-times as status and double.
class CRefBytes {
 public:
  CRefBytes& Int(int32_t value) { return Le(static_cast<uint32_t>(value), 4); }
  CRefBytes& Str(std::string_view stored) {
    const uint64_t length = stored.size();
    if (length < 255) {
      Le(length, 1);
    } else if (length <= 65533) {
      Le(0xFF, 1).Le(length, 2);
    } else {
      Le(0xFF, 1).Le(0xFFFF, 2).Le(length, 4);
    }
    m_bytes += stored;
    return *this;
  }
  CRefBytes& Count(uint32_t count) {
    if (count < 65535) return Le(count, 2);
    return Le(0xFFFF, 2).Le(count, 4);
  }
  CRefBytes& Date(int32_t status, double days) {
    uint64_t bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    return Int(status).Le(bits, 8);
  }
  CRefBytes& Raw(std::string_view bytes) {
    m_bytes += bytes;
    return *this;
  }
  CRefBytes& Le(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return *this;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

inline constexpr const char* kRefMagic = "quorvelin-20010119-mirelda";
// 2005-06-07 08:09:10, 2010-12-31 23:59:59, 2004-06-06 12:34:56 and the default
// 2001-01-01 01:01:00 as stored (days since 1899-12-30).
inline constexpr double kRefOld = 0x1.2cdcaded097b4p+15;
inline constexpr double kRefNew = 0x1.3cbffffe7ba37p+15;
inline constexpr double kRefLastRun = 0x1.2a010c6bb5aa5p+15;
inline constexpr double kRefDefaultDate = 0x1.203815b05b05bp+15;

// The sample item: most options away from their defaults, texts with kanji, kana,
// half-width katakana and a CP932 character whose second byte is 0x5C, one plug-in
// selection with a block of two elements (payloads "abc" and none).
inline CCopyDirInfo SampleItem(CFakePluginTable& plugins) {
  CCopyDirInfo item;
  item.m_strDstDir = "/バックアップ/ｺﾋﾟｰ先";
  item.m_strSrcDir = "/home/作業";
  item.m_strCopyMask = "*.cpp *.h";
  item.m_strNoCopyMask = "*.obj";
  item.m_strIgnoreMask = "表示*/";
  CCopyPrm& p = item.m_prm;
  p.m_nDateMode = 3;
  p.m_bOnlyExist = 1;
  p.m_bOthersIgnore = 1;
  p.m_bSubOfCopied = 0;
  p.m_bSkipTopFiles = 1;
  p.m_bEmptyFolders = 0;
  p.m_bFlat = 1;
  p.m_bUpper = 1;
  p.m_bSizeDiff = 1;
  p.m_bNameDate = 1;
  p.m_bNameY = 0;
  p.m_bNameH = 1;
  p.m_bNameS = 1;
  p.m_bVerify = 1;
  p.m_bTwoSec = 0;
  p.m_bMove = 1;
  p.m_bMoveKeepDirs = 1;
  p.m_bPack = 1;
  p.m_bPackAll = 1;
  p.m_nPackWorkKind = 3;
  p.m_strPackWorkDir = "/tmp/圧縮";
  p.m_strPacName = "p_%Y";
  p.m_strPacAllName = "all_%m";
  p.m_bAskPacName = 0;
  p.m_bSkipOld = 1;
  p.m_dtOld = CDateTime(kRefOld, 0);
  p.m_bSkipNew = 1;
  p.m_dtNew = CDateTime(kRefNew, 0);
  p.m_bSkipSmall = 1;
  p.m_nSmallSize = 100;
  p.m_bSkipLarge = 1;
  p.m_nLargeSize = 1000000;
  p.m_bConfirmOverwrite = 0;
  p.m_bSafeOverwrite = 0;
  p.m_nOverwriteMode = 3;
  p.m_strMoveDir = "/old/<Y>";
  p.m_bMoveDated = 1;
  p.m_bMoveY = 0;
  p.m_bMoveM = 0;
  p.m_bMoveH = 1;
  p.m_bMoveMin = 1;
  p.m_bMoveS = 1;
  p.m_bConfirmDelete = 0;
  p.m_bDelDst = 1;
  p.m_bDelDstFirst = 1;
  p.m_bDelSrc = 1;
  p.m_nDelSkipAttr = 12;
  p.m_nCopySkipAttr = 4;
  p.m_bSetAttr = 1;
  p.m_nSetAttr = 0x4202;
  p.m_bDiff = 1;
  p.m_nDiffCount = 999;
  p.m_nDiffWorkKind = 3;
  p.m_strDiffWorkDir = "/work/世代";
  p.m_nErrorMode = 2;
  p.m_nLogPlace = 3;
  p.m_strLogDir = "/var/ログ";
  p.m_bLogOpen = 0;
  p.m_strLogApp = "";
  p.m_strLogName = "ﾛｸﾞ.txt";
  p.m_nLogMode = 2;
  CPginUser selection;
  selection.m_strName = "tolvane";
  selection.m_nPosition = plugins.Find("tolvane");
  selection.m_bEnabled = 1;
  selection.m_block = plugins.m_blocks.MakeBlock({"abc", ""}, 10);
  selection.m_pBlocks = &plugins.m_blocks;
  p.m_pgin.Add(std::move(selection));
  return item;
}

// The sample item as stored by a document of the given version. subOfCopied and
// skipTopFiles are the values written where the version stores them.
inline void AppendSampleItem(CRefBytes& b, int version, int32_t subOfCopied = 0,
                             int32_t skipTopFiles = 1, int32_t position = 0) {
  b.Str("\x2f\x83\x6f\x83\x62\x83\x4e\x83\x41\x83\x62\x83\x76\x2f\xba\xcb\xdf\xb0\x90\xe6");  // m_strDstDir
  b.Str("\x2f\x68\x6f\x6d\x65\x2f\x8d\xec\x8b\xc6");  // m_strSrcDir
  b.Str("*.cpp *.h");                                 // m_strCopyMask
  b.Str("*.obj");                                     // m_strNoCopyMask
  b.Str("\x95\x5c\x8e\xa6*/");                        // m_strIgnoreMask
  b.Int(3).Int(1).Int(0).Int(1);  // m_nDateMode, m_bOnlyExist, m_bOnlyNotExist, m_bOthersIgnore
  if (version >= 9) b.Int(subOfCopied);   // m_bSubOfCopied
  if (version >= 8) b.Int(skipTopFiles);  // m_bSkipTopFiles
  b.Int(1).Int(0).Int(1).Int(0);  // m_bSubFolders, m_bEmptyFolders, m_bFlat, m_bFoldersOnly
  b.Int(1).Int(1).Int(1);         // m_bUpper, m_bSizeDiff, m_bNameDate
  b.Int(0).Int(1).Int(1).Int(1).Int(0).Int(1);  // m_bNameY .. m_bNameS
  b.Int(1).Int(0).Int(1).Int(1);  // m_bVerify, m_bTwoSec, m_bMove, m_bMoveKeepDirs
  b.Int(1).Int(1).Int(3);         // m_bPack, m_bPackAll, m_nPackWorkKind
  b.Str("\x2f\x74\x6d\x70\x2f\x88\xb3\x8f\x6b").Str("p_%Y").Str("all_%m");  // pack texts
  b.Int(0);                       // m_bAskPacName
  b.Int(1).Date(0, kRefOld);      // m_bSkipOld, m_dtOld
  b.Int(1).Date(0, kRefNew);      // m_bSkipNew, m_dtNew
  b.Int(1).Int(100).Int(1).Int(1000000);  // small and large size
  b.Int(0).Int(0).Int(3);         // m_bConfirmOverwrite, m_bSafeOverwrite, m_nOverwriteMode
  b.Str("/old/<Y>");              // m_strMoveDir
  b.Int(1);                       // m_bMoveDated
  b.Int(0).Int(0).Int(1).Int(1).Int(1).Int(1);  // m_bMoveY .. m_bMoveS
  b.Int(0).Int(1).Int(1).Int(1).Int(0);  // m_bConfirmDelete .. m_bDelSrcFirst
  b.Int(12).Int(4);               // m_nDelSkipAttr, m_nCopySkipAttr
  b.Int(1).Int(0x4202);           // m_bSetAttr, m_nSetAttr
  b.Int(1).Int(999).Int(3);       // m_bDiff, m_nDiffCount, m_nDiffWorkKind
  b.Str("\x2f\x77\x6f\x72\x6b\x2f\x90\xa2\x91\xe3");  // m_strDiffWorkDir
  b.Int(2).Int(1).Int(3);         // m_nErrorMode, m_bLog, m_nLogPlace
  b.Str("\x2f\x76\x61\x72\x2f\x83\x8d\x83\x4f");  // m_strLogDir
  b.Int(0);                       // m_bLogOpen
  b.Str("").Str("\xdb\xb8\xde\x2e\x74\x78\x74");  // m_strLogApp, m_strLogName
  b.Int(2);                       // m_nLogMode
  b.Count(1);                     // one plug-in selection
  b.Int(position).Str("tolvane").Int(1);
  b.Int(2).Int(0).Int(11).Int(12).Int(13).Int(14).Int(15);  // header: 2 elements
  b.Int(3).Int(0).Int(21).Int(22).Int(23).Int(24).Int(25).Raw("abc");
  b.Int(0).Int(0).Int(31).Int(32).Int(33).Int(34).Int(35);
}

// A default item with empty texts and no plug-in, as stored by a version 9 document.
inline void AppendDefaultItem(CRefBytes& b) {
  for (int i = 0; i < 5; ++i) b.Str("");
  b.Int(1).Int(0).Int(0).Int(0).Int(1).Int(0);  // date mode .. m_bSkipTopFiles
  b.Int(1).Int(1).Int(0).Int(0);
  b.Int(0).Int(0).Int(0);
  b.Int(1).Int(1).Int(1).Int(0).Int(0).Int(0);
  b.Int(0).Int(1).Int(0).Int(0);
  b.Int(0).Int(0).Int(1);
  b.Str("C:").Str("pac_%Y%m%d").Str("pacall_%Y%m%d");
  b.Int(1);
  b.Int(0).Date(0, kRefDefaultDate);
  b.Int(0).Date(0, kRefDefaultDate);
  b.Int(0).Int(0).Int(0).Int(0);
  b.Int(1).Int(1).Int(1);
  b.Str("C:");
  b.Int(0);
  b.Int(1).Int(1).Int(1).Int(0).Int(0).Int(0);
  b.Int(1).Int(0).Int(0).Int(0).Int(0);
  b.Int(0).Int(0);
  b.Int(0).Int(0x4E00);
  b.Int(0).Int(3).Int(1);
  b.Str("C:");
  b.Int(1).Int(1).Int(4);
  b.Str("C:");
  b.Int(1);
  b.Str("notepad").Str("osv@log.txt");
  b.Int(1);
  b.Count(0);
}

// The header of a document of the given version: magic, version, the last-run date
// (from version 6) and the completion settings (from version 7), either the sample's
// or the defaults.
inline void AppendDocumentHead(CRefBytes& b, int version, bool sampleCompletion,
                               int32_t lastRunStatus = 0, double lastRun = kRefLastRun) {
  b.Str(kRefMagic).Int(version);
  if (version >= 6) b.Date(lastRunStatus, lastRun);
  if (version < 7) return;
  if (sampleCompletion) {
    b.Int(1).Int(0).Str("\x2f\x89\xb9\x2f\x8f\x49\x97\xb9\x2e\x77\x61\x76").Int(1);
    b.Str("\x91\x97\x90\x4d\x90\xe6").Str("\x8a\xae\x97\xb9\xbc\xcf\xbc\xc0");
  } else {
    b.Int(0).Int(1).Str("").Int(0);
    b.Str("\x91\x97\x90\x4d\x90\xe6\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2");
    b.Str("\x83\x52\x83\x73\x81\x5b\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd(OSTRIVANE)");
  }
}

}  // namespace ostrivane::test
