#include "settings/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "platform/system_error.h"
#include "settings/settings_test_support.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::AppendDefaultItem;
using test::AppendDocumentHead;
using test::AppendSampleItem;
using test::CFakePluginTable;
using test::CRefBytes;
using test::CTempDir;
using test::ReadFileBytes;
using test::SampleItem;
using test::WriteFileBytes;

constexpr const char* kUnexpectedFormat = "予期しないファイル形式です。";
// Magic, version, date-time, the six completion settings at their defaults: where the
// item count of a version 9 document starts.
constexpr size_t kDefaultHeadBytes = 27 + 4 + 12 + 4 + 4 + 1 + 4 + 25 + 32;

// A default item whose plug-in list was reconciled with a table holding only name: the
// plug-in added unticked with an empty block.
void AppendDefaultItemWithPlugin(CRefBytes& b, const char* name) {
  CRefBytes item;
  AppendDefaultItem(item);
  b.Raw(item.Bytes().substr(0, item.Bytes().size() - 2));
  b.Count(1).Int(0).Str(name).Int(0).Raw(std::string(28, '\0'));
}

void FillSampleCompletion(CCopyDirList& list) {
  list.m_bSound = 1;
  list.m_bSpeaker = 0;
  list.m_strWavFile = "/音/終了.wav";
  list.m_bNetSend = 1;
  list.m_strNetTo = "送信先";
  list.m_strNetMsg = "完了ｼﾏｼﾀ";
}

// The loaded plug-ins of most tests: Alpha (position 0) and tolvane (position 1).
class DocumentTest : public ::testing::Test {
 protected:
  CFakePluginTable m_plugins{{"tolvane", "Alpha"}};
};

TEST_F(DocumentTest, WrittenDocumentMatchesTheReferenceLayoutByteForByte) {
  CFakePluginTable plugins{{"tolvane"}};
  CQuorvelinDoc doc(&plugins);
  doc.OnNewDocument();
  FillSampleCompletion(doc.m_list);
  doc.m_dtLastRun = CDateTime(test::kRefLastRun, 0);
  doc.m_list.m_items.Add(SampleItem(plugins));
  doc.m_list.m_items.Add(CCopyDirInfo());

  CRefBytes expected;
  AppendDocumentHead(expected, 9, true);
  expected.Count(2);
  AppendSampleItem(expected, 9);
  AppendDefaultItem(expected);
  EXPECT_EQ(doc.Serialize(), expected.Bytes());

  // And the layout reads back into the same document, the default item's plug-in list
  // reconciled with the table.
  CQuorvelinDoc back(&plugins);
  std::string message;
  ASSERT_TRUE(back.ReadFrom(expected.Bytes(), message)) << message;
  EXPECT_EQ(back.m_nReadVersion, 9);
  CRefBytes reconciled;
  AppendDocumentHead(reconciled, 9, true);
  reconciled.Count(2);
  AppendSampleItem(reconciled, 9);
  AppendDefaultItemWithPlugin(reconciled, "tolvane");
  EXPECT_EQ(back.Serialize(), reconciled.Bytes());
  ASSERT_EQ(back.m_list.m_items.GetSize(), 2);
  const CPginList& pgin = back.m_list.m_items[0].m_prm.m_pgin;
  ASSERT_EQ(pgin.GetSize(), 1);
  EXPECT_EQ(test::CMallocBlocks::Payloads(pgin[0].m_block), (std::vector<std::string>{"abc", ""}));
  EXPECT_EQ(back.m_list.m_items[0].m_strIgnoreMask, "表示*/");
  EXPECT_EQ(back.m_list.m_items[0].m_strDstDir, "/バックアップ/ｺﾋﾟｰ先");
}

TEST_F(DocumentTest, NewDocumentIsEmptyAndItsFileHasTheMinimalLength) {
  CQuorvelinDoc doc;
  doc.m_list.m_items.Add(CCopyDirInfo());
  doc.m_path.Split("/data/old.qvn");
  doc.m_bModified = true;
  doc.OnNewDocument();
  EXPECT_EQ(doc.m_list.m_items.GetSize(), 0);
  EXPECT_FALSE(doc.m_dtLastRun.IsValid());
  EXPECT_EQ(doc.m_path.m_strFull, "");
  EXPECT_FALSE(doc.m_bModified);
  EXPECT_EQ(doc.m_list.m_strNetTo, "送信先を入力してください");

  // 60 + L1 + L2 bytes: the recipient and message texts take 24 and 31 bytes in CP932.
  const std::string bytes = doc.Serialize();
  EXPECT_EQ(bytes.size(), 60u + 24u + 31u);
  CRefBytes expected;
  AppendDocumentHead(expected, 9, false, 1, 0.0);
  expected.Count(0);
  EXPECT_EQ(bytes, expected.Bytes());
}

// Older versions: which fields are absent and which keep their defaults. Each file is
// read, then written again as version 9 with every field.
TEST_F(DocumentTest, OlderVersionsReadWithTheirFieldsAndSaveAsVersion9) {
  for (int version = 5; version <= 8; ++version) {
    SCOPED_TRACE(version);
    CRefBytes file;
    AppendDocumentHead(file, version, true);
    file.Count(1);
    AppendSampleItem(file, version);

    CQuorvelinDoc doc(&m_plugins);
    std::string message;
    ASSERT_TRUE(doc.ReadFrom(file.Bytes(), message)) << message;
    EXPECT_EQ(doc.m_nReadVersion, version);
    ASSERT_EQ(doc.m_list.m_items.GetSize(), 1);
    const CCopyPrm& prm = doc.m_list.m_items[0].m_prm;
    EXPECT_EQ(prm.m_bSubOfCopied, version >= 9 ? 0 : 1);
    EXPECT_EQ(prm.m_bSkipTopFiles, version >= 8 ? 1 : 0);
    EXPECT_EQ(doc.m_list.m_bSound, version >= 7 ? 1 : 0);
    EXPECT_EQ(doc.m_dtLastRun.IsValid(), version >= 6);

    // Written back: version 9, the absent fields at their defaults, the plug-in list
    // reconciled (the table's Alpha added unticked after tolvane).
    CRefBytes expected;
    AppendDocumentHead(expected, 9, version >= 7, version >= 6 ? 0 : 1,
                       version >= 6 ? test::kRefLastRun : 0.0);
    expected.Count(1);
    CRefBytes item;
    AppendSampleItem(item, 9, version >= 9 ? 0 : 1, version >= 8 ? 1 : 0, 1);
    std::string itemBytes = item.Bytes();
    // The sample's one selection count becomes two, Alpha (position 0) following.
    const size_t countAt = itemBytes.size() - (2 + 4 + 8 + 4 + 28 * 3 + 3);
    ASSERT_EQ(itemBytes.substr(countAt, 2), std::string("\x01\x00", 2));
    itemBytes[countAt] = 2;
    expected.Raw(itemBytes);
    expected.Int(0).Str("Alpha").Int(0).Raw(std::string(28, '\0'));
    EXPECT_EQ(doc.Serialize(), expected.Bytes());
  }
}

TEST_F(DocumentTest, RefusedFilesLeaveANewEmptyDocument) {
  struct Case {
    const char* name;
    std::string magic;
    int32_t version;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"magic differs in case", "Quorvelin-20010119-mirelda", 9, CQuorvelinDoc::kMsgCannotRead},
      {"other magic", "quorvelin-20010119-mireldb", 9, CQuorvelinDoc::kMsgCannotRead},
      {"version 4", test::kRefMagic, 4, CQuorvelinDoc::kMsgBadVersion},
      {"version 10", test::kRefMagic, 10, CQuorvelinDoc::kMsgBadVersion},
  };
  CTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRefBytes file;
    file.Str(c.magic).Int(c.version).Date(0, test::kRefLastRun);
    file.Int(1).Int(0).Str("").Int(0).Str("a").Str("b").Count(0);
    WriteFileBytes(dir / "bad.qvn", file.Bytes());

    CQuorvelinDoc doc;
    doc.m_list.m_items.Add(CCopyDirInfo());
    doc.m_path.Split(dir / "current.qvn");
    doc.m_dtLastRun = CDateTime(1.0, 0);
    std::string message;
    EXPECT_EQ(doc.OnOpenDocument(dir / "bad.qvn", message), EDocOpenResult::kRejected);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(doc.m_nReadVersion, c.version);
    EXPECT_EQ(doc.m_list.m_items.GetSize(), 0);
    EXPECT_EQ(doc.m_path.m_strFull, "");
    EXPECT_FALSE(doc.m_dtLastRun.IsValid());
    EXPECT_EQ(doc.m_list.m_strNetMsg, "コピーが完了しました(OSTRIVANE)");
  }
}

TEST_F(DocumentTest, TruncatedFilesAreAnUnexpectedFormatAtEveryCut) {
  CRefBytes file;
  AppendDocumentHead(file, 9, true);
  file.Count(2);
  AppendSampleItem(file, 9);
  AppendSampleItem(file, 9);
  const std::string& bytes = file.Bytes();
  const size_t cuts[] = {1, 20, 27, 30, 31, 42, 60, 100, bytes.size() / 2, bytes.size() - 3,
                         bytes.size() - 1};
  for (const size_t cut : cuts) {
    SCOPED_TRACE(cut);
    CQuorvelinDoc doc(&m_plugins);
    std::string message;
    EXPECT_FALSE(doc.ReadFrom(bytes.substr(0, cut), message));
    EXPECT_EQ(message, kUnexpectedFormat);
    EXPECT_EQ(doc.m_list.m_items.GetSize(), 0);
    EXPECT_EQ(doc.m_list.m_bSound, 0);
  }
  EXPECT_EQ(m_plugins.m_blocks.m_nLive, 0);
}

// Version 5 files of 100 bytes whose count or text length claims far more than that.
TEST_F(DocumentTest, ClaimsLargerThanTheDataFailAtOnce) {
  struct Case {
    const char* name;
    std::string tail;  // after magic and version
  };
  const std::vector<Case> cases = {
      {"2^31 items", std::string("\xFF\xFF\x00\x00\x00\x80", 6)},
      {"2^31 - 1 items", std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6)},
      {"2^32 - 1 items", std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)},
      {"a text of 4 GiB", std::string("\x01\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9)},
      {"a UTF-16 text of 2^31 characters",
       std::string("\x01\x00\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x00\x80", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRefBytes file;
    file.Str(test::kRefMagic).Int(5).Raw(c.tail);
    std::string bytes = file.Bytes();
    bytes.resize(100, '\x01');
    CQuorvelinDoc doc;
    std::string message;
    EXPECT_FALSE(doc.ReadFrom(bytes, message));
    EXPECT_EQ(message, kUnexpectedFormat);
  }
}

TEST_F(DocumentTest, StringLengthFormsRoundTrip) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {254, std::string("\xFE", 1)},
      {255, std::string("\xFF\xFF\x00", 3)},
      {65533, std::string("\xFF\xFD\xFF", 3)},
      {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CQuorvelinDoc doc;
    doc.OnNewDocument();
    doc.m_list.m_strWavFile = std::string(c.length, 'w');
    const std::string bytes = doc.Serialize();
    const size_t at = 27 + 4 + 12 + 8;
    EXPECT_EQ(bytes.substr(at, c.prefix.size()), c.prefix);
    EXPECT_EQ(bytes.substr(at + c.prefix.size(), c.length), doc.m_list.m_strWavFile);
    CQuorvelinDoc back;
    std::string message;
    ASSERT_TRUE(back.ReadFrom(bytes, message)) << message;
    EXPECT_EQ(back.m_list.m_strWavFile, doc.m_list.m_strWavFile);
    EXPECT_EQ(back.m_list.m_strNetMsg, doc.m_list.m_strNetMsg);
  }
}

TEST_F(DocumentTest, SeventyThousandItemsUseTheLongCountForm) {
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  doc.m_list.m_items.SetSize(70000);
  doc.m_list.m_items[69999].m_strSrcDir = "/last";
  const std::string bytes = doc.Serialize();
  EXPECT_EQ(bytes.substr(kDefaultHeadBytes, 6), std::string("\xFF\xFF\x70\x11\x01\x00", 6));

  CQuorvelinDoc back;
  std::string message;
  ASSERT_TRUE(back.ReadFrom(bytes, message)) << message;
  ASSERT_EQ(back.m_list.m_items.GetSize(), 70000);
  EXPECT_EQ(back.m_list.m_items[69999].m_strSrcDir, "/last");
  EXPECT_EQ(back.m_list.m_items[69998].m_prm.m_strLogName, "osv@log.txt");
}

TEST_F(DocumentTest, NamesOutsideCp932AreStoredAsUtf16AndRoundTrip) {
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  CCopyDirInfo item;
  item.m_strDstDir = "/Ελληνικά/😀";
  item.m_strSrcDir = "/src";
  doc.m_list.m_items.Add(item);
  const std::string bytes = doc.Serialize();
  // 0xFF 0xFFFE, then the length in UTF-16 units: 10 for "/Ελληνικά/" and 2 for the emoji.
  EXPECT_EQ(bytes.substr(kDefaultHeadBytes + 2, 4), std::string("\xFF\xFE\xFF\x0C", 4));
  EXPECT_EQ(bytes.substr(kDefaultHeadBytes + 6, 4), std::string("/\0\x95\x03", 4));

  CQuorvelinDoc back;
  std::string message;
  ASSERT_TRUE(back.ReadFrom(bytes, message)) << message;
  ASSERT_EQ(back.m_list.m_items.GetSize(), 1);
  EXPECT_EQ(back.m_list.m_items[0].m_strDstDir, "/Ελληνικά/😀");
  EXPECT_EQ(back.m_list.m_items[0].m_strSrcDir, "/src");
}

TEST_F(DocumentTest, BrokenUtf16TextIsAnUnexpectedFormat) {
  CRefBytes file;
  AppendDocumentHead(file, 9, false);
  file.Count(1);
  // A lone high surrogate.
  file.Raw(std::string("\xFF\xFE\xFF\x02\x00\xD8\x41\x00", 8));
  file.Raw(std::string(400, '\0'));
  CQuorvelinDoc doc;
  std::string message;
  EXPECT_FALSE(doc.ReadFrom(file.Bytes(), message));
  EXPECT_EQ(message, kUnexpectedFormat);
}

TEST_F(DocumentTest, SelectionOfAPluginNoLongerLoadedIsDroppedAndTheRestReads) {
  CFakePluginTable plugins{{"tolvane"}};
  CRefBytes file;
  AppendDocumentHead(file, 9, false);
  file.Count(3);
  // Item 1 lists a removed plug-in with a two-element block before tolvane.
  CRefBytes first;
  AppendSampleItem(first, 9);
  std::string firstBytes = first.Bytes();
  const size_t countAt = firstBytes.size() - (2 + 4 + 8 + 4 + 28 * 3 + 3);
  firstBytes[countAt] = 2;
  CRefBytes gone;
  gone.Int(3).Str("gone").Int(1);
  gone.Int(2).Int(0).Int(1).Int(2).Int(3).Int(4).Int(5);
  gone.Int(4).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Raw("wxyz");
  gone.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
  firstBytes.insert(countAt + 2, gone.Bytes());
  file.Raw(firstBytes);
  AppendDefaultItem(file);
  AppendSampleItem(file, 9);

  CQuorvelinDoc doc(&plugins);
  std::string message;
  ASSERT_TRUE(doc.ReadFrom(file.Bytes(), message)) << message;
  ASSERT_EQ(doc.m_list.m_items.GetSize(), 3);
  const CPginList& pgin = doc.m_list.m_items[0].m_prm.m_pgin;
  ASSERT_EQ(pgin.GetSize(), 1);
  EXPECT_EQ(pgin[0].m_strName, "tolvane");
  EXPECT_EQ(test::CMallocBlocks::Payloads(pgin[0].m_block), (std::vector<std::string>{"abc", ""}));
  // The items after it are intact; the default item gains tolvane, unticked.
  CRefBytes expected;
  AppendDocumentHead(expected, 9, false);
  expected.Count(3);
  AppendSampleItem(expected, 9);
  AppendDefaultItemWithPlugin(expected, "tolvane");
  AppendSampleItem(expected, 9);
  EXPECT_EQ(doc.Serialize(), expected.Bytes());
}

TEST_F(DocumentTest, OpenSaveAndTheDocumentPath) {
  CTempDir dir;
  CQuorvelinDoc doc(&m_plugins);
  doc.OnNewDocument();
  doc.m_list.m_items.Add(SampleItem(m_plugins));
  ReconcilePlugins(doc.m_list.m_items[0].m_prm.m_pgin, &m_plugins);
  doc.m_bModified = true;
  std::string error;
  ASSERT_TRUE(doc.OnSaveDocument(dir / "list.qvn", error)) << error;
  EXPECT_EQ(doc.m_path.m_strFull, dir / "list.qvn");
  EXPECT_EQ(doc.m_path.m_strName, "list");
  EXPECT_FALSE(doc.m_bModified);
  EXPECT_EQ(ReadFileBytes(dir / "list.qvn"), doc.Serialize());
  // Saved again under the path it holds (the Save command), twice: the path stays.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(doc.OnSaveDocument(doc.m_path.m_strFull, error)) << error;
    EXPECT_EQ(doc.m_path.m_strFull, dir / "list.qvn");
  }

  CQuorvelinDoc other(&m_plugins);
  other.OnNewDocument();
  std::string message;
  EXPECT_EQ(other.OnOpenDocument(dir / "list.qvn", message), EDocOpenResult::kOpened);
  EXPECT_EQ(message, "");
  EXPECT_EQ(other.m_path.m_strFull, dir / "list.qvn");
  EXPECT_EQ(other.Serialize(), doc.Serialize());

  // A folder that does not exist: the save fails and the path stays.
  EXPECT_FALSE(doc.OnSaveDocument(dir / "missing/list.qvn", error));
  EXPECT_NE(error, "");
  EXPECT_EQ(doc.m_path.m_strFull, dir / "list.qvn");
}

TEST_F(DocumentTest, FileThatCannotBeOpenedLeavesTheDocumentAsItWas) {
  CTempDir dir;
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  doc.m_list.m_items.Add(CCopyDirInfo());
  doc.m_path.Split(dir / "current.qvn");
  doc.m_bModified = true;
  for (const std::string& path : {dir / "missing.qvn", dir.Path()}) {
    SCOPED_TRACE(path);
    std::string message;
    EXPECT_EQ(doc.OnOpenDocument(path, message), EDocOpenResult::kNotOpened);
    EXPECT_NE(message.find(path), std::string::npos);
    EXPECT_EQ(doc.m_list.m_items.GetSize(), 1);
    EXPECT_EQ(doc.m_path.m_strFull, dir / "current.qvn");
    EXPECT_TRUE(doc.m_bModified);
  }
}

// A FIFO would wait for a writer forever and a device may never end: neither is read,
// nor a folder. A link to a document is read as the document.
TEST_F(DocumentTest, OnlyRegularFilesAreReadAsDocuments) {
  CTempDir dir;
  const std::string fifo = dir / "fifo.qvn";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {{fifo, EOPNOTSUPP}, {"/dev/zero", EOPNOTSUPP}, {dir.Path(), EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CQuorvelinDoc doc;
    doc.m_list.m_items.Add(CCopyDirInfo());
    std::string message;
    EXPECT_EQ(doc.OnOpenDocument(c.path, message), EDocOpenResult::kNotOpened);
    EXPECT_EQ(message, c.path + "\n" + SystemErrorText(c.error));
    EXPECT_EQ(doc.m_list.m_items.GetSize(), 1);
  }
  CQuorvelinDoc saved;
  saved.m_list.m_items.Add(CCopyDirInfo());
  std::string error;
  ASSERT_TRUE(saved.OnSaveDocument(dir / "list.qvn", error)) << error;
  ASSERT_EQ(::symlink("list.qvn", (dir / "link.qvn").c_str()), 0);
  CQuorvelinDoc linked;
  std::string message;
  EXPECT_EQ(linked.OnOpenDocument(dir / "link.qvn", message), EDocOpenResult::kOpened) << message;
  EXPECT_EQ(linked.m_list.m_items.GetSize(), 1);
}

TEST_F(DocumentTest, EmptyFileOpensAsAnEmptyDocumentWithoutAMessage) {
  CTempDir dir;
  WriteFileBytes(dir / "empty.qvn", "");
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  doc.m_list.m_items.Add(CCopyDirInfo());
  std::string message = "untouched";
  EXPECT_EQ(doc.OnOpenDocument(dir / "empty.qvn", message), EDocOpenResult::kOpened);
  EXPECT_EQ(message, "");
  EXPECT_EQ(doc.m_list.m_items.GetSize(), 0);
  EXPECT_EQ(doc.m_path.m_strFull, dir / "empty.qvn");
  EXPECT_FALSE(doc.m_dtLastRun.IsValid());
}

}  // namespace
}  // namespace ostrivane
