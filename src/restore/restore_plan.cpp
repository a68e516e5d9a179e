#include "restore/restore_plan.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "util/checked.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr int64_t kBlockBytes = 2048;

// Whether version a of a file is the one to restore rather than b: the newer, then one on a
// medium found whole, then the one recorded last.
bool Better(const TRestoreInput& input, const TRestoreFile& a, const TRestoreFile& b) {
  if (a.WriteTime != b.WriteTime) return a.WriteTime > b.WriteTime;
  const bool wholeA = input.Media[a.Medium].Whole;
  const bool wholeB = input.Media[b.Medium].Whole;
  if (wholeA != wholeB) return wholeA;
  return a.Medium > b.Medium;
}

}  // namespace

bool ParseRestoreDay(std::string_view text, uint32_t& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto number = [&](size_t from, size_t length, int& value) {
    value = 0;
    for (size_t i = from; i < from + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  int year = 0;
  int month = 0;
  int dayOfMonth = 0;
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, dayOfMonth)) return false;
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || dayOfMonth < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (dayOfMonth > kDays[month - 1] || (month == 2 && dayOfMonth == 29 && !leap)) return false;
  day = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | dayOfMonth);
  return true;
}

TRestorePlan PlanRestore(const TRestoreInput& input, const TRestoreOptions& options) {
  const std::string wanted = options.FoldCase ? CaseFolded(options.Text) : options.Text;
  // Text found in a medium's root (kept upper-cased) finds all its files where case counts.
  std::vector<bool> inRoot(input.Media.size(), false);
  if (!options.FoldCase && !wanted.empty()) {
    std::string upper = wanted;
    for (char& c : upper) c = UpperAz(c);
    for (size_t m = 0; m < input.Media.size(); ++m) {
      inRoot[m] = input.Media[m].SourceRoot.find(upper) != std::string::npos;
    }
  }
  std::unordered_map<std::string_view, size_t> chosen;  // by source path
  chosen.reserve(input.Files.size());
  std::string foldedSource;
  for (size_t i = 0; i < input.Files.size(); ++i) {
    if ((i & 0xFFFF) == 0) CheckInterrupt();
    const TRestoreFile& file = input.Files[i];
    const std::string_view source = input.Source(file);
    if (options.OnOrBefore != 0 && (static_cast<uint32_t>(file.Time) >> 16) > options.OnOrBefore) {
      continue;
    }
    if (!wanted.empty() && !inRoot[file.Medium]) {
      bool holds = false;
      if (options.FoldCase) {
        foldedSource.clear();
        AppendCaseFolded(foldedSource, source);
        holds = foldedSource.find(wanted) != std::string::npos;
      } else {
        const std::string& root = input.Media[file.Medium].SourceRoot;
        holds = HoldsKeepingRootCase(source, source.starts_with(root) ? root.size() : 0, wanted);
      }
      if (!holds) continue;
    }
    auto [at, added] = chosen.try_emplace(source, i);
    if (!added && Better(input, file, input.Files[at->second])) at->second = i;
  }

  TRestorePlan plan;
  std::vector<TRestoreMediumPlan> byMedium(input.Media.size());
  for (const auto& [source, i] : chosen) {
    const TRestoreFile& file = input.Files[i];
    TRestoreMediumPlan& medium = byMedium[file.Medium];
    medium.Files.push_back(i);
    medium.Blocks = CheckedAdd(medium.Blocks,
                               file.Bytes / kBlockBytes + (file.Bytes % kBlockBytes > 0 ? 1 : 0));
    if (!input.Media[file.Medium].Whole) ++medium.NotWholeFiles;
  }
  for (uint32_t m = 0; m < byMedium.size(); ++m) {
    TRestoreMediumPlan& medium = byMedium[m];
    if (medium.Files.empty()) continue;
    medium.Medium = m;
    // By their place on the medium: a directory's files together, as its script makes them.
    std::sort(medium.Files.begin(), medium.Files.end(), [&](size_t a, size_t b) {
      return input.Relative(input.Files[a]) < input.Relative(input.Files[b]);
    });
    plan.Files += medium.Files.size();
    plan.NotWholeFiles += medium.NotWholeFiles;
    plan.Media.push_back(std::move(medium));
  }
  std::stable_sort(plan.Media.begin(), plan.Media.end(),
                   [](const TRestoreMediumPlan& a, const TRestoreMediumPlan& b) {
                     return a.Files.size() > b.Files.size();
                   });
  // One place, one file: a second one there would replace the first without a word.
  std::unordered_map<std::string_view, size_t> byPlace;
  byPlace.reserve(plan.Files);
  std::vector<std::string> folded;  // where letter case is ignored, each place folded
  if (options.FoldCase) folded.reserve(plan.Files);
  for (const TRestoreMediumPlan& medium : plan.Media) {
    for (size_t i : medium.Files) {
      std::string_view place = input.Relative(input.Files[i]);
      if (options.FoldCase) place = folded.emplace_back(CaseFolded(place));
      auto [at, added] = byPlace.try_emplace(place, i);
      if (!added) plan.SamePlace.emplace_back(i, at->second);
    }
  }
  return plan;
}

}  // namespace veltrix
