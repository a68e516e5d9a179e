#include "select/planner.h"

#include <string>
#include <unordered_set>
#include <vector>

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
    plan_.Forms.Assign(list.size());
  }

  TMediaPlan Plan() {
    size_t next = 0;  // not filling: the entry the next medium begins with
    TTakenNames taken;
    for (int32_t number = 1; number <= policy_.Media; ++number) {
      TMediumPlan& medium = plan_.Media.emplace_back();
      medium.Number = number;
      medium.Filling = policy_.Fill;
      for (TRecordRoom* room : {policy_.Records, policy_.Allocation, policy_.Carried}) {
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
    NoteFilesNotTaken(next, taken);
    return std::move(plan_);
  }

 private:
  // Why no medium can hold entry i, whatever it holds: the script cannot copy it, or no medium's
  // records hold its name or its size. Asked of each entry once, however many media look at it:
  // one found copyable has its line's form in the plan.
  TCannotCopy WhyNever(size_t i) {
    if (plan_.Forms[i] != TLineForm::kNone) return TCannotCopy::kNone;
    TLineForm form = TLineForm::kNone;
    TCannotCopy reason = decider_.Decide(i, form);
    for (TRecordRoom* room : {policy_.Records, policy_.Allocation}) {
      if (reason == TCannotCopy::kNone && room != nullptr) reason = room->WhyNever(i);
    }
    if (reason == TCannotCopy::kNone) plan_.Forms.Set(i, form);
    return reason;
  }

  // The blocks of records entry i takes with it on the medium, where the plan counts them: the
  // file systems', the allocation's and the medium's own record (*carried of them).
  int64_t RecordBlocksWith(size_t i, int64_t* carried = nullptr) {
    TRecordRoom* records = policy_.CountRecords ? policy_.Records : nullptr;
    const int64_t own = policy_.Carried != nullptr ? policy_.Carried->BlocksWith(i) : int64_t{0};
    if (carried != nullptr) *carried = own;
    return CheckedAdd(
        CheckedAdd(records != nullptr ? records->BlocksWith(i) : int64_t{0},
                   policy_.Allocation != nullptr ? policy_.Allocation->BlocksWith(i) : int64_t{0}),
        own);
  }

  // Why the records of the medium, as they stand, cannot hold entry i, which fits its room.
  TCannotCopy WhyNotBeside(size_t i) {
    TCannotCopy reason = TCannotCopy::kNone;
    for (TRecordRoom* room : {policy_.Records, policy_.Allocation}) {
      if (reason == TCannotCopy::kNone && room != nullptr) reason = room->WhyNot(i);
    }
    return reason;
  }

  // Looks at entry i for the medium: takes it, leaves it out for good, or finds it does not fit,
  // why being kNone where the room left is too small, else what of the medium's records held no
  // more of it.
  TLook Look(TMediumPlan& medium, size_t i, TTakenNames& taken, TCannotCopy& why) {
    CheckInterrupt();
    const TListItem& item = *list_[i];
    why = TCannotCopy::kNone;
    // What the file needs comes first: a file no medium can hold takes no room and ends none. A
    // name one to Windows with a file taken stays so for every medium after, as all copy into one
    // destination.
    TCannotCopy reason = WhyNever(i);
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
    TRecordRoom* records = policy_.Records;
    TRecordRoom* allocation = policy_.Allocation;
    const bool counted = records != nullptr && policy_.CountRecords;
    int64_t carriedBlocks = 0;
    const int64_t recordBlocks = RecordBlocksWith(i, &carriedBlocks);
    if (policy_.CapacityBlocks <
        CheckedAdd(CheckedAdd(medium.Blocks, item.Blocks()), recordBlocks)) {
      // A file larger than a medium on its own fits none: where another medium may take the files
      // after it, it blocks none.
      TRecordRoom* carried = policy_.Carried;
      const int64_t alone =
          CheckedAdd(CheckedAdd(CheckedAdd(item.Blocks(), counted ? records->BlocksAlone(i) : 0),
                                allocation != nullptr ? allocation->BlocksAlone(i) : int64_t{0}),
                     carried != nullptr ? carried->BlocksAlone(i) : int64_t{0});
      bool neverFits = (policy_.Media > 1 || policy_.Fill) && alone > policy_.CapacityBlocks;
      if (!neverFits) return TLook::kDoesNotFit;
      medium.Steps.push_back({static_cast<uint32_t>(i), TStepKind::kLargerThanMedium});
      plan_.LargerThanMediumFiles = CheckedAdd(plan_.LargerThanMediumFiles, int64_t{1});
      NoteNotTaken(i, false);
      return TLook::kLeftOut;
    }
    // The medium's own records may have none left for it, as its room may have none: another
    // medium's may.
    why = WhyNotBeside(i);
    if (why != TCannotCopy::kNone) return TLook::kDoesNotFit;
    if (policy_.NamesMayClash) taken.Take();
    for (TRecordRoom* room : {records, allocation, policy_.Carried}) {
      if (room != nullptr) room->Take(i);
    }
    medium.RecordBlocks = recordBlocks;
    medium.CarriedBlocks = carriedBlocks;
    medium.Blocks = CheckedAdd(medium.Blocks, item.Blocks());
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
      TCannotCopy why;
      if (Look(medium, i, taken, why) == TLook::kDoesNotFit) {
        medium.Steps.push_back(
            {static_cast<uint32_t>(i), TStepKind::kDidNotFit, why, RecordBlocksOf(medium)});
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
      TCannotCopy why;
      if (Look(medium, i, taken, why) != TLook::kDoesNotFit) return;
      medium.Steps.push_back(
          {static_cast<uint32_t>(i), TStepKind::kPassedOver, why, RecordBlocksOf(medium)});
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

  // Whether the medium, as it ended at entry end, would still take an entry after it: what
  // filling would do. Asks nothing of an entry larger than the room left, and the script last.
  bool WouldTakeAfter(const TMediumPlan& medium, size_t end, TTakenNames& taken) {
    const int64_t room =
        CheckedSub(CheckedSub(policy_.CapacityBlocks, medium.Blocks), medium.RecordBlocks);
    for (size_t i = end + 1; i < list_.size(); ++i) {
      CheckInterrupt();
      list_.FetchAhead(i);
      const TListItem& item = *list_[i];
      // The records only add to a file's blocks.
      if (item.Blocks() > room ||
          policy_.CapacityBlocks <
              CheckedAdd(CheckedAdd(medium.Blocks, item.Blocks()), RecordBlocksWith(i)) ||
          WhyNotBeside(i) != TCannotCopy::kNone || WhyNever(i) != TCannotCopy::kNone) {
        continue;
      }
      if (!policy_.NamesMayClash ||
          taken.WhyClash(list_.DirectoryOf(item), item.Name()) == TCannotCopy::kNone) {
        return true;
      }
    }
    return false;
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
      plan_.FirstNotTakenBlocks = list_[i]->Blocks();
    }
    plan_.NotTakenFiles = CheckedAdd(plan_.NotTakenFiles, int64_t{1});
    plan_.NotTakenBlocks = CheckedAdd(plan_.NotTakenBlocks, list_[i]->Blocks());
  }

  // Entry i is on no medium as the last medium's records held no more, for reason.
  void NoteNotHeld(size_t i, TCannotCopy reason) {
    auto held = plan_.NotHeld.begin();
    while (held != plan_.NotHeld.end() && held->Reason != reason) ++held;
    if (held == plan_.NotHeld.end()) {
      held = plan_.NotHeld.emplace(held);
      held->Reason = reason;
      list_.AppendPathName(held->First, *list_[i]);
      held->FirstBlocks = list_[i]->Blocks();
    }
    held->Files = CheckedAdd(held->Files, int64_t{1});
    held->Blocks = CheckedAdd(held->Blocks, list_[i]->Blocks());
  }

  // Entry i, which the last medium passed over or ended at for why, is on no medium.
  void NoteLeft(size_t i, TCannotCopy why) {
    if (why == TCannotCopy::kNone) {
      NoteNotTaken(i, true);
    } else {
      NoteNotHeld(i, why);
    }
  }

  // The files no medium took for lack of room, or of what the last medium's records hold: after
  // the last medium, from the first that did not fit, for its reason; when filling, those the
  // last medium passed over, each for its own.
  void NoteFilesNotTaken(size_t next, TTakenNames& taken) {
    if (!policy_.Fill) {
      if (next == list_.size()) return;
      // A file is left where a medium ended at it: the last medium, as no other came after it.
      const TMediumPlan& last = plan_.Media.back();
      const TCannotCopy why = last.Steps.back().Reason;
      for (size_t i = next; i < list_.size(); ++i) NoteLeft(i, why);
      // Those are the only files NotHeld holds: no medium passed one over.
      (why == TCannotCopy::kNone ? plan_.FirstNotTakenEnded : plan_.NotHeld.front().Ended) =
          last.Number;
      plan_.FillingWouldTakeMore = WouldTakeAfter(last, next, taken);
      return;
    }
    for (const TPlanStep& step : plan_.Media.back().Steps) {
      if (step.Kind == TStepKind::kPassedOver) NoteLeft(step.Entry, step.Reason);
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
