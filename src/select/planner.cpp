#include "select/planner.h"

#include <string>
#include <unordered_set>

#include "platform/case_fold.h"
#include "util/checked.h"
#include "util/interrupt.h"

namespace veltrix {

namespace {

// The names the run's media have taken, folded as Windows' file systems fold them: their files'
// paths and the directories above them. Kept only where the scan saw names that may be one.
class TTakenNames {
 public:
  // Why a medium cannot also take the file dir + name: a file system Windows writes keeps one of
  // two names that differ only in letter case, and every medium copies into one destination, so
  // one copy would overwrite the other, or land in a directory instead of beside it.
  TCannotCopy WhyClash(std::string_view dir, std::string_view name) {
    folded_.clear();
    AppendCaseFolded(folded_, dir);
    foldedDir_ = folded_.size();
    AppendCaseFolded(folded_, name);
    if (files_.contains(folded_)) return TCannotCopy::kSameFileName;
    if (dirs_.contains(folded_)) return TCannotCopy::kSameDirectoryName;
    for (size_t end = folded_.find('\\'); end < foldedDir_; end = folded_.find('\\', end + 1)) {
      if (files_.contains(folded_.substr(0, end))) return TCannotCopy::kDirectorySameAsFile;
    }
    return TCannotCopy::kNone;
  }
  // Records the file WhyClash was last asked about.
  void Take() {
    files_.insert(folded_);
    // From the deepest directory up; one already there has its ancestors there too.
    for (size_t end = foldedDir_; end > 0;) {
      end = folded_.rfind('\\', end - 1);
      if (end == std::string::npos || end == 0 || !dirs_.insert(folded_.substr(0, end)).second) {
        break;
      }
    }
  }

 private:
  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> dirs_;
  std::string folded_;
  size_t foldedDir_ = 0;
};

enum class TLook { kTaken, kLeftOut, kDoesNotFit };

class TPlanner {
 public:
  TPlanner(const TList& list, const TPlanPolicy& policy, TCopyDecider& decider)
      : list_(list), policy_(policy), decider_(decider) {
    plan_.MediumOf.assign(list.size(), 0);
  }

  TMediaPlan Plan() {
    size_t next = 0;  // not filling: the entry the next medium begins with
    TTakenNames taken;
    for (int32_t number = 1; number <= policy_.Media; ++number) {
      TMediumPlan& medium = plan_.Media.emplace_back();
      medium.Number = number;
      medium.Filling = policy_.Fill;
      for (TRecordRoom* room : {policy_.Records, policy_.Allocation}) {
        if (room != nullptr) room->BeginMedium();
      }
      if (policy_.Fill) {
        Fill(medium, taken);
      } else {
        next = UntilFull(medium, next, taken);
      }
      // A medium that took nothing is no medium, and the ones after it would take nothing either.
      if (medium.Files == 0 || !FilesLeft(medium, next)) break;
    }
    NoteFilesNotTaken(next);
    return std::move(plan_);
  }

 private:
  TLook Look(TMediumPlan& medium, size_t i, TTakenNames& taken) {
    CheckInterrupt();
    const TListItem& item = *list_[i];
    TRecordRoom* records = policy_.Records;
    TRecordRoom* allocation = policy_.Allocation;
    const bool counted = records != nullptr && policy_.CountRecords;
    const int64_t recordBlocks =
        CheckedAdd(counted ? records->BlocksWith(i) : 0,
                   allocation != nullptr ? allocation->BlocksWith(i) : int64_t{0});
    if (policy_.CapacityBlocks < CheckedAdd(CheckedAdd(medium.Blocks, item.Blocks), recordBlocks)) {
      // A file larger than a medium on its own fits none: where another medium may take the files
      // after it, it blocks none.
      const int64_t alone =
          CheckedAdd(CheckedAdd(item.Blocks, counted ? records->BlocksAlone(i) : 0),
                     allocation != nullptr ? allocation->BlocksAlone(i) : int64_t{0});
      bool neverFits = (policy_.Media > 1 || policy_.Fill) && alone > policy_.CapacityBlocks;
      if (!neverFits) return TLook::kDoesNotFit;
      medium.Steps.push_back({static_cast<uint32_t>(i), TStepKind::kLargerThanMedium});
      plan_.LargerThanMediumFiles = CheckedAdd(plan_.LargerThanMediumFiles, int64_t{1});
      NoteNotTaken(i, false);
      return TLook::kLeftOut;
    }
    TCannotCopy reason = decider_.Decide(i);
    if (reason == TCannotCopy::kNone && records != nullptr) reason = records->WhyNot(i);
    if (reason == TCannotCopy::kNone && allocation != nullptr) reason = allocation->WhyNot(i);
    if (reason == TCannotCopy::kNone && policy_.NamesMayClash) {
      reason = taken.WhyClash(list_.DirectoryOf(item), item.Name());
    }
    if (reason != TCannotCopy::kNone) {
      // A command that names another file, or none, or fails, would not copy this one: the file
      // is left out and takes no room.
      medium.Steps.push_back({static_cast<uint32_t>(i), TStepKind::kCannotCopy, reason});
      plan_.Uncopyable = CheckedAdd(plan_.Uncopyable, int64_t{1});
      return TLook::kLeftOut;
    }
    if (policy_.NamesMayClash) taken.Take();
    for (TRecordRoom* room : {records, allocation}) {
      if (room != nullptr) room->Take(i);
    }
    medium.RecordBlocks = recordBlocks;
    medium.Blocks = CheckedAdd(medium.Blocks, item.Blocks);
    if (medium.Files++ == 0) medium.Newest = item.FileTime;
    medium.Oldest = item.FileTime;
    plan_.MediumOf[i] = static_cast<uint8_t>(medium.Number);
    return TLook::kTaken;
  }

  // Takes entries from first on while they fit; returns the index of the first that does not,
  // or the list's size.
  size_t UntilFull(TMediumPlan& medium, size_t first, TTakenNames& taken) {
    medium.First = first;
    for (size_t i = first; i < list_.size(); ++i) {
      list_.FetchAhead(i);
      if (Look(medium, i, taken) == TLook::kDoesNotFit) {
        medium.Steps.push_back({static_cast<uint32_t>(i), TStepKind::kDidNotFit, TCannotCopy::kNone,
                                RecordBlocksOf(medium)});
        medium.End = i + 1;
        return i;
      }
    }
    medium.End = list_.size();
    return list_.size();
  }

  // Looks at every entry (the first medium), or at those the medium before passed over, and
  // takes each that still fits.
  void Fill(TMediumPlan& medium, TTakenNames& taken) {
    auto look = [&](size_t i) {
      if (Look(medium, i, taken) != TLook::kDoesNotFit) return;
      medium.Steps.push_back({static_cast<uint32_t>(i), TStepKind::kPassedOver, TCannotCopy::kNone,
                              RecordBlocksOf(medium)});
      ++medium.PassedOver;
    };
    if (plan_.Media.size() == 1) {
      medium.End = list_.size();
      for (size_t i = 0; i < list_.size(); ++i) {
        list_.FetchAhead(i);
        look(i);
      }
      return;
    }
    // The medium before stays where it is while this one is planned: no medium is added meanwhile.
    const TMediumPlan& before = plan_.Media[plan_.Media.size() - 2];
    for (const TPlanStep& step : before.Steps) {
      if (step.Kind != TStepKind::kPassedOver) continue;
      if (medium.End == 0) medium.First = step.Entry;
      medium.End = step.Entry + 1;
      look(step.Entry);
    }
  }

  // A medium's records, as a step keeps them: a named disc's, which fit 32 bits.
  static uint32_t RecordBlocksOf(const TMediumPlan& medium) {
    return static_cast<uint32_t>(medium.RecordBlocks);
  }

  bool FilesLeft(const TMediumPlan& medium, size_t next) const {
    return policy_.Fill ? medium.PassedOver > 0 : next < list_.size();
  }

  void NoteNotTaken(size_t i, bool mayBeFirst) {
    if (mayBeFirst && plan_.FirstNotTaken.empty()) {
      list_.AppendPathName(plan_.FirstNotTaken, *list_[i]);
      plan_.FirstNotTakenBlocks = list_[i]->Blocks;
    }
    plan_.NotTakenFiles = CheckedAdd(plan_.NotTakenFiles, int64_t{1});
    plan_.NotTakenBlocks = CheckedAdd(plan_.NotTakenBlocks, list_[i]->Blocks);
  }

  // The files no medium took for lack of room: after the last medium, from the first that did not
  // fit; when filling, those the last medium passed over.
  void NoteFilesNotTaken(size_t next) {
    if (!policy_.Fill) {
      // A file is left where a medium ended at it: the last medium, as no other came after it.
      if (next < list_.size()) {
        plan_.FirstNotTakenEnded = plan_.Media.back().Number;
        // Whether filling would take more: a later file no larger than the room left, its
        // records aside.
        const TMediumPlan& last = plan_.Media.back();
        const int64_t room = policy_.CapacityBlocks - last.Blocks - last.RecordBlocks;
        for (size_t i = next + 1; i < list_.size() && !plan_.FillingWouldTakeMore; ++i) {
          plan_.FillingWouldTakeMore = list_[i]->Blocks <= room;
        }
      }
      for (size_t i = next; i < list_.size(); ++i) NoteNotTaken(i, true);
      return;
    }
    for (const TPlanStep& step : plan_.Media.back().Steps) {
      if (step.Kind == TStepKind::kPassedOver) NoteNotTaken(step.Entry, true);
    }
  }

  const TList& list_;
  const TPlanPolicy& policy_;
  TCopyDecider& decider_;
  TMediaPlan plan_;
};

}  // namespace

TMediaPlan PlanMedia(const TList& list, const TPlanPolicy& policy, TCopyDecider& decider) {
  return TPlanner(list, policy, decider).Plan();
}

}  // namespace veltrix
