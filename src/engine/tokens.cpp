#include "engine/tokens.h"

#include <optional>
#include <utility>

#include "core/date_time.h"
#include "core/str_format.h"
#include "core/text.h"
#include "platform/date_time_clock.h"
#include "platform/home_folder.h"
#include "platform/split_path.h"
#include "settings/app_settings.h"

namespace ostrivane {
namespace {

constexpr char kUserDefineSection[] = "UserDefine";
// Two different defaults tell a key that is missing from one whose value happens to be
// one of them.
constexpr char kNoValue1[] = "none1";
constexpr char kNoValue2[] = "none2";

// What the settings document's tokens give while the document has never been saved.
constexpr char kUnsavedDrive[] = "未保存[ﾄﾞﾗｲﾌﾞ]";
constexpr char kUnsavedLast[] = "未保存[最後のﾌｫﾙﾀﾞ]";
constexpr char kUnsavedFolder[] = "未保存[ﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)]";
constexpr char kUnsavedParent[] = "X:未保存[ﾊﾟｽ]";

constexpr CTokenPick kDocPicks[] = {
    {"\"<?\":設定ﾌｧｲﾙのあるﾄﾞﾗｲﾌﾞ", "<?"},
    {"\"<>\":設定ﾌｧｲﾙのある最後のﾌｫﾙﾀﾞ", "<>"},
    {"\"<\\\":設定ﾌｧｲﾙのあるﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)", "<\\"},
    {"\"<=\":設定ﾌｧｲﾙのあるﾊﾟｽ", "<="},
};
constexpr CTokenPick kSourcePicks[] = {
    {"\"<#\":ｺﾋﾟｰ元ﾄﾞﾗｲﾌﾞ", "<#"},
    {"\"<]\":ｺﾋﾟｰ元最後のﾌｫﾙﾀﾞ", "<]"},
    {"\"<$\":ｺﾋﾟｰ元ﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)", "<$"},
    {"\"<-\":ｺﾋﾟｰ元ﾊﾟｽ", "<-"},
};
constexpr CTokenPick kDestPicks[] = {
    {"\"<%\":ｺﾋﾟｰ先ﾄﾞﾗｲﾌﾞ", "<%"},
    {"\"</\":ｺﾋﾟｰ先最後のﾌｫﾙﾀﾞ", "</"},
    {"\"<&\":ｺﾋﾟｰ先ﾊﾟｽ(ﾄﾞﾗｲﾌﾞ無)", "<&"},
    {"\"<+\":ｺﾋﾟｰ先ﾊﾟｽ", "<+"},
};
constexpr CTokenPick kDatePicks[] = {
    {"\"<Y\":西暦４桁文字", "<Y"}, {"\"<M\":月２桁文字", "<M"}, {"\"<D\":日２桁文字", "<D"},
    {"\"<h\":時２桁文字", "<h"},   {"\"<m\":分２桁文字", "<m"}, {"\"<s\":秒２桁文字", "<s"},
};
// Choosing the key token inserts a placeholder key for the user to overwrite.
constexpr CTokenPick kKeyPicks[] = {
    {"\"<{ｷｰ}\":iniﾌｧｲﾙの[UserDefine]ｾｸｼｮﾝ内文字と置換", "<{ｷｰを指定します}"},
};

template <size_t N>
void AppendPicks(std::vector<CTokenPick>& picks, const CTokenPick (&group)[N]) {
  picks.insert(picks.end(), group, group + N);
}

// The parts of one folder the folder tokens take.
struct CFolderParts {
  std::string m_strDriveLetter;
  std::string m_strFolder;
  std::string m_strParent;
  std::string m_strLast;
};

CFolderParts SplitContext(std::string_view context) {
  CFolderParts parts;
  CSplitPath split;
  // Split as a folder: with a dummy name after it, the whole context is the folder part
  // (an empty context so stands for the root).
  split.Split(std::string(context) + "/dmy");
  parts.m_strDriveLetter = split.m_strDriveLetter;
  parts.m_strFolder = split.m_strFolder;
  parts.m_strParent = split.m_strParent;
  split.Split(context);
  parts.m_strLast = split.m_strLast;
  return parts;
}

CFolderParts SplitDocument(std::string_view docPath) {
  CFolderParts parts;
  CSplitPath split;
  if (split.Split(docPath).empty()) {
    parts.m_strDriveLetter = kUnsavedDrive;
    parts.m_strFolder = kUnsavedFolder;
    parts.m_strParent = kUnsavedParent;
    parts.m_strLast = kUnsavedLast;
    return parts;
  }
  parts.m_strDriveLetter = split.m_strDriveLetter;
  parts.m_strFolder = split.m_strFolder;
  parts.m_strParent = split.m_strParent;
  CSplitPath parent;
  parent.Split(split.m_strParent);
  parts.m_strLast = parent.m_strLast;
  return parts;
}

// The values of the one-letter tokens of one expansion. Each source is taken apart the
// first time one of its tokens is met, the clock read at most once.
class CTokenValues {
 public:
  CTokenValues(const std::string& src, const std::string& dst, const std::string& docPath,
               IClock& clock)
      : m_src(src), m_dst(dst), m_docPath(docPath), m_clock(clock) {}

  // False when letter does not make a token after "<".
  bool Value(char letter, std::string& value) {
    switch (letter) {
      case '?': case '>': case '\\': case '=':
        return FolderValue(Parts(m_docParts, m_docPath, SplitDocument), letter, "?>\\=", value);
      case '#': case ']': case '$': case '-':
        return FolderValue(Parts(m_srcParts, m_src, SplitContext), letter, "#]$-", value);
      case '%': case '/': case '&': case '+':
        return FolderValue(Parts(m_dstParts, m_dst, SplitContext), letter, "%/&+", value);
      case 'Y': value = StrPrintf("%04d", Now().year); return true;
      case 'M': value = StrPrintf("%02d", Now().month); return true;
      case 'D': value = StrPrintf("%02d", Now().day); return true;
      case 'h': value = StrPrintf("%02d", Now().hour); return true;
      case 'm': value = StrPrintf("%02d", Now().minute); return true;
      case 's': value = StrPrintf("%02d", Now().second); return true;
      default: return false;
    }
  }

 private:
  using FSplit = CFolderParts (*)(std::string_view);
  static const CFolderParts& Parts(std::optional<CFolderParts>& cache, const std::string& path,
                                   FSplit split) {
    if (!cache) cache = split(path);
    return *cache;
  }
  // letters lists the group's tokens in the order drive, last folder, folder, parent.
  static bool FolderValue(const CFolderParts& parts, char letter, std::string_view letters,
                          std::string& value) {
    const std::string* fields[] = {&parts.m_strDriveLetter, &parts.m_strLast,
                                   &parts.m_strFolder, &parts.m_strParent};
    value = *fields[letters.find(letter)];
    return true;
  }
  const CDateParts& Now() {
    if (!m_now) {
      m_now.emplace();
      DateTimeNow(m_clock).GetParts(*m_now);
    }
    return *m_now;
  }

  const std::string& m_src;
  const std::string& m_dst;
  const std::string& m_docPath;
  IClock& m_clock;
  std::optional<CFolderParts> m_srcParts, m_dstParts, m_docParts;
  std::optional<CDateParts> m_now;
};

}  // namespace

const std::vector<CTokenPick>& SourceFolderPicks() {
  static const std::vector<CTokenPick> picks = [] {
    std::vector<CTokenPick> all;
    AppendPicks(all, kDocPicks);
    AppendPicks(all, kDatePicks);
    AppendPicks(all, kKeyPicks);
    return all;
  }();
  return picks;
}

const std::vector<CTokenPick>& DestFolderPicks() {
  static const std::vector<CTokenPick> picks = [] {
    std::vector<CTokenPick> all;
    AppendPicks(all, kDocPicks);
    AppendPicks(all, kSourcePicks);
    AppendPicks(all, kDatePicks);
    AppendPicks(all, kKeyPicks);
    return all;
  }();
  return picks;
}

const std::vector<CTokenPick>& FullPicks() {
  static const std::vector<CTokenPick> picks = [] {
    std::vector<CTokenPick> all;
    AppendPicks(all, kDocPicks);
    AppendPicks(all, kSourcePicks);
    AppendPicks(all, kDestPicks);
    AppendPicks(all, kDatePicks);
    AppendPicks(all, kKeyPicks);
    return all;
  }();
  return picks;
}

CTokenExpander::CTokenExpander(const CAppSettings& settings, IClock& clock, std::string docPath)
    : m_settings(settings), m_clock(clock), m_strDocPath(std::move(docPath)) {}

const std::string& CTokenExpander::ExpandTokens(std::string& text, const CTokenContext& context) {
  // The folders may name parts of each other, one level deep: the source is expanded
  // first, the destination against it, then the source again against both.
  const std::string rawSrc(context.src);
  const std::string rawDst(context.dst);
  const bool full = context.fullPath;
  std::string srcDone = rawSrc;
  std::string dstDone = rawDst;
  if (context.expandSrc) ExpandOnce(srcDone, rawSrc, rawDst, full);
  if (context.expandDst) ExpandOnce(dstDone, srcDone, rawDst, full);
  if (context.expandSrc) {
    std::string again = srcDone;
    ExpandOnce(again, srcDone, dstDone, full);
    srcDone = std::move(again);
  }
  ExpandOnce(text, srcDone, dstDone, full);
  return text;
}

void CTokenExpander::ExpandOnce(std::string& text, const std::string& src,
                                const std::string& dst, bool full) {
  CTokenValues values(src, dst, m_strDocPath, m_clock);
  std::string value;
  // "<", "{" and "}" are ASCII, which is never part of a multibyte character, so a plain
  // byte search finds exactly the characters.
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos && pos + 1 < text.size()) {
    size_t length = 2;
    if (text[pos + 1] == '{') {
      const int keyLength = LookupUserDefine(std::string_view(text).substr(pos + 2), value);
      // Without a closing "}" only the "<{" goes.
      if (keyLength >= 0) length += static_cast<size_t>(keyLength) + 1;
    } else if (!values.Value(text[pos + 1], value)) {
      ++pos;
      continue;
    }
    text.replace(pos, length, value);
    // What was inserted is never a token itself.
    pos += value.size();
  }
  if (full) {
    // The home folder's stand-ins ("C:", "~/") are folders of their own, never names in
    // the current folder.
    std::string fullPath = FullPathName(ExpandHomeFolder(text));
    if (!fullPath.empty()) text = std::move(fullPath);
  }
}

int CTokenExpander::LookupUserDefine(std::string_view afterOpen, std::string& result) {
  result.clear();
  const size_t close = afterOpen.find('}');
  if (close == std::string_view::npos) return -1;
  const int length = static_cast<int>(close);
  const std::string key = Trim(afterOpen.substr(0, close));
  if (key.empty()) return length;
  std::string value = m_settings.ReadString(kUserDefineSection, key, kNoValue1);
  if (EqualsNoCase(value, kNoValue1)) {
    value = m_settings.ReadString(kUserDefineSection, key, kNoValue2);
    if (EqualsNoCase(value, kNoValue2)) {
      m_strMissingKey = key;
      return length;
    }
  }
  result = std::move(value);
  return length;
}

}  // namespace ostrivane
