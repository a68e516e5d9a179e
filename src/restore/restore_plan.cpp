#include "restore/restore_plan.h"

#include <algorithm>
#include <functional>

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

// Paths found by their hash, by open addressing: a million of them without a node each. A slot
// holds a number the caller gives a path (a file's index), or kNone.
class TPathIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit TPathIndex(size_t most) {
    size_t slots = 16;
    while (slots < 2 * most) slots <<= 1;
    hashes_.assign(slots, 0);
    numbers_.assign(slots, kNone);
    mask_ = slots - 1;
  }

  // The slot of path: the number of an equal path (pathOf(number) == path), or kNone for the
  // caller to give it one.
  template <class PathOf>
  uint32_t& Find(std::string_view path, const PathOf& pathOf) {
    const size_t hash = std::hash<std::string_view>{}(path);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      if (numbers_[at] == kNone) {
        hashes_[at] = hash;
        return numbers_[at];
      }
      if (hashes_[at] == hash && pathOf(numbers_[at]) == path) return numbers_[at];
    }
  }

 private:
  std::vector<size_t> hashes_;
  std::vector<uint32_t> numbers_;
  size_t mask_ = 0;
};

// Whether no two of files (sources all different) can go to one place: where letter case counts
// and each place is its source after one prefix that all share (C:\ before DATA\a), two places
// alike would be two sources alike.
bool PlacesApart(const TRestoreInput& input, const std::vector<size_t>& files, bool foldCase) {
  if (foldCase || files.empty()) return false;
  const TRestoreFile& first = input.Files[files.front()];
  const std::string_view prefix = input.Source(first).substr(
      0, first.SourceSize - std::min(first.SourceSize, first.RelativeSize));
  for (size_t i : files) {
    const TRestoreFile& file = input.Files[i];
    const std::string_view source = input.Source(file);
    if (source.size() != prefix.size() + file.RelativeSize || !source.starts_with(prefix) ||
        !source.ends_with(input.Relative(file))) {
      return false;
    }
  }
  return true;
}

// Sorts files by their place on the medium. The places of one medium share a long beginning
// (DATA\PHOTOS\2026\...): each is compared first by its 8 bytes after that, as one number, and
// by its bytes only where those are alike. Files already in that order are left as they are.
void SortByPlace(const TRestoreInput& input, std::vector<size_t>& files) {
  if (files.size() < 2) return;
  const std::string_view first = input.Relative(input.Files[files.front()]);
  size_t common = first.size();
  for (size_t i : files) {
    const std::string_view place = input.Relative(input.Files[i]);
    const size_t most = std::min(common, place.size());
    size_t n = 0;
    while (n < most && place[n] == first[n]) ++n;
    common = n;
  }
  struct TKeyed {
    uint64_t Key;  // the first 8 bytes of Place, big-endian, 0 past its end
    std::string_view Place;
    size_t File;
  };
  std::vector<TKeyed> keyed;
  keyed.reserve(files.size());
  for (size_t i : files) {
    const std::string_view place = input.Relative(input.Files[i]).substr(common);
    uint64_t key = 0;
    for (size_t b = 0; b < 8; ++b) {
      key = key << 8 | (b < place.size() ? static_cast<unsigned char>(place[b]) : 0u);
    }
    keyed.push_back({key, place, i});
  }
  auto before = [](const TKeyed& a, const TKeyed& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.Place < b.Place;
  };
  if (std::is_sorted(keyed.begin(), keyed.end(), before)) return;
  std::sort(keyed.begin(), keyed.end(), before);
  for (size_t k = 0; k < keyed.size(); ++k) files[k] = keyed[k].File;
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

TRestoreFilter::TRestoreFilter(const std::vector<TRestoreMedium>& media,
                               const TRestoreOptions& options)
    : media_(media),
      options_(options),
      wanted_(options.FoldCase ? CaseFolded(options.Text) : options.Text),
      inRoot_(media.size(), false) {
  // Text found in a medium's root (kept upper-cased) finds all its files where case counts.
  if (!options.FoldCase && !wanted_.empty()) {
    std::string upper = wanted_;
    for (char& c : upper) c = UpperAz(c);
    for (size_t m = 0; m < media.size(); ++m) {
      inRoot_[m] = media[m].SourceRoot.find(upper) != std::string::npos;
    }
  }
}

bool TRestoreFilter::Takes(uint32_t medium, int32_t time, std::string_view source) {
  if (options_.OnOrBefore != 0 && (static_cast<uint32_t>(time) >> 16) > options_.OnOrBefore) {
    return false;
  }
  if (wanted_.empty() || inRoot_[medium]) return true;
  if (options_.FoldCase) {
    folded_.clear();
    AppendCaseFolded(folded_, source);
    return folded_.find(wanted_) != std::string::npos;
  }
  const std::string& root = media_[medium].SourceRoot;
  return HoldsKeepingRootCase(source, source.starts_with(root) ? root.size() : 0, wanted_);
}

namespace {

// The plan of the files of input that taken marks (all where it is empty).
TRestorePlan Plan(const TRestoreInput& input, bool foldCase, const std::vector<bool>& taken) {
  // The version to restore of each source path, marked in chosen.
  std::vector<bool> chosen(input.Files.size(), false);
  {
    // Where letter case is ignored, C:\DATA\Photos\a.jpg and C:\DATA\photos\a.jpg are one file,
    // its folder renamed between two media: each source is looked up folded.
    std::string folded;
    std::vector<std::pair<size_t, size_t>> foldedAt(foldCase ? input.Files.size() : 0);
    TPathIndex bySource(input.Files.size());
    auto sourceOf = [&](uint32_t i) {
      return foldCase ? std::string_view(folded).substr(foldedAt[i].first, foldedAt[i].second)
                      : input.Source(input.Files[i]);
    };
    for (uint32_t i = 0; i < input.Files.size(); ++i) {
      if ((i & 0xFFFF) == 0) CheckInterrupt();
      if (!taken.empty() && !taken[i]) continue;
      const TRestoreFile& file = input.Files[i];
      if (foldCase) {
        const size_t at = folded.size();
        AppendCaseFolded(folded, input.Source(file));
        foldedAt[i] = {at, folded.size() - at};
      }
      uint32_t& at = bySource.Find(sourceOf(i), sourceOf);
      if (at == TPathIndex::kNone) {
        at = i;
        chosen[i] = true;
      } else if (Better(input, file, input.Files[at])) {
        chosen[at] = false;
        chosen[i] = true;
        at = i;
      }
    }
  }

  TRestorePlan plan;
  std::vector<TRestoreMediumPlan> byMedium(input.Media.size());
  for (size_t i = 0; i < input.Files.size(); ++i) {
    if (!chosen[i]) continue;
    const TRestoreFile& file = input.Files[i];
    TRestoreMediumPlan& medium = byMedium[file.Medium];
    medium.Files.push_back(i);
    medium.Blocks = CheckedAdd(medium.Blocks,
                               file.Bytes / kBlockBytes + (file.Bytes % kBlockBytes > 0 ? 1 : 0));
    if (!input.Media[file.Medium].Whole) ++medium.NotWholeFiles;
  }
  chosen = {};
  std::vector<size_t> planned;  // every file planned, for the places below
  for (uint32_t m = 0; m < byMedium.size(); ++m) {
    TRestoreMediumPlan& medium = byMedium[m];
    if (medium.Files.empty()) continue;
    medium.Medium = m;
    // By their place on the medium: a directory's files together, as its script makes them.
    SortByPlace(input, medium.Files);
    planned.insert(planned.end(), medium.Files.begin(), medium.Files.end());
    plan.Files += medium.Files.size();
    plan.NotWholeFiles += medium.NotWholeFiles;
    plan.Media.push_back(std::move(medium));
  }
  std::stable_sort(plan.Media.begin(), plan.Media.end(),
                   [](const TRestoreMediumPlan& a, const TRestoreMediumPlan& b) {
                     return a.Files.size() > b.Files.size();
                   });
  // One place, one file: a second one there would replace the first without a word.
  if (PlacesApart(input, planned, foldCase)) return plan;
  planned.clear();
  std::string folded;  // where letter case is ignored, each place folded, one after another
  std::vector<std::pair<size_t, size_t>> foldedAt;  // by number: where in folded, how long
  TPathIndex byPlace(plan.Files);
  auto placeOf = [&](uint32_t k) {
    return foldCase ? std::string_view(folded).substr(foldedAt[k].first, foldedAt[k].second)
                    : input.Relative(input.Files[planned[k]]);
  };
  for (const TRestoreMediumPlan& medium : plan.Media) {
    for (size_t i : medium.Files) {
      const uint32_t k = static_cast<uint32_t>(planned.size());
      planned.push_back(i);
      if (foldCase) {
        const size_t at = folded.size();
        AppendCaseFolded(folded, input.Relative(input.Files[i]));
        foldedAt.emplace_back(at, folded.size() - at);
      }
      uint32_t& earlier = byPlace.Find(placeOf(k), placeOf);
      if (earlier == TPathIndex::kNone) {
        earlier = k;
      } else {
        plan.SamePlace.emplace_back(i, planned[earlier]);
      }
    }
  }
  return plan;
}

}  // namespace

TRestorePlan PlanRestore(const TRestoreInput& input, const TRestoreOptions& options) {
  TRestoreFilter filter(input.Media, options);
  std::vector<bool> taken(input.Files.size(), false);
  for (size_t i = 0; i < input.Files.size(); ++i) {
    if ((i & 0xFFFF) == 0) CheckInterrupt();
    const TRestoreFile& file = input.Files[i];
    taken[i] = filter.Takes(file.Medium, file.Time, input.Source(file));
  }
  return Plan(input, options.FoldCase, taken);
}

TRestorePlan PlanRestoreOfTaken(const TRestoreInput& input, bool foldCase) {
  return Plan(input, foldCase, {});
}

}  // namespace veltrix
