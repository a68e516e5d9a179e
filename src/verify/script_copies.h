// The files a medium's script copies, read back by the one module that writes its lines, and
// found as the command interpreter finds them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "util/textfile.h"
#include "verify/verify_io.h"
#include "winnames/script_syntax.h"
#include "winnames/wildcard.h"

namespace veltrix {

// A file the script copies: where it comes from and where its copy must be.
struct TCopyPair {
  std::string Source;       // the source file's full path
  std::string Relative;     // the copy's path below the destination, names separated by '\'
  size_t Line = 0;          // the script's line of the command that copies it
  bool ByPattern = false;   // found through a wildcard of the command
  bool SourceFound = true;  // false: no entry of the source's directory matched the wildcard
};

// The script's lines in the program's text; refuses the verification when it is not there or is
// not text of the command interpreter's code page.
std::vector<std::string> ReadScriptLines(const std::string& name, const TVerifyIo& io);
// The same from script, open for reading, appended to lines: false, with why (the line and what is
// wrong with it), at a line longer than any the program writes or not in the code page. The lines
// end at the first that no script holds (MayBeScriptLine), which ReadScript then refuses.
bool ReadScriptLines(TTextFile& script, LocaleTexts& texts, std::vector<std::string>& lines,
                     std::string& why);

// The destination the script names, from its first copy: the destination directory less the
// source directory's part below its drive. Empty when it copies nothing.
std::string ScriptDestination(const std::vector<TScriptCommand>& commands);

// Where command copies from and into, each level's variable of a block standing for itself
// (%%A): what the plan's check compares, which needs no listing.
void CommandTemplate(const TScriptCommand& command, std::string& sourceDir, std::string& destDir);

// Finds the files each command copies, below destPath, the script's destination, listing the
// sources' directories on files.
class TScriptExpander {
 public:
  TScriptExpander(FileSystem& files, std::string destPath)
      : files_(files), destPath_(std::move(destPath)) {}
  const std::string& DestPath() const { return destPath_; }

  // The files command copies, appended to pairs: its own source for a plain line; for a wildcard,
  // each entry of the source's directory it matches in the directory's raw listing, or one pair
  // naming the pattern, SourceFound false, when none does.
  void Expand(const TScriptCommand& command, std::vector<TCopyPair>& pairs);
  // Notes a directory an MD line makes. The directories of a file system that ignores letter
  // case keep the spelling that first made them: a copy into the same directory spelled otherwise
  // lands there, and Relative spells it so.
  void MakeDir(const std::string& path);

 private:
  const TPatternListing& Listing(const std::string& dir);
  void AddPairs(const TScriptCommand& command, const std::string& source, const std::string& dest,
                bool byPattern, std::vector<TCopyPair>& pairs);
  void AddBlockPairs(const TScriptCommand& command, size_t level, const std::string& current,
                     std::vector<std::pair<std::string, std::string>>& names,
                     std::vector<TCopyPair>& pairs);
  // The copy's path below the destination of a file name copied into the directory dest.
  std::string RelativeOf(const std::string& dest, std::string_view name);

  FileSystem& files_;
  std::string destPath_;
  // The directories below the destination that MD lines made, by their place with letter case
  // folded ('\\' between names): as the first made them.
  std::unordered_map<std::string, std::string> made_;
  // The directories listed, up to a bound: the commands of a directory's files come newest first,
  // between those of others.
  std::unordered_map<std::string, TPatternListing> listings_;
  // The directory the last copy went into, and its place below the destination as RelativeOf
  // spells it: a directory's files are copied one after another. Unset by MakeDir.
  std::string lastDest_;
  std::string lastPlace_;
  bool lastInside_ = false;  // lastDest_ is below the destination, not the destination itself
  bool lastKnown_ = false;
};

}  // namespace veltrix
