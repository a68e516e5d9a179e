/*
 * Checks that a medium's script copies exactly the files its plan put there. TPlanRecord reads the
 * plan through TakeRecord or Read and keeps no paths, only a TPathCounts of how many files each
 * path's hash stands for. CheckScriptAgainstPlan copies those counts, takes one off for each file
 * a command copies, and compares what is left with the wildcards that found nothing; only a
 * refusal makes ForEachPath read the plan again.
 */
#include "verify/plan_check.h"

#include <functional>

#include "platform/case_fold.h"
#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "records/size_report.h"
#include "util/blocks.h"
#include "util/checked.h"
#include "util/destination.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "util/whole_file.h"
#include "verify/refusal.h"
#include "verify/root_record.h"
#include "verify/script_copies.h"

namespace veltrix {

namespace {

// Calls take(path, bytes) for each file of the size report name.
void ForEachPlannedPath(FileSystem& files, const std::string& name,
                        const std::function<void(std::string_view, int64_t)>& take) {
  TTextFile report(name, kRunFileBufferSize, TTextForm::kBytes);
  if (!report.TryOpenRead(files)) {
    RefuseVerification(name + " cannot be read: " + files.LastErrorText() + ".");
  }
  size_t badLine = 0;
  if (!ReadSizeReport(report, take, badLine)) {
    RefuseVerification(name + " is not a size report VeltrixDate wrote: line " +
                       std::to_string(badLine) + " is none of its lines.");
  }
  report.Close();
}

}  // namespace

size_t TPathCounts::SlotOf(uint64_t key) const {
  // The keys are hashes already: their low bits place them.
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(key) & mask;
  while (slots_[at].Used && slots_[at].Key != key) at = (at + 1) & mask;
  return at;
}

void TPathCounts::Grow() {
  std::vector<TSlot> old = std::move(slots_);
  // The first table has 1024 slots; each growth doubles it and places every used slot again,
  // counts and all.
  slots_.assign(old.empty() ? 1024 : old.size() * 2, TSlot());
  for (const TSlot& slot : old) {
    if (slot.Used) slots_[SlotOf(slot.Key)] = slot;
  }
}

void TPathCounts::Reserve(size_t keys) {
  // Only an empty table is sized, so no key is lost; 3000 keys grow 1024 to 8192, the first size
  // of at least 6000.
  if (used_ > 0) return;
  size_t size = 1024;
  while (size < keys * 2) size *= 2;
  if (size > slots_.size()) slots_.assign(size, TSlot());
}

void TPathCounts::Add(uint64_t key) {
  // Grows before one more key would fill over half: from empty, (0 + 1) * 2 > 0 makes the first
  // 1024 slots. It checks before knowing whether key is new.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  TSlot& slot = slots_[SlotOf(key)];
  if (!slot.Used) {
    slot.Used = true;
    slot.Key = key;
    ++used_;
  }
  // Two files of one path, or two paths of one hash, share a count.
  ++slot.Count;
}

uint32_t* TPathCounts::Find(uint64_t key) {
  // SlotOf would index an empty table. The pointer returned is only good until an Add grows the
  // table.
  if (slots_.empty()) return nullptr;
  TSlot& slot = slots_[SlotOf(key)];
  return slot.Used ? &slot.Count : nullptr;
}

const uint32_t* TPathCounts::Find(uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const TSlot& slot = slots_[SlotOf(key)];
  return slot.Used ? &slot.Count : nullptr;
}

uint64_t TPathCounts::Total() const {
  uint64_t total = 0;
  for (const TSlot& slot : slots_) total += slot.Count;
  return total;
}

void TPlanRecord::TakeRecord(const TMediumRecord& record, int32_t medium,
                             const std::string& destPath, const std::string& scriptName) {
  const std::string name = MediumFileName(kMediumRecordName, medium);
  name_ = name;
  recordOf_ = medium;
  // The script spells its destination without a separator at its end, and its MD lines may
  // spell it in another letter case.
  std::string_view planned = record.Destination;
  while (planned.size() > 1 && planned.back() == '\\') planned.remove_suffix(1);
  if (!SameIgnoringCase(planned, destPath)) {
    RefuseVerification(name + " is the record of a plan into \"" + record.Destination + "\", and " +
                       scriptName + " copies into \"" + destPath +
                       "\": they are not of one run; plan again.");
  }
  std::string text;
  counts_.Reserve(record.Files.size());
  for (const TFileRecord& file : record.Files) {
    text.clear();
    // Sources are hashed in the text form the size report's paths have, so both ways of reading a
    // plan key alike.
    io_->Texts.AppendFileText(text, file.Source);
    counts_.Add(KeyOf(text));
    ++files_;
    // Rounded up: a file of one byte, or of exactly BLOCK_SIZE bytes, counts 1 block; BLOCK_SIZE +
    // 1 bytes count 2.
    blocks_ = CheckedAdd(blocks_, file.Bytes / BLOCK_SIZE + (file.Bytes % BLOCK_SIZE > 0));
  }
}

void TPlanRecord::ForEachPath(const std::function<void(std::string_view)>& take) const {
  // Read leaves recordOf_ at 0, so the plan is the size report, read again.
  if (recordOf_ == 0) {
    ForEachPlannedPath(io_->Files, name_, [&](std::string_view path, int64_t) { take(path); });
    return;
  }
  std::string text;
  // Read again: only a refusal names a path of it.
  const std::optional<TMediumRecord> record = ReadPlannedMedium(recordOf_, *io_);
  if (!record.has_value()) return;
  for (const TFileRecord& file : record->Files) {
    text.clear();
    io_->Texts.AppendFileText(text, file.Source);
    take(text);
  }
}

uint64_t TPlanRecord::KeyOf(std::string_view path) {
  // Distinct paths of one hash share a count: the check counts hashes, not paths.
  return std::hash<std::string_view>{}(path);
}

void TPlanRecord::Read(const std::string& name) {
  name_ = name;
  if (!FileExists(io_->Files, name)) {
    RefuseVerification(name +
                       ", the plan's record of the medium, is not here: a medium is checked "
                       "against the plan that wrote its script, in the directory where the run "
                       "left its files.");
  }
  ForEachPlannedPath(io_->Files, name, [this](std::string_view path, int64_t bytes) {
    counts_.Add(KeyOf(path));
    ++files_;
    blocks_ = CheckedAdd(blocks_, bytes / BLOCK_SIZE);
  });
}

bool TPlanRecord::Holds(std::string_view path) const {
  std::string text;
  io_->Texts.AppendFileText(text, path);
  return counts_.Contains(KeyOf(text));
}

void CheckScriptAgainstPlan(const std::vector<TScriptCommand>& commands, const TPlanRecord& plan,
                            TScriptExpander& expander, const std::string& scriptName,
                            int32_t medium, const TVerifyIo& io) {
  const std::string differs = scriptName + " does not copy what the plan put on medium " +
                              std::to_string(medium) + " (" + plan.Name() + "): ";
  TPathCounts left = plan.Counts();
  // Takes the file path (the program's text) from what the plan holds; false when the plan
  // holds none of it left.
  std::string text;
  // mayBeNone lets a wildcard's match that the plan does not hold pass; a count already at 0 is a
  // second copy and is refused either way.
  auto claim = [&](const std::string& path, size_t line, bool mayBeNone) {
    text.clear();
    io.Texts.AppendFileText(text, path);
    uint32_t* count = left.Find(TPlanRecord::KeyOf(text));
    if (count == nullptr && mayBeNone) return;
    if (count == nullptr || *count == 0) {
      RefuseVerification(
          differs + "line " + std::to_string(line) + " copies \"" + path + "\", " +
          (count == nullptr ? "a file the plan does not hold." : "which another line copies too."));
    }
    --*count;
  };
  size_t copies = 0;
  size_t sourcesGone = 0;  // wildcards whose directory has no file they match
  std::string sourceDir;
  std::string destDir;
  // Where the plan puts the files of a source directory, made once for each run of commands that
  // copy from it.
  std::string expectedOf;
  std::string expected;
  bool expectedKnown = false;
  std::vector<TCopyPair> pairs;
  for (const TScriptCommand& command : commands) {
    CheckInterrupt();
    if (command.MakeDir) continue;
    ++copies;
    CommandTemplate(command, sourceDir, destDir);
    // The expected destination is made again only when the source directory differs from the
    // previous command's.
    if (!expectedKnown || sourceDir != expectedOf) {
      expectedOf = sourceDir;
      expected = DestinationDirectory(expander.DestPath(), sourceDir);
      expectedKnown = true;
    }
    // An exact comparison: a destination spelled in another letter case is refused.
    if (destDir != expected) {
      RefuseVerification(differs + "line " + std::to_string(command.Line) + " copies into \"" +
                         destDir + "\", where the plan puts the files of \"" + sourceDir +
                         "\" into \"" + expected + "\".");
    }
    // No Levels and no '?': one named file, claimed as written without expanding, and it must be
    // in the plan.
    if (command.Levels.empty() && command.Source.find('?') == std::string::npos) {
      claim(command.Source, command.Line, false);
      continue;
    }
    pairs.clear();
    expander.Expand(command, pairs);
    bool found = false;
    for (const TCopyPair& pair : pairs) {
      if (!pair.SourceFound) continue;
      found = true;
      claim(pair.Source, command.Line, true);
    }
    // A wildcard that finds no source stands for one plan file whose source is gone.
    if (!found) ++sourcesGone;
  }
  const uint64_t unclaimed = left.Total();
  // Only counts are matched: with 10 planned files, 9 claimed and one wildcard finding nothing, 1
  // == 1 and the script passes.
  if (unclaimed == sourcesGone) return;
  std::string line = differs + "it copies " + std::to_string(copies) + " files, and the plan put " +
                     std::to_string(plan.Files()) + " there";
  // Where a wildcard found nothing, an unclaimed file may be the one it stands for, so none is
  // named.
  if (sourcesGone == 0) {
    // The first file of the plan the script does not copy, by the plan's order.
    std::string first;
    plan.ForEachPath([&](std::string_view path) {
      const uint32_t* count = left.Find(TPlanRecord::KeyOf(path));
      if (first.empty() && count != nullptr && *count > 0) {
        first = io.Texts.FromFileText(path);
      }
    });
    if (!first.empty()) line += ", \"" + first + "\" not among them";
  }
  RefuseVerification(line + "; a script cut short or changed is not verified.");
}

}  // namespace veltrix
