#include "engine/tokens.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/local_time.h"
#include "platform/process_paths.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CTempDir;
using test::WriteFileBytes;

std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
  return test::LocalUnixTime(year, month, day, hour, minute, second);
}

// Runs a test in a fresh current folder and goes back afterwards.
class CInTempFolder {
 public:
  CInTempFolder() : m_old(CurrentFolder()) { EXPECT_EQ(::chdir(m_dir.Path().c_str()), 0); }
  ~CInTempFolder() { EXPECT_EQ(::chdir(m_old.c_str()), 0); }
  std::string Here() const { return CurrentFolder(); }

 private:
  CTempDir m_dir;
  std::string m_old;
};

// A clock whose every reading is one second later than the one before.
class CSteppingClock final : public IClock {
 public:
  explicit CSteppingClock(std::time_t now) : m_now(now) {}
  uint64_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
  std::time_t Now() override { return m_now++; }

 private:
  std::time_t m_now;
};

constexpr char kDocPath[] = "/home/u/lists/backup.qvn";

// The settings file holds a [UserDefine] section; the clock stands at 2004-05-06
// 09:07:03 local time; the settings document is kDocPath.
class TokensTest : public ::testing::Test {
 protected:
  TokensTest() {
    WriteFileBytes(m_dir / "OSTRIVANE.INI",
                   "[Param]\r\n"
                   "FileBuffSize=1048576\r\n"
                   "[UserDefine]\r\n"
                   "PC=server1\r\n"
                   "Empty=\r\n"
                   "Token=x<Y\r\n"
                   "Quirk=NONE1\r\n"
                   "Other=none2\r\n"
                   "Place=倉庫\r\n"
                   "Bad=a?b\r\n");
    m_clock.SetNow(Local(2004, 5, 6, 9, 7, 3));
  }

  std::string Expand(std::string text, const CTokenContext& context) {
    return m_tokens.ExpandTokens(text, context);
  }

  CTempDir m_dir;
  CAppSettings m_settings{m_dir.Path()};
  CFakeClock m_clock;
  CTokenExpander m_tokens{m_settings, m_clock, kDocPath};
};

TEST_F(TokensTest, EveryTokenOfTheTable) {
  struct Case {
    const char* text;
    const char* src;
    const char* dst;
    bool full;
    const char* expected;
  } cases[] = {
      // The settings document /home/u/lists/backup.qvn; no drives here.
      {"<?|<>|<\\|<=", "", "", false, "|lists|home/u/lists|/home/u/lists"},
      {"<#|<]|<$|<-", "/work/project", "/bk", false, "|project|work/project|/work/project"},
      {"<%|</|<&|<+", "/work", "/bk/project", false, "|project|bk/project|/bk/project"},
      {"<Y-<M-<D <h:<m:<s", "", "", false, "2004-05-06 09:07:03"},
      // A trailing "/" of the source does not hide its last folder.
      {"/bk/<]", "/work/project/", "/bk/<]", true, "/bk/project"},
      {"<#/mirror/<$", "/data/docs", "", true, "/mirror/data/docs"},
      {"<$", "/data/docs", "", false, "data/docs"},
      {"/logs/<Y<M", "", "", true, "/logs/200405"},
      // Letters are case-sensitive; anything else after "<" is left alone.
      {"<y<x<<Y<", "", "", false, "<y<x<2004<"},
      {"a<", "", "", false, "a<"},
      {"<M<m", "", "", false, "0507"},
      // A source at the root.
      {"[<]][<$][<-]", "/", "", false, "[][][/]"},
      {"/データ/<]", "/作業/予定表", "", true, "/データ/予定表"},
      // Full paths fold "." and "..".
      {"/a/./b/../<]", "/work/project", "", true, "/a/project"},
      {"", "/work", "/bk", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Expand(c.text, {.src = c.src, .dst = c.dst, .fullPath = c.full}), c.expected)
        << c.text << " / " << c.src;
  }
  EXPECT_EQ(m_tokens.MissingKey(), "");
}

TEST_F(TokensTest, RelativeTextsAndContextsResolveAgainstTheCurrentFolder) {
  CInTempFolder inTemp;
  const std::string here = inTemp.Here();
  EXPECT_EQ(Expand("bk/<]", {.src = "/work/project", .fullPath = true}), here + "/bk/project");
  EXPECT_EQ(Expand("bk/<]", {.src = "/work/project"}), "bk/project");
  // Folder values are full-path based even without the full-path switch.
  EXPECT_EQ(Expand("<-", {.src = "rel/src"}), here + "/rel/src");
  EXPECT_EQ(Expand("<$", {.src = "rel/src"}), here.substr(1) + "/rel/src");
}

TEST_F(TokensTest, KeyTokensReadUserDefine) {
  struct Case {
    const char* text;
    const char* expected;
    const char* missing;
  } cases[] = {
      {"<{PC}", "server1", ""},
      {"//<{PC}/data", "//server1/data", ""},
      {"<{ PC }", "server1", ""},        // the key is trimmed, the token goes whole
      {"<{pc}", "server1", ""},          // keys ignore case, as the settings file does
      {"<{NoSuch}/x", "/x", "NoSuch"},   // removed and remembered
      {"<{ NoSuch }", "", "NoSuch"},     // remembered trimmed
      {"<{}", "", ""},                   // an empty key is removed without remembering
      {"a<{   }b", "ab", ""},
      {"abc<{def", "abcdef", ""},        // no "}": only "<{" goes
      {"<{PC}}", "server1}", ""},
      {"<{Token}", "x<Y", ""},           // a value is never expanded further
      {"<{Empty}!", "!", ""},            // present but empty is not missing
      {"<{Quirk}", "NONE1", ""},         // a value that equals a default is still a value
      {"<{Other}", "none2", ""},
      {"<{Place}", "倉庫", ""},
      {"<{A}<{B}", "", "B"},             // the last missing key is the one remembered
  };
  for (const auto& c : cases) {
    m_tokens.ClearMissingKey();
    EXPECT_EQ(Expand(c.text, {}), c.expected) << c.text;
    EXPECT_EQ(m_tokens.MissingKey(), c.missing) << c.text;
  }
}

TEST_F(TokensTest, MissingKeyStaysUntilCleared) {
  Expand("<{Gone}", {});
  Expand("<{PC}", {});
  EXPECT_EQ(m_tokens.MissingKey(), "Gone");
  m_tokens.ClearMissingKey();
  EXPECT_EQ(m_tokens.MissingKey(), "");
}

TEST_F(TokensTest, LookupUserDefineCountsTheBytesUpToTheBrace) {
  struct Case {
    const char* afterOpen;
    int length;
    const char* result;
  } cases[] = {
      {"PC}rest", 2, "server1"}, {" PC }", 4, "server1"}, {"}", 0, ""},
      {"  }", 2, ""},            {"PC", -1, ""},          {"", -1, ""},
      {"鍵}", 3, ""},
  };
  for (const auto& c : cases) {
    std::string result = "stale";
    EXPECT_EQ(m_tokens.LookupUserDefine(c.afterOpen, result), c.length) << c.afterOpen;
    EXPECT_EQ(result, c.result) << c.afterOpen;
  }
  EXPECT_EQ(m_tokens.MissingKey(), "鍵");
}

TEST_F(TokensTest, ContextsExpandEachOtherOneLevelDeep) {
  // A source that names its destination, with and without full paths.
  EXPECT_EQ(Expand("<-", {.src = "<+/src", .dst = "/x", .fullPath = true}), "/x/src");
  EXPECT_EQ(Expand("<-", {.src = "<+/src", .dst = "/x"}), "/x/src");
  // A destination that names its source sees the expanded source.
  EXPECT_EQ(Expand("<+", {.src = "/base/<Y", .dst = "<-/bk"}), "/base/2004/bk");
  EXPECT_EQ(Expand("</", {.src = "/data/src", .dst = "/bk/<]"}), "src");
  // Without the switches the contexts are taken as they are.
  CInTempFolder inTemp;
  EXPECT_EQ(Expand("<-", {.src = "<+/src", .dst = "/x", .expandSrc = false, .expandDst = false}),
            inTemp.Here() + "/<+/src");
  EXPECT_EQ(Expand("<+", {.src = "/data/src", .dst = "<-/bk", .expandDst = false}),
            inTemp.Here() + "/<-/bk");
}

TEST_F(TokensTest, UnsavedDocumentGivesPlaceholderTexts) {
  m_tokens.SetDocumentPath("");
  EXPECT_EQ(Expand("<?|<>|<\\|<=", {}),
            "未保存[ﾄﾞﾗｲﾌﾞ]|未保存[最後のﾌｫﾙﾀﾞ]|未保存[ﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)]|X:未保存[ﾊﾟｽ]");
  EXPECT_EQ(Expand("<?:/bk", {}), "未保存[ﾄﾞﾗｲﾌﾞ]:/bk");
  CInTempFolder inTemp;
  EXPECT_EQ(Expand("<?:/bk", {.fullPath = true}), inTemp.Here() + "/未保存[ﾄﾞﾗｲﾌﾞ]:/bk");
  // Saved, the drive token has nothing to give.
  m_tokens.SetDocumentPath("/lists/a.qvn");
  EXPECT_EQ(Expand("<?:/bk|<>|<=", {}), ":/bk|lists|/lists");
}

TEST(Tokens, ClockIsReadOncePerExpansion) {
  CTempDir dir;
  CAppSettings settings(dir.Path());
  CSteppingClock clock(Local(2004, 5, 6, 9, 7, 3));
  CTokenExpander tokens(settings, clock, kDocPath);
  std::string text = "<s<s<s";
  EXPECT_EQ(tokens.ExpandTokens(text, {}), "030303");
  text = "<s<s";
  EXPECT_EQ(tokens.ExpandTokens(text, {}), "0404");
}

TEST_F(TokensTest, PickersListTheirTokensInOrder) {
  auto tokensOf = [](const std::vector<CTokenPick>& picks) {
    std::string all;
    for (const CTokenPick& pick : picks) all += std::string(pick.m_szToken) + " ";
    return all;
  };
  EXPECT_EQ(tokensOf(SourceFolderPicks()),
            "<? <> <\\ <= <Y <M <D <h <m <s <{ｷｰを指定します} ");
  EXPECT_EQ(tokensOf(DestFolderPicks()),
            "<? <> <\\ <= <# <] <$ <- <Y <M <D <h <m <s <{ｷｰを指定します} ");
  EXPECT_EQ(tokensOf(FullPicks()),
            "<? <> <\\ <= <# <] <$ <- <% </ <& <+ <Y <M <D <h <m <s <{ｷｰを指定します} ");
  EXPECT_STREQ(FullPicks()[2].m_szText, "\"<\\\":設定ﾌｧｲﾙのあるﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)");
  EXPECT_STREQ(FullPicks()[9].m_szText, "\"</\":ｺﾋﾟｰ先最後のﾌｫﾙﾀﾞ");
  EXPECT_STREQ(FullPicks().back().m_szText,
               "\"<{ｷｰ}\":iniﾌｧｲﾙの[UserDefine]ｾｸｼｮﾝ内文字と置換");

  // Every picker text names its own token, and every token picked is one the expansion
  // knows: the drive tokens give nothing here, the others a value of their own.
  for (const CTokenPick& pick : FullPicks()) {
    const std::string token = pick.m_szToken;
    if (token.rfind("<{", 0) != 0) {
      EXPECT_EQ(std::string(pick.m_szText).substr(0, token.size() + 3), "\"" + token + "\":");
    }
    const std::string value = Expand(token, {.src = "/src/a", .dst = "/dst/b"});
    EXPECT_NE(value, token) << token;
    if (token == "<?" || token == "<#" || token == "<%" || token.rfind("<{", 0) == 0) {
      EXPECT_EQ(value, "") << token;
    }
  }
  EXPECT_EQ(m_tokens.MissingKey(), "ｷｰを指定します");
}

}  // namespace
}  // namespace ostrivane
