/*
 * Turns the result, the record and the last position of a finished run into what is told at its
 * end, in words through TellRunEnd or as one JSON object through WriteRunJson. Both take the
 * reason, the place and the totals of a stop from the same helpers, so the two forms agree.
 * Nothing is kept between calls. CRunEnd holds its main inputs by reference, so they must outlive
 * the call.
 */
#include "cli/run_report.h"

#include <signal.h>

#include <ostream>

#include "cli/json_text.h"
#include "core/lexical_path.h"
#include "core/str_format.h"

namespace ostrivane::cli {
namespace {

// The labels of the totals, in the order they are shown.
constexpr const char kLabelCreatedFolders[] = "作成したフォルダ数：";
constexpr const char kLabelCopiedFiles[] = "コピーしたファイル数：";
// The label presents this number as a part of the copied files, so it has to follow that line
// directly.
constexpr const char kLabelOverwritten[] = "うち上書きしたファイル数：";
constexpr const char kLabelDeletedFolders[] = "削除したフォルダ数：";
constexpr const char kLabelDeletedFiles[] = "削除したファイル数：";
constexpr const char kLabelFailed[] = "失敗したファイル・フォルダ数：";
constexpr const char kLabelSkipped[] = "スキップした特殊ファイル数：";

// The same words as the stop answer in the terminal host's error question; the two constants must
// change together.
constexpr const char kStopAnswerText[] = "処理を中断する";

// Names the two signals told apart here; another number gets a phrase that still reads well in
// "... was received", and the JSON carries that phrase too.
const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

// The reason of a stop as the JSON names it.
const char* StopReasonName(const CRunEnd& end) {
  // There is no default label, so a compiler can warn when a new reason is missing here; the
  // return after the switch takes whatever is left.
  switch (end.result.m_stop.m_reason) {
    case EStopReason::kErrorPolicy:
      return "error_policy";
    case EStopReason::kErrorAnswer:
      return "error_answer";
    case EStopReason::kUserStop:
      // One reason covers both ways a user ends a run; only the signal number tells them apart.
      return end.signal != 0 ? "signal" : "stop_request";
    case EStopReason::kItemFailed:
      return "item_failed";
    case EStopReason::kNone:
      break;
  }
  return "none";
}

// Why the run stopped, in words.
std::string StopReasonText(const CRunEnd& end) {
  switch (end.result.m_stop.m_reason) {
    case EStopReason::kErrorPolicy:
      return "a failure, and the item's error policy is to stop at the first one";
    case EStopReason::kErrorAnswer:
      return std::string("a failure, and the error question was answered ") + kStopAnswerText;
    case EStopReason::kUserStop:
      // SIGINT is told apart first because its text names the key; 0 means that a stop was asked
      // for without a signal.
      if (end.signal == SIGINT) return "interrupted (SIGINT, Ctrl-C)";
      return end.signal != 0 ? StrPrintf("%s was received", SignalName(end.signal)) : "a stop was asked for";
    case EStopReason::kItemFailed:
      // The text points to a message only when one was recorded, as otherwise there would be
      // nothing above to look at.
      return end.record.messages.empty() ? "the item could not go on"
                                         : "the item could not go on (the message above says why)";
    case EStopReason::kNone:
      break;
  }
  return "the run ended early";
}

// The file or folder the run worked on when it stopped: the failure's line, or the
// place it last reported.
std::string StopPlace(const CRunEnd& end) {
  const CRunStop& stop = end.result.m_stop;
  // A failure's own line is more exact than the last report, so it wins over the position.
  if (!stop.m_strFailure.empty()) return stop.m_strFailure;
  const CRunPosition& p = end.position;
  // The root folder without a file says nothing beyond the item itself, so no place is told.
  if (p.file.empty() && (p.folder.empty() || p.folder == "./")) return std::string();
  // "./" stands for the root and is emptied to keep it out of the joined path: source "/data",
  // folder "./" and file "a.txt" join without a middle part.
  const std::string folder = p.folder == "./" ? std::string() : p.folder;
  // Without a source text the path can only be given relative to the side the run reads from.
  if (p.source.empty()) return JoinPath(folder, p.file);
  return p.file.empty() ? JoinPath(p.source, folder) : JoinPath(p.source, folder, p.file);
}

// The result points into m_items and is valid only as long as the run result is. An index outside
// the list, such as -1, gives null, and the caller then leaves out the folders.
const CItemResult* StoppedItem(const CRunResult& result) {
  const int index = result.m_stop.m_nItem;
  return index >= 0 && index < static_cast<int>(result.m_items.size()) ? &result.m_items[index] : nullptr;
}

// text with its further lines indented by indent.
std::string Indented(const std::string& text, const std::string& indent) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

void TellStop(const CRunEnd& end, std::ostream& err) {
  const CRunResult& result = end.result;
  // m_nItem counts from 0 and people count from 1: index 2 of 5 items is "item 3 of 5".
  std::string item = StrPrintf("item %d of %zu", result.m_stop.m_nItem + 1, result.m_items.size());
  if (const CItemResult* stopped = StoppedItem(result)) {
    // A reversed run reads from the destination, so the sides are swapped to make the arrow follow
    // the copying. JsonItem does not swap: its source and destination stay as the item has them.
    const std::string& from = end.reverse ? stopped->m_strDst : stopped->m_strSrc;
    const std::string& to = end.reverse ? stopped->m_strSrc : stopped->m_strDst;
    item += " (" + from + " → " + to + ")";
  }
  err << "ostrivane-cli: the run stopped on " << item << ": " << StopReasonText(end) << "\n";
  const std::string place = StopPlace(end);
  if (!place.empty()) err << "  at: " << Indented(place, "      ") << "\n";
  err << "  done until then:\n";
  WriteTotals(err, DoneTotals(result), "    ");
}

void TellDeclined(const CRunRecord& record, std::ostream& err) {
  // Both kinds are added up for the sentence and then listed apart: 3 and 1 give "4 files or
  // folders were ... (3 not overwritten, 1 not deleted)".
  const int32_t declined = record.overwritesDeclined + record.deletesDeclined;
  if (declined == 0) return;
  err << "ostrivane-cli: " << declined << (declined == 1 ? " file or folder was" : " files or folders were")
      << " left as they were (" << record.overwritesDeclined << " not overwritten, " << record.deletesDeclined
      << " not deleted): without a terminal the confirmations were answered no; --yes would have changed them\n";
}

void TellFailures(const CRunEnd& end, std::ostream& err) {
  const CRunRecord& record = end.record;
  // Completes the list printed during the run: with 27 failures 20 were shown, so this says 7
  // more. It comes before the outcome test because a stopped run needs it too.
  if (record.failures.size() > kFailuresShown) err << "… and " << record.failures.size() - kFailuresShown << " more\n";
  if (end.result.m_outcome != EStartOutcome::kCompletedWithFailures) return;
  err << "ostrivane-cli: the run went to its end, but ";
  // Failed entries, or failures of whole steps (deletions withheld, a log not opened).
  const int32_t failed = end.result.m_totals.m_nFailed;
  if (failed > 0) {
    err << failed << (failed == 1 ? " file or folder failed and was" : " files or folders failed and were");
  } else {
    // A run can end with failures although no entry counted as failed; the recorded lines are
    // counted then, so that the sentence does not say 0.
    const size_t failures = record.failures.size();
    err << failures << (failures == 1 ? " failure was" : " failures were");
  }
  err << " passed over\n";
}

// --- JSON -----------------------------------------------------------------------------

const char* OutcomeName(EStartOutcome outcome) {
  // A refused run leaves the switch by its break, so the last return gives its name and also
  // serves an unexpected value.
  switch (outcome) {
    case EStartOutcome::kCompleted:
      return "completed";
    case EStartOutcome::kCompletedWithFailures:
      return "completed_with_failures";
    case EStartOutcome::kStopped:
      return "stopped";
    case EStartOutcome::kRefused:
      break;
  }
  return "refused";
}

const char* ItemOutcomeName(EItemOutcome outcome) {
  switch (outcome) {
    case EItemOutcome::kCompleted:
      return "completed";
    case EItemOutcome::kStopped:
      return "stopped";
    case EItemOutcome::kNotRun:
      break;
  }
  return "not_run";
}

void JsonTotals(CJsonWriter& json, const CCopyCount& count) {
  json.BeginObject()
      .Key("created_folders").Number(count.m_nCreatedFolders)
      .Key("copied_files").Number(count.m_nCopiedFiles)
      .Key("overwritten_files").Number(count.m_nOverwrittenFiles)
      .Key("deleted_folders").Number(count.m_nDeletedFolders)
      .Key("deleted_files").Number(count.m_nDeletedFiles)
      .Key("failed").Number(count.m_nFailed)
      .Key("skipped").Number(count.m_nSkipped)
      .EndObject();
}

// Writes the number beside the lines themselves. An empty list still gives a count of 0 and an
// empty array, so readers find the same shape every time.
void JsonLines(CJsonWriter& json, const std::vector<std::string>& lines) {
  json.BeginObject().Key("count").Number(static_cast<int64_t>(lines.size())).Key("lines").BeginArray();
  for (const std::string& line : lines) json.String(line);
  json.EndArray().EndObject();
}

// The caller has just written the key, so each path through here must write exactly one value,
// null or a whole object.
void JsonStop(CJsonWriter& json, const CRunEnd& end) {
  if (end.result.m_stop.m_reason == EStopReason::kNone) {
    json.Null();
    return;
  }
  json.BeginObject().Key("reason").String(StopReasonName(end));
  // The signal key exists only for a stop by signal, unlike "at", which is null when there is no
  // place.
  if (end.result.m_stop.m_reason == EStopReason::kUserStop && end.signal != 0) {
    json.Key("signal").String(SignalName(end.signal));
  }
  // Counted from 1, so it matches the "number" of the same entry under "items".
  json.Key("item").Number(end.result.m_stop.m_nItem + 1).Key("text").String(StopReasonText(end));
  const std::string place = StopPlace(end);
  json.Key("at");
  if (place.empty()) {
    json.Null();
  } else {
    json.String(place);
  }
  json.EndObject();
}

void JsonItem(CJsonWriter& json, const CItemResult& item, int number) {
  json.BeginObject()
      .Key("number").Number(number)
      .Key("source").String(item.m_strSrc)
      .Key("destination").String(item.m_strDst)
      .Key("outcome").String(ItemOutcomeName(item.m_outcome))
      .Key("totals");
  // Null sets an item that never ran apart from one that ran and found nothing to do, whose totals
  // are all zeros.
  if (item.m_outcome == EItemOutcome::kNotRun) {
    json.Null();
  } else {
    JsonTotals(json, item.m_count);
  }
  json.Key("log");
  if (item.m_strLogPath.empty()) {
    json.Null();
  } else {
    json.String(item.m_strLogPath);
  }
  json.EndObject();
}

}  // namespace

void WriteTotals(std::ostream& out, const CCopyCount& totals, const char* indent) {
  out << indent << kLabelCreatedFolders << totals.m_nCreatedFolders << "\n"
      << indent << kLabelCopiedFiles << totals.m_nCopiedFiles << "\n"
      << indent << kLabelOverwritten << totals.m_nOverwrittenFiles << "\n"
      << indent << kLabelDeletedFolders << totals.m_nDeletedFolders << "\n"
      << indent << kLabelDeletedFiles << totals.m_nDeletedFiles << "\n"
      << indent << kLabelFailed << totals.m_nFailed << "\n"
      << indent << kLabelSkipped << totals.m_nSkipped << "\n"
      << std::flush;
}

// Adds up m_count of each item whatever its outcome, so the part a stopped item managed is
// included.
CCopyCount DoneTotals(const CRunResult& result) {
  CCopyCount done;
  for (const CItemResult& item : result.m_items) done += item.m_count;
  return done;
}

void TellRunEnd(const CRunEnd& end, std::ostream& err) {
  // The failures come first because their "more" line continues those printed during the run; the
  // reason of a stop comes last, where it is easiest to see.
  TellFailures(end, err);
  if (end.pointOutDeclined) TellDeclined(end.record, err);
  if (end.result.m_outcome == EStartOutcome::kStopped) TellStop(end, err);
  err << std::flush;
}

void WriteRunJson(const CRunEnd& end, std::ostream& out) {
  const CRunResult& result = end.result;
  const CRunRecord& record = end.record;
  CJsonWriter json;
  json.BeginObject().Key("status").Number(end.status).Key("outcome").String(OutcomeName(result.m_outcome));
  json.Key("stop");
  JsonStop(json, end);
  json.Key("totals");
  // A refused run did no work, so it gets null instead of zeros.
  if (result.m_outcome == EStartOutcome::kRefused) {
    json.Null();
  } else {
    JsonTotals(json, DoneTotals(result));
  }
  json.Key("failures");
  JsonLines(json, record.failures);
  json.Key("skipped");
  JsonLines(json, record.skippedEntries);
  json.Key("left_as_they_were")
      .BeginObject()
      .Key("not_overwritten").Number(record.overwritesDeclined)
      .Key("not_deleted").Number(record.deletesDeclined)
      .EndObject();
  json.Key("items").BeginArray();
  for (size_t i = 0; i < result.m_items.size(); ++i) JsonItem(json, result.m_items[i], static_cast<int>(i) + 1);
  json.EndArray().Key("messages").BeginArray();
  for (const std::string& message : record.messages) json.String(message);
  json.EndArray().EndObject();
  // The object is built completely before anything is written, so an exception on the way leaves
  // no half object on the stream.
  out << json.Text() << "\n" << std::flush;
}

}  // namespace ostrivane::cli
