#include "verify/run_log.h"

#include "records/log_lines.h"
#include "records/run_files.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/textfile.h"
#include "verify/refusal.h"

namespace veltrix {

namespace {

// Longer than any line a run writes: a path of 32,767 UTF-16 units takes at most three times as
// many bytes, and a line holds two.
constexpr size_t kLongestLine = 256 * 1024;

}  // namespace

bool ReadRunLogLines(TTextFile& log, TRunLogFacts& facts, std::string& why) {
  facts = TRunLogFacts();
  facts.Media.resize(kMaxMedia + 1);
  // The totals are the log's closing lines, which the summary writes last: a line of them
  // anywhere else is a name's text, where a name on Linux holds a line feed, and stands for
  // nothing. So each line that is none ends what was read of them, and a number no run writes
  // is refused only where it stands among the closing lines.
  bool inTotals = false;
  bool anyTotals = false;  // a medium's totals were read since the last line that was none
  std::string outOfRange;
  std::string line;
  for (size_t number = 1; !log.Eof(); ++number) {
    if ((number & 0xFFF) == 0) CheckInterrupt();
    if (!log.ReadLn(line, kLongestLine)) {
      why = "line " + std::to_string(number) + " is longer than any it writes";
      return false;
    }
    if (number == 1 && !ReadSourceOfLog(line, facts.Source)) {
      why = "line 1 is not the scan's first";
      return false;
    }
    if (line.starts_with(kCannotCopyLineStart)) ++facts.CannotCopy;
    int32_t medium = 0;
    TRunLogFacts::TTotals totals;
    const TTotalsLine kind = ReadTotalsLine(line, medium, totals.Files, totals.Blocks);
    if (kind == TTotalsLine::kOther || medium == 1 || !inTotals) {
      // Not the closing lines, or their start (the run's line, of the first medium). The totals
      // are forgotten only where some were read: most lines of a log follow lines that are none.
      if (anyTotals) {
        for (TRunLogFacts::TTotals& known : facts.Media) known = TRunLogFacts::TTotals();
        anyTotals = false;
      }
      outOfRange.clear();
      inTotals = kind != TTotalsLine::kOther;
    }
    if (kind == TTotalsLine::kOutOfRange) {
      if (outOfRange.empty()) {
        outOfRange = "line " + std::to_string(number) +
                     " gives a medium's totals with a number no run writes";
      }
    } else if (kind == TTotalsLine::kRead && medium > kMaxMedia) {
      if (outOfRange.empty()) {
        outOfRange = "line " + std::to_string(number) + " gives the totals of medium " +
                     std::to_string(medium) + ", and a run makes at most " +
                     std::to_string(kMaxMedia);
      }
    } else if (kind == TTotalsLine::kRead) {
      totals.Known = true;
      facts.Media[static_cast<size_t>(medium)] = totals;
      anyTotals = true;
    }
  }
  if (!outOfRange.empty()) {
    why = outOfRange;
    return false;
  }
  return true;
}

TRunLogFacts ReadRunLog(FileSystem& files, const std::string& name) {
  TRunLogFacts facts;
  facts.Media.resize(kMaxMedia + 1);
  if (!FileExists(files, name)) return facts;
  TTextFile log(name, kRunFileBufferSize, TTextForm::kBytes);
  if (!log.TryOpenRead(files)) return facts;
  std::string why;
  if (!ReadRunLogLines(log, facts, why)) {
    RefuseVerification(name + " is not a log VeltrixDate wrote: " + why + ".");
  }
  log.Close();
  facts.Read = true;
  return facts;
}

}  // namespace veltrix
