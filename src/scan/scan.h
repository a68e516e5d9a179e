// The directory tree scan: one entry in the list for every file of the source tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/locale_texts.h"
#include "records/catalogued.h"
#include "util/filelist.h"
#include "util/stringlist.h"
#include "util/textfile.h"
#include "winnames/wildcard.h"

namespace veltrix {

// A subdirectory waiting to be scanned while its parent's listing is finished.
struct Dir_Rec {
  std::string DirName;
  int32_t SeqNo = 0;
  Dir_Rec* Next = nullptr;
  Dir_Rec* Prev = nullptr;
};

// What the scan is asked to list.
struct TScanSource {
  std::string Root;  // the source directory, a full path in the program's form
  // The run's directory, full with its separator, as the scan spells its paths: the run's own
  // files there are no part of any plan. Empty when it is not known.
  std::string RunDirectory;
  // The catalog a check of the run's media adds to, full: never listed either, wherever it lies.
  // Empty when it is not known.
  std::string CatalogFile;
  // /G: the images its printed commands write in the run's directory are no part of a plan either.
  bool RunImages = false;
  // Files dated from this moment on (packed, compared without a sign) are counted as dated after
  // the clock.
  uint32_t FutureFrom = UINT32_MAX;
  // The exclude list's entries, upper-cased; null without one.
  const TStringList* Exclude = nullptr;
  // /I: the files the catalog's media hold, which the list leaves out; null without it.
  const TCataloguedFiles* Catalogued = nullptr;
};

// What the scan reads the tree with and writes its traces to, as it goes.
struct TScanIo {
  FileSystem& Files;
  LocaleTexts& Texts;  // which names the script can write
  TTextFile& Console;  // the progress line
  TTextFile& Log;      // logfile.txt
  TTextFile& List;     // listfile.txt
};

// What the scan found: the list, and what the selection and the warnings are told of it.
struct TScanResult {
  std::unique_ptr<TList> Files;  // one entry for every file listed, in the order found
  // The raw listings of the directories that hold a name the script cannot write.
  TWildcardListings WildcardListings;
  // Two entries of one directory may be one name to Windows (Index.html and index.html).
  bool NamesMayDifferOnlyInCase = false;
  int64_t UnlistableDirectories = 0;  // not listed, or listed only in part
  // Links not followed, whose targets are on no medium: to directories (junctions too), and to
  // nothing.
  int64_t LinksToDirectories = 0;
  int64_t DanglingLinks = 0;
  // Files dated from TScanSource::FutureFrom on: how many, and the newest of them, which a plan
  // looks at first, with its time.
  int64_t FutureFiles = 0;
  std::string FirstFutureFile;
  int32_t FirstFutureTime = 0;
  // /I: what the catalog's media hold and the list leaves out, by medium; and the first of them
  // by path and medium, for the log.
  std::vector<THeldFiles> AlreadyHeld;
  std::vector<std::pair<std::string, uint32_t>> AlreadyHeldNamed;
  std::unordered_set<std::string> ExcludeEntriesMatched;  // entries that left something out
  int32_t PendingMost = 0;  // the most pending-subdirectory records alive at once
};

// Lists source.Root, then its subdirectories depth first, writing the log's and the list file's
// lines and the progress line as it goes.
TScanResult ScanTree(const TScanSource& source, const TScanIo& io);

}  // namespace veltrix
