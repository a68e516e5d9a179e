// Wildcards as the command interpreter's copy, xcopy and for /d hand them to the file system, so
// that the script can reach a name its code page cannot write: each character it lacks stands as
// '?' in a pattern, and the pattern is used only where it picks that one entry of its directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "winnames/short_names.h"

namespace veltrix {

// Whether name matches pattern (UTF-16 units, '?' the only wildcard) by Windows' rules:
// FindFirstFileExW makes each '?' a DOS_QM, which matches one unit other than a dot, or none at a
// dot or at the end of the name, and a '.' before a '?' a DOS_DOT, which matches a dot, or none at
// the end of the name; letters compare with their case folded as the file system folds it.
bool MatchesWindowsPattern(std::u16string_view pattern, std::u16string_view name);
// The same where '?' takes exactly one unit, as Wine's command interpreter takes it.
bool MatchesOneUnitPattern(std::u16string_view pattern, std::u16string_view name);

// Whether name may match pattern where the script runs: by Windows' rules or by Wine's.
bool MatchesEitherRule(std::u16string_view pattern, std::u16string_view name);

// Whether the command interpreter may take an entry of this kind for a directory (for /d lists
// it) or for a file (copy and xcopy take it). A link stands for what it names; a dangling link
// counts as either, and a FIFO, socket or device as a file, which Wine takes it for.
bool SeenAsDirectory(TEntryKind kind);
bool SeenAsFile(TEntryKind kind);

// A directory's raw listing (FileSystem::ListEntries) as the command interpreter's wildcards see
// it: every entry by its long name and by its short name, the one the file system tells or, where
// the platform cannot tell it, any Windows or Wine may give it.
class TPatternListing {
 public:
  TPatternListing() = default;
  // complete: the directory was listed to its end. windowsShortNames: the short names the platform
  // does not tell may be made by Windows' rules as well as Wine's
  // (FileSystem::ShortNamesByWindowsRules).
  TPatternListing(std::vector<TNameEntry> entries, bool complete, bool windowsShortNames);
  TPatternListing(TPatternListing&&) noexcept;
  TPatternListing& operator=(TPatternListing&&) noexcept;
  ~TPatternListing();

  bool Complete() const { return complete_; }
  const std::vector<TNameEntry>& Entries() const { return entries_; }

  // The names of the entries of the kind asked for (directories, or files) that pattern (UTF-8)
  // may match where the script runs, in the listing's order.
  std::vector<std::string> Matching(std::string_view pattern, bool directories) const;
  // Whether pattern matches name, an entry of the kind asked for, and may match no other.
  bool PicksOnly(std::string_view pattern, std::string_view name, bool directories) const;

 private:
  struct TNames;
  struct TPattern;
  bool OfKind(size_t entry, bool directories) const;
  // Calls found(entry) for each entry of the kind asked for whose short name pattern may match,
  // until it gives true; true then. An entry may be found more than once.
  template <typename Found>
  bool ForEachByShortName(const TPattern& pattern, bool directories, Found found) const;
  // Calls found(entry) for each entry of the kind asked for whose long name pattern matches, until
  // it gives true; true then.
  template <typename Found>
  bool ForEachByLongName(const TPattern& pattern, bool directories, Found found) const;

  std::vector<TNameEntry> entries_;
  std::vector<TNames> names_;       // by entry
  std::vector<uint32_t> byEnding_;  // the entries in the order of their names read from the end
  // The entries in the order of their names read from their unit k on, by k: made as a pattern
  // first asks for one.
  const std::vector<uint32_t>& ByStartAt(size_t k) const;
  mutable std::vector<std::vector<uint32_t>> byStartAt_;
  std::vector<TShortNameForms> forms_;  // each entry's where the platform tells no short names
  std::vector<uint32_t> unreadable_;    // the entries whose names are no UTF-8
  std::vector<uint32_t> anyReading_;    // of those, the ones any pattern may match
  std::vector<uint32_t> told_;          // the entries whose short names the platform told
  std::vector<std::vector<uint32_t>> byForms_;  // the entries of each of forms_
  bool complete_ = true;
};

// The raw listings of each source directory that holds a name the script's code page cannot
// write, by the directory's path with its separator: what a wildcard that stands for such a name
// must not match as well.
using TWildcardListings = std::unordered_map<std::string, TPatternListing>;

}  // namespace veltrix
