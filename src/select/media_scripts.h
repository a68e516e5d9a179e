// Every format of a medium's plan: its .cmd, its record, and on a system with a shell of its own
// its .sh and, with /G, its ISO path list. Each is written whole under a name of its own, for
// PublishScripts to give it its name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "records/medium_record.h"
#include "select/destinations.h"
#include "select/line_forms.h"
#include "select/media_plan.h"
#include "select/medium_files.h"
#include "select/script.h"
#include "util/filelist.h"
#include "util/textfile.h"

namespace veltrix {

// Gives each entry of list, newest first, the medium plan chose for it (TListItem::Medium and
// Included), as the size report reads it, and returns the destinations of each of the media
// (how many the run made, by number), with the directories of its files added, their MD lines'
// list in order's order.
std::vector<TDestinations> PlaceFilesOnMedia(TList& list, const TMediaPlan& plan,
                                             const std::string& destPath, size_t media,
                                             LocaleTexts& order);

// One medium as its formats are written: its files, its record's lines before its files', the
// system's own roots, and where its files go.
struct TMediumWriteJob {
  const TMediumFiles& Files;
  const TMediumRecord& Head;
  // The system's own paths, for the .sh (where the destination has one too) and the ISO path
  // list; null where the system has none (Windows, which has the .cmd alone).
  const TNativeRoots* Roots;
  bool WantGraftList;  // /G
  TTextFile& Script;   // its .cmd, named; created here
  // Each file written whole beside the .cmd is added here as it is closed, for the scripts'
  // publishing, or their removal after a failure.
  std::vector<TSideFile>& SideFiles;
};

// Writes every format of the medium on files, with forms as the selection decided them. A failure
// leaves no side file but those already added to job.SideFiles.
void WriteMediumFormats(const TMediumWriteJob& job, TLineForms& forms, FileSystem& files);

}  // namespace veltrix
