// The plans of a run's media: which entries of the list each medium takes, and what became of the
// entries it looked at and did not take. The selection makes them (PlanMedia); the log, the size
// reports and every script format are written from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrix {

// Why the script cannot copy a file, which then takes no room and is on no medium; or, for the two
// reasons HoldsForOneMedium names, why one medium cannot hold it beside the files it took, as for
// lack of room: another medium may.
enum class TCannotCopy : uint8_t {
  kNone,
  kCannotReadBack,        // a character the interpreter's code page lacks, or no Windows name has
  kNoExactPattern,        // ... and no wildcard picks it alone
  kPathTooLong,           // its path is longer than the interpreter takes
  kDestinationTooLong,    // so is its destination's
  kNameEndsInDotOrBlank,  // which the interpreter drops
  kDeviceName,            // nul.txt, com1
  kSameFileName,          // another file of the medium is the same name but for letter case
  kSameDirectoryName,     // a directory of the medium is
  kDirectorySameAsFile,   // a directory in its path is the same name as a file of the medium
  kImageNameTooLong,      // a name of its path is longer than the disc image's Joliet tree takes
  kImageNameCharacter,    // ... holds a character that tree cannot hold
  kImageDirectoryFull,    // its directory on the image has no room for another long name
  kImageLineTooLong,      // its line in the ISO path list is longer than the image maker reads
  kTooLargeForFat,        // 4 GiB or more, on a FAT volume
  kNoEntryLeft,  // the volume has no entry (inode) left for it and the directories it needs
};

// Whether the reason is one medium's own: what else it holds used up what the file needs. Every
// other reason holds on any medium. A name clash does too: the media copy into one destination.
constexpr bool HoldsForOneMedium(TCannotCopy reason) {
  return reason == TCannotCopy::kImageDirectoryFull || reason == TCannotCopy::kNoEntryLeft;
}

// How the .cmd writes the line of a file it copies.
enum class TLineForm : uint8_t {
  kNone,   // no line: the file is on no medium, or the script cannot copy it
  kCopy,   // copy "<source>"    "<destination directory>"
  kXcopy,  // xcopy "<source>"    "<destination directory>\" /h /k /y: a hidden or system file,
           // which copy does not see
  kBlock,  // a block: the name, or a directory above it, through a wildcard
};

// A line form for each entry of a list, four to a byte: a million entries take 250 KB.
class TLineFormTable {
 public:
  // Every entry kNone.
  void Assign(size_t entries) { bits_.assign((entries + 3) / 4, 0); }
  TLineForm operator[](size_t entry) const {
    return static_cast<TLineForm>(bits_[entry / 4] >> Shift(entry) & 3u);
  }
  void Set(size_t entry, TLineForm form) {
    uint8_t& bits = bits_[entry / 4];
    bits = static_cast<uint8_t>((bits & ~(3u << Shift(entry))) | static_cast<unsigned>(form)
                                                                     << Shift(entry));
  }

 private:
  static unsigned Shift(size_t entry) { return static_cast<unsigned>(entry % 4 * 2); }
  std::vector<uint8_t> bits_;
};

// How a disc's file systems lay out their records, where a named capacity counts them.
enum class TDiscLayout : uint8_t {
  kGraftImage,  // the image /G's printed command makes: ISO 9660 with Rock Ridge, and Joliet
  kUdfBridge,   // a disc burned from the destination: ISO 9660, Joliet and UDF
};

// What became of an entry a medium looked at and did not take.
enum class TStepKind : uint8_t {
  kCannotCopy,        // on no medium: the script cannot copy it
  kLargerThanMedium,  // on no medium: it is larger than a medium on its own
  kPassedOver,        // filling: it does not fit what is left; the next medium looks at it again
  kDidNotFit,         // the first that did not fit: the medium ends with it
};

struct TPlanStep {
  uint32_t Entry;  // its index in the list, newest first
  TStepKind Kind;
  // kCannotCopy: why. kPassedOver, kDidNotFit: kNone where the room left was too small, else the
  // medium's own reason (HoldsForOneMedium).
  TCannotCopy Reason = TCannotCopy::kNone;
  // Where the plan counts the file systems' records: the blocks they took before the entry.
  uint32_t RecordBlocks = 0;
};

struct TMediumPlan {
  int32_t Number = 1;
  bool Filling = false;
  // The entries it looked at lie from First to End - 1, in the list's order: all of them, or when
  // filling, those the medium before passed over (every entry for the first medium).
  size_t First = 0;
  size_t End = 0;
  std::vector<TPlanStep> Steps;  // the entries it looked at and did not take, in that order
  int64_t Blocks = 0;            // of the files it takes
  // Its file systems' records, where the plan counts them, and its own record (CarriedBlocks of
  // them): what the medium holds beside its files.
  int64_t RecordBlocks = 0;
  int64_t CarriedBlocks = 0;
  int64_t Files = 0;
  int32_t Newest = 0;  // the packed times of its first and last file
  int32_t Oldest = 0;
  int64_t PassedOver = 0;  // filling: how many it passed over
};

// Files on no medium as the last medium's own records or entries held no more of them
// (HoldsForOneMedium), though its room might have: filling, those it passed over for that reason;
// not filling, those from the one that ended it, for its reason.
struct TNotHeld {
  TCannotCopy Reason = TCannotCopy::kNone;
  int64_t Files = 0;
  int64_t Blocks = 0;
  std::string First;  // the first of them, with its size
  int64_t FirstBlocks = 0;
  int32_t Ended = 0;  // not filling: the number of the medium the first ended (the last)
};

struct TMediaPlan {
  // The media planned, the first always. The last may have taken nothing, and is then no medium:
  // what it looked at fits none, or cannot be copied.
  std::vector<TMediumPlan> Media;
  std::vector<uint8_t> MediumOf;  // by entry: the number of the medium that takes it, 0 for none
  // By entry: how the .cmd writes its line, for each entry the plan found the script can copy
  // (every entry a medium takes among them); kNone for the others.
  TLineFormTable Forms;
  int64_t Uncopyable = 0;  // files the script cannot copy
  // On no medium for lack of room, those larger than a medium among them; the first that did not
  // fit where one ended the last medium, with its size (no path when none did).
  int64_t NotTakenFiles = 0;
  int64_t NotTakenBlocks = 0;
  int64_t LargerThanMediumFiles = 0;
  std::string FirstNotTaken;
  int64_t FirstNotTakenBlocks = 0;
  // Not filling: the number of the medium that file ended (the last); 0 where none did.
  int32_t FirstNotTakenEnded = 0;
  // On no medium for what the last medium's records or entries held, by reason, as first met.
  std::vector<TNotHeld> NotHeld;
  // Not filling, where a file ended the last medium (FirstNotTakenEnded, or an Ended of NotHeld):
  // whether that medium, as it ended, would still take a file after it (filling would take it).
  bool FillingWouldTakeMore = false;

  // The files the script cannot copy for reason.
  int64_t UncopyableFor(TCannotCopy reason) const {
    int64_t n = 0;
    for (const TMediumPlan& medium : Media) {
      for (const TPlanStep& step : medium.Steps) {
        n += step.Kind == TStepKind::kCannotCopy && step.Reason == reason ? 1 : 0;
      }
    }
    return n;
  }

  // The media that took a file.
  size_t MadeCount() const {
    return !Media.empty() && Media.back().Files == 0 ? Media.size() - 1 : Media.size();
  }
};

}  // namespace veltrix
