#include "verify/run_log.h"

#include "util/find.h"
#include "util/log_lines.h"
#include "util/runstate.h"

namespace veltrix {

namespace {

// Longer than any line a run writes: a path of 32,767 UTF-16 units takes at most three times as
// many bytes, and a line holds two.
constexpr size_t kLongestLine = 256 * 1024;

}  // namespace

TRunLogFacts ReadRunLog() {
  TRunLogFacts facts;
  facts.Media.resize(kMaxMedia + 1);
  if (!FileExists(RunState.LogFile.Name())) return facts;
  TTextFile log(RunState.LogFile.Name(), kRunFileBufferSize, TTextForm::kBytes);
  if (!log.TryOpenRead()) return facts;
  std::string line;
  for (bool first = true; !log.Eof(); first = false) {
    if (!log.ReadLn(line, kLongestLine)) return TRunLogFacts{};  // no log a run wrote
    if (first) ReadSourceOfLog(line, facts.Source);
    if (line.starts_with(kCannotCopyLineStart)) ++facts.CannotCopy;
    int32_t medium = 0;
    TRunLogFacts::TTotals totals;
    if (ReadTotalsLine(line, medium, totals.Files, totals.Blocks) && medium <= kMaxMedia) {
      totals.Known = true;
      facts.Media[static_cast<size_t>(medium)] = totals;
    }
  }
  log.Close();
  return facts;
}

}  // namespace veltrix
