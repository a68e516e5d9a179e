// The run's process-wide state: what the start-up, the scan and the selection found, kept for the
// phases after them, the warnings and the summary, which src/main hands each what it works on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "records/catalogued.h"
#include "records/run_files.h"
#include "select/media_plan.h"
#include "select/script.h"
#include "util/blocks.h"
#include "util/filelist.h"
#include "util/stringlist.h"
#include "util/textfile.h"
#include "winnames/wildcard.h"

namespace veltrix {

struct TRunState {
  std::string SourcePath;  // first positional parameter, upper-cased
  std::string DestPath;    // second positional parameter, as typed
  // Media capacity in blocks; 64 bits wide so that every /S value a switch can give works.
  int64_t CapacityBlocks = 0;

  std::unique_ptr<TStringList> ExcludeList;  // only while HaveExcludeList
  bool HaveExcludeList = false;

  std::unique_ptr<TList> FileList;  // one entry for every file found

  int32_t DirRecCount = 0;  // pending-subdirectory records alive
  int32_t DirRecMax = 0;    // the most that were ever alive at once

  // What the selection planned for each medium, with what it left out and why; the media it made,
  // and the files written beside their scripts, not yet published.
  TMediaPlan Plan;
  TRunScripts Scripts;

  // What the console's warnings before the final message (or the refusal) tell of.
  std::vector<std::string> SwitchWarnings;  // a switch value not used, and what was used instead
  bool DefaultCapacity = false;             // no /S: the capacity in use is said all the same
  int64_t UnlistableDirectories = 0;        // not listed, or listed only in part
  // Links the scan did not follow, whose targets are on no medium: to directories (junctions too),
  // and to nothing.
  int64_t LinksToDirectories = 0;
  int64_t DanglingLinks = 0;
  std::vector<std::string> ExcludeEntriesUnmatched;  // once the scan has run
  // The destination is below the source, where it does not exist yet; and no exclude entry leaves
  // it out, so that the next run would back the backup up.
  bool DestinationBelowSource = false;
  bool DestinationInsideSource = false;
  // Files dated more than a day after the clock (a camera's clock set wrong), which every plan
  // takes by that date: from FutureFrom on, packed and compared without a sign, in the
  // calendar's order; how many, and the one the plan looks at first, with its time.
  uint32_t FutureFrom = UINT32_MAX;
  int64_t FutureFiles = 0;
  std::string FirstFutureFile;
  int32_t FirstFutureTime = 0;
  // The current directory, full, as the scan's paths spell it: the run's own files there are
  // never planned. Empty when it is not known.
  std::string RunDirectory;
  // The catalog a check of this run's media adds to (/K, or the one of the run's directory), full:
  // never planned either, wherever it lies, as its copy would differ once a medium is recorded.
  // Empty when it is not known.
  std::string CatalogFile;

  TWildcardListings WildcardListings;

  // Two entries of one source directory may be one name to Windows (Index.html and index.html):
  // the only way two paths of the tree can be one, so the selection looks for such pairs only
  // when the scan saw one.
  bool NamesMayDifferOnlyInCase = false;

  bool WantGraftList = false;  // /G on a system with paths of its own: each medium's ISO path list
  // A disc /S names: the capacity holds the records of its file systems beside the files, laid
  // out as the image of the path list lays them out, or as a disc burned from the destination.
  bool CountDiscRecords = false;
  TDiscLayout DiscLayout = TDiscLayout::kUdfBridge;
  // /SFREE or /C: each file and directory counted in whole clusters of this many bytes; 0 where
  // the capacity is counted in blocks alone.
  int64_t ClusterBytes = 0;
  bool VolumeIsFat = false;          // /SFREE on FAT12, 16 or 32: no file of 4 GiB or more
  std::string ClusterNote;           // the log's and the summary's words for the model
  int32_t DirectoriesAboveDest = 0;  // that the script makes above the destination
  int64_t VolumeFreeEntries = -1;  // the files and directories the volume has room for; -1: untold
  std::string FreeSpaceOf;  // /SFREE: the directory whose volume's free space is the capacity
  std::vector<std::string> FormatWarnings;  // a format of the scripts not written, and why

  // /I: the files the catalog's media hold, which the scan leaves out of the list; what it left
  // out, by the catalog's medium; and the log's lines for the first of them (path and medium).
  std::unique_ptr<TCataloguedFiles> Catalogued;
  std::vector<THeldFiles> AlreadyHeld;
  std::vector<std::pair<std::string, uint32_t>> AlreadyHeldNamed;
  std::vector<std::string> CatalogNotes;  // the console's lines of what the catalog did

  int32_t MediaWanted = 1;  // /N, 1 without it
  // /L given to the plan: each medium's label, with its number where /N asks for more than one;
  // empty without it. Planned: when the plan was made, YYYY-MM-DD HH:MM local.
  std::string LabelGiven;
  std::string Planned;
  // /F: each medium takes every file that still fits its room, and passes the others over to the
  // next medium.
  bool FillMedia = false;

  // A line or more per file goes to each: a larger buffer than the console's spares a system
  // call per line. The log still reaches the disk at every explicit flush.
  TTextFile LogFile{kLogName, kRunFileBufferSize};
  TTextFile ListFile{kListName, kRunFileBufferSize};
};

extern TRunState RunState;

// Gives every field its starting value again, closing nothing (a finished run's files are closed).
void ResetRunState();

}  // namespace veltrix
