// The run's log as /V reads it back, on arbitrary bytes: read to its end or refused with a reason,
// and every medium's totals it gives within the media a run makes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "records/log_lines.h"
#include "records/run_files.h"
#include "util/textfile.h"
#include "verify/run_log.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  veltrix::fuzz::InstallPlatform(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  veltrix::TTextFile log("logfile.txt", veltrix::kRunFileBufferSize, veltrix::TTextForm::kBytes);
  log.OpenReadText(content, veltrix::Platform::Current());
  veltrix::TRunLogFacts facts;
  std::string why;
  const bool read = veltrix::ReadRunLogLines(log, facts, why);
  log.Close();
  if (facts.Media.size() != static_cast<size_t>(veltrix::kMaxMedia) + 1) abort();
  if (!read) {
    if (why.empty()) abort();
    return 0;
  }
  if (facts.Media[0].Known || facts.CannotCopy < 0) abort();
  for (size_t m = 1; m < facts.Media.size(); ++m) {
    const veltrix::TRunLogFacts::TTotals& totals = facts.Media[m];
    if (!totals.Known) continue;
    if (totals.Blocks < 0 || totals.Files < -1 || (m > 1 && totals.Files < 0)) abort();
    // What the log said reads back the same once written again; its Kbytes are blocks times two,
    // so past INT64_MAX / 2 blocks no run writes the line at all.
    if (totals.Blocks > INT64_MAX / 2) continue;
    const std::string line = m == 1 ? veltrix::RunTotalsLine(0, 0, totals.Blocks, "0")
                                    : veltrix::MediumTotalsLine(static_cast<int32_t>(m),
                                                                totals.Files, totals.Blocks, "0");
    int32_t medium = 0;
    int64_t files = 0;
    int64_t blocks = 0;
    if (veltrix::ReadTotalsLine(line, medium, files, blocks) != veltrix::TTotalsLine::kRead ||
        medium != static_cast<int32_t>(m) || files != totals.Files || blocks != totals.Blocks) {
      abort();
    }
  }
  return 0;
}
