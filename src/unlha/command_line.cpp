#include "unlha/command_line.h"

#include <cctype>

#include "core/text.h"
#include "unlha/wildcard.h"

namespace ostrivane::unlha {
namespace {

struct CWord {
  std::string text;
  bool quoted = false;
  size_t begin = 0;  // where the word stands in the line
  size_t end = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SplitWords(std::string_view line, std::vector<CWord>& words, CArchiverError& error) {
  size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) return true;
    CWord word;
    word.begin = at;
    while (at < line.size() && !IsBlank(line[at])) {
      if (line[at] != '"') {
        word.text += line[at++];
        continue;
      }
      word.quoted = true;
      const size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return error.Set(UNLHA_ERROR_COMMAND, "a quote is not closed");
      word.text.append(line.substr(at + 1, close - at - 1));
      at = close + 1;
    }
    word.end = at;
    words.push_back(word);
  }
}

bool ParseKind(const std::string& word, CCommand& command, CArchiverError& error) {
  std::string name = word;
  MakeUpper(name);
  if (name == "A" || name == "U") {
    command.m_kind = ECommand::kAdd;
  } else if (name == "E" || name == "X") {
    command.m_kind = ECommand::kExtract;
    command.m_bExtractCommand = name == "X";
  } else if (name == "L" || name == "V") {
    command.m_kind = ECommand::kList;
  } else if (name == "T") {
    command.m_kind = ECommand::kTest;
  } else {
    return error.Set(UNLHA_ERROR_COMMAND, "unknown command: " + word);
  }
  return true;
}

// Letters, each optionally followed by digits that give its value ("-x0" turns -x off).
bool ParseSwitches(const std::string& word, CCommand& command, CArchiverError& error) {
  for (size_t i = 1; i < word.size();) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i++])));
    size_t digits = i;
    while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
    const bool on = digits == i || word.substr(i, digits - i) != "0";
    i = digits;
    switch (letter) {
      case 'r': command.m_bRecurse = on; break;
      case 'x': command.m_bKeepPaths = on; break;
      case 'a':  // hidden files are always packed
      case 'd':  // folders are always stored
      case 'm':  // no question is ever asked
      case 'n':  // no progress is ever shown
        break;
      default: return error.Set(UNLHA_ERROR_COMMAND, "unknown switch: " + word);
    }
  }
  return true;
}

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// Takes one name from words[next...]: a quoted word as it is, else the unquoted words up
// to the first one that ends with the suffix, as they stand in the line. Without such a
// word (or when another rule stops the run first), just the first word.
std::string TakeName(std::string_view line, const std::vector<CWord>& words, size_t& next, std::string_view suffix,
                     bool stopAtSlash) {
  const CWord& first = words[next];
  if (!first.quoted) {
    for (size_t k = next; k < words.size() && !words[k].quoted; ++k) {
      if (HasWildcard(words[k].text)) break;
      if (EndsWithNoCase(words[k].text, suffix)) {
        const std::string name(line.substr(first.begin, words[k].end - first.begin));
        next = k + 1;
        return name;
      }
      if (stopAtSlash && words[k].text.back() == '/') break;
    }
  }
  ++next;
  return first.text;
}

}  // namespace

bool ParseCommandLine(std::string_view line, CCommand& command, CArchiverError& error) {
  command = CCommand();
  std::vector<CWord> all;
  if (!SplitWords(line, all, error)) return false;
  if (all.empty()) return error.Set(UNLHA_ERROR_COMMAND, "an empty command line");
  if (!ParseKind(all[0].text, command, error)) return false;
  std::vector<CWord> names;
  for (size_t i = 1; i < all.size(); ++i) {
    if (!all[i].quoted && all[i].text.size() > 1 && all[i].text[0] == '-') {
      if (!ParseSwitches(all[i].text, command, error)) return false;
    } else {
      names.push_back(all[i]);
    }
  }
  if (names.empty() || names[0].text.empty()) return error.Set(UNLHA_ERROR_COMMAND, "no archive is named");
  size_t next = 0;
  command.m_strArchive = TakeName(line, names, next, ".lzh", true);
  if (next < names.size()) {
    size_t probe = next;
    const std::string folder = TakeName(line, names, probe, "/", false);
    if (!folder.empty() && folder.back() == '/') {
      command.m_strFolder = folder;
      next = probe;
    }
  }
  for (; next < names.size(); ++next) command.m_arrPatterns.push_back(names[next].text);
  return true;
}

}  // namespace ostrivane::unlha
