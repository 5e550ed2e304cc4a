// Level-2 headers and the stored form of names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/encoding.h"
#include "unlha/lzh_header.h"
#include "unlha/name_codec.h"

namespace ostrivane::unlha {
namespace {

// Writes names and level-2 headers in their stored form and reads them back. The name tests pair
// EncodeStoredName with DecodeStoredName, linked by the code page that the first reports and the
// second takes. The header tests build an entry with Meta, turn it into bytes with EncodeHeader
// and look at those bytes through ParseHeaderExtras, which gives both the stored header CRC and
// the one it computed. Refusals are checked by the false result and, for headers, by the code in
// CArchiverError.
struct CNameCase {
  const char* name;
  uint32_t codePage;
  bool cp932Bytes;  // stored as its CP932 form rather than as it is
};

TEST(NameCodec, StoresEachNameInAFormThatComesBackExactly) {
  const CNameCase cases[] = {
      {"plain/ascii name.txt", kCodePageNone, false},
      {"日本語/議事録.txt", kCodePageCp932, true},
      {"表ソ能", kCodePageCp932, true},     // CP932 trail bytes equal to "\"
      {"ﾊﾝｶｸ", kCodePageCp932, true},       // half-width katakana
      {"ünïcödé", kCodePageUtf8, false},    // Latin letters CP932 does not have
      {"emoji 😀", kCodePageUtf8, false},
      {"〜 wave dash", kCodePageUtf8, false},  // CP932 would bring it back as a different character
  };
  for (const CNameCase& c : cases) {
    std::string stored;
    // A start value that shows in the comparison below if the call succeeds without setting the
    // code page.
    uint32_t codePage = 99;
    ASSERT_TRUE(EncodeStoredName(c.name, stored, codePage)) << c.name;
    EXPECT_EQ(codePage, c.codePage) << c.name;
    std::string cp932;
    if (c.cp932Bytes) {
      ASSERT_TRUE(Utf8ToCp932(c.name, cp932));
      EXPECT_EQ(stored, cp932) << c.name;
    } else {
      EXPECT_EQ(stored, c.name);
    }
    EXPECT_EQ(DecodeStoredName(stored, codePage, 'U'), c.name) << c.name;
  }
  std::string stored;
  uint32_t codePage = 0;
  // 0xE9 opens a three-byte sequence in UTF-8, but a plain "t" follows. The name is not valid
  // UTF-8, so there is nothing to convert and it is refused.
  EXPECT_FALSE(EncodeStoredName("latin1 \xE9t\xE9", stored, codePage));
}

// With 'U' the bytes themselves decide: UTF-8 is tried first, CP932 only when that fails, and
// bytes that fit neither come back unchanged.
TEST(NameCodec, ReadsNamesOfOtherArchiversWithoutACodePage) {
  std::string cp932;
  ASSERT_TRUE(Utf8ToCp932("日本語.txt", cp932));
  EXPECT_EQ(DecodeStoredName(cp932, kCodePageNone, 'M'), "日本語.txt");  // made on MS-DOS/Windows
  EXPECT_EQ(DecodeStoredName("日本語.txt", kCodePageNone, 'U'), "日本語.txt");  // UTF-8 from Unix
  EXPECT_EQ(DecodeStoredName(cp932, kCodePageNone, 'U'), "日本語.txt");  // not UTF-8, so CP932
  EXPECT_EQ(DecodeStoredName("\xFF\xFE", kCodePageNone, 'U'), "\xFF\xFE");  // neither: kept
}

CEntryMeta Meta(const std::string& path, EEntryKind kind = EEntryKind::kFile) {
  CEntryMeta meta;
  meta.m_strPath = path;
  meta.m_kind = kind;
  // A link gets the regular-file bits too, so in the link test only m_kind tells that it is one.
  meta.m_nMode = (kind == EEntryKind::kFolder ? S_IFDIR : S_IFREG) | 0640;
  // The nanoseconds are a multiple of 100, the step of a Windows file time; a finer value could
  // not come back equal.
  meta.m_writeTime = {1700000000, 123456700};
  meta.m_accessTime = {1700000100, 0};
  return meta;
}

TEST(LzhHeader, ExtensionsReadBackAsWritten) {
  CHeaderSizes sizes;
  sizes.m_strMethod = kMethodLh5;
  // Both sizes are above 4294967295, the most a 32-bit field can hold, so they survive only in the
  // wide extension.
  sizes.m_nPacked = 5000000000;
  sizes.m_nOriginal = 6000000000;
  sizes.m_bWide = true;
  std::string header;
  CArchiverError error;
  ASSERT_TRUE(EncodeHeader(Meta("フォルダ/ファイル.txt"), sizes, header, error)) << error.m_strText;
  EXPECT_EQ(header.substr(2, 5), "-lh5-");
  EXPECT_EQ(static_cast<uint8_t>(header[20]), 2);  // level 2
  // The header starts with its own total size, low byte first: 300 would be 0x2C 0x01, and 0x2C +
  // 0x01 * 256 gives 300 again.
  EXPECT_EQ(static_cast<uint8_t>(header[0]) | (static_cast<uint8_t>(header[1]) << 8), header.size());

  const auto extras = ParseHeaderExtras(reinterpret_cast<const uint8_t*>(header.data()), header.size());
  EXPECT_TRUE(extras.m_bWalked);
  EXPECT_TRUE(extras.m_bHasHeaderCrc);
  EXPECT_EQ(extras.m_nStoredHeaderCrc, extras.m_nComputedHeaderCrc);
  EXPECT_TRUE(extras.m_bHasWideSizes);
  EXPECT_EQ(extras.m_nPacked, 5000000000u);
  EXPECT_EQ(extras.m_nOriginal, 6000000000u);
  EXPECT_EQ(extras.m_nCodePage, kCodePageCp932);
  EXPECT_EQ(FromFileTime(extras.m_nWriteFileTime), (CFileTime{1700000000, 123456700}));
  std::string dir;
  std::string file;
  ASSERT_TRUE(Utf8ToCp932("フォルダ", dir));
  ASSERT_TRUE(Utf8ToCp932("ファイル.txt", file));
  // The folder is stored apart from the file name, with 0xFF in place of the slash and one more at
  // its end.
  EXPECT_EQ(extras.m_strDirName, dir + "\xFF");
  EXPECT_EQ(extras.m_strFileName, file);

  // One flipped bit is enough: a CRC-16 notices every single-bit change, so the stored and
  // computed values must part.
  header[header.size() - 3] ^= 1;
  const auto damaged = ParseHeaderExtras(reinterpret_cast<const uint8_t*>(header.data()), header.size());
  EXPECT_NE(damaged.m_nStoredHeaderCrc, damaged.m_nComputedHeaderCrc);
}

TEST(LzhHeader, NoHeaderSizeEndsInAZeroByte) {
  // A zero low byte of the size would read as the end of the archive: a padding byte
  // avoids it, whatever the name's length.
  for (size_t length = 1; length < 300; ++length) {
    std::string header;
    CArchiverError error;
    ASSERT_TRUE(EncodeHeader(Meta(std::string(length, 'n')), CHeaderSizes(), header, error));
    // A size of 256 is 0x0100 and has a zero low byte; one more byte makes it 0x0101. The 299 name
    // lengths cover more than a full round of 256 sizes, so the critical one is met.
    EXPECT_NE(header.size() & 0xFF, 0u) << length;
    const auto extras = ParseHeaderExtras(reinterpret_cast<const uint8_t*>(header.data()), header.size());
    EXPECT_TRUE(extras.m_bWalked) << length;
    // The padding byte has to be counted in the CRC as well, or the two values would differ just
    // for the padded lengths.
    EXPECT_EQ(extras.m_nStoredHeaderCrc, extras.m_nComputedHeaderCrc) << length;
  }
}

TEST(LzhHeader, LinksAreStoredTheWayReadersSplitThem) {
  CEntryMeta link = Meta("dir/ln", EEntryKind::kLink);
  link.m_strLinkTarget = "../target/file";
  std::string header;
  CArchiverError error;
  ASSERT_TRUE(EncodeHeader(link, CHeaderSizes(), header, error));
  auto extras = ParseHeaderExtras(reinterpret_cast<const uint8_t*>(header.data()), header.size());
  // Path and target form one string with "|" between them and 0xFF for each slash. The two parts
  // are joined before comparing, so the test does not depend on where they are divided. The
  // literal is broken before "file" because "f" is a hex digit and would extend the escape.
  EXPECT_EQ(extras.m_strDirName + extras.m_strFileName, "dir\xFFln|..\xFFtarget\xFF" "file");

  // A CP932 name with a "|" trail byte (ポ is 0x83 0x7C) goes in UTF-8 instead.
  link.m_strPath = "ポ";
  ASSERT_TRUE(EncodeHeader(link, CHeaderSizes(), header, error));
  extras = ParseHeaderExtras(reinterpret_cast<const uint8_t*>(header.data()), header.size());
  // Stored as CP932, the 0x7C byte would look like the "|" between name and target, and a reader
  // would split there.
  EXPECT_EQ(extras.m_nCodePage, kCodePageUtf8);

  const char* refused[] = {"a|b", ""};
  for (const char* name : refused) {
    CEntryMeta bad = link;
    bad.m_strPath = "x";
    // The empty item stands for the second case: the path stays "x" and the target is emptied. The
    // first case keeps its target but has a "|" in the name, which could not be told from the
    // separator.
    if (*name) bad.m_strPath = name; else bad.m_strLinkTarget = "";
    // A new error object each time, so the code of the first refusal cannot pass for that of the
    // second.
    CArchiverError failure;
    EXPECT_FALSE(EncodeHeader(bad, CHeaderSizes(), header, failure)) << name;
    EXPECT_EQ(failure.m_nCode, UNLHA_ERROR_NAME);
  }
}

}  // namespace
}  // namespace ostrivane::unlha
