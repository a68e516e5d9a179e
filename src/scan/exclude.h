// The exclude list: source paths, or fragments of them, whose subtrees the scan leaves out.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"
#include "util/stringlist.h"
#include "util/textfile.h"

namespace veltrix {

// Where an exclude file's entries go as it is read.
struct TExcludeReading {
  // Whether the source is a path of the system's own form (POSIX), where an entry with '/' is read
  // as one too.
  bool SystemForms = false;
  LocaleTexts& Texts;                  // what the file's text is read as
  TTextFile& Console;                  // echoes every line
  TStringList& List;                   // receives the entries, upper-cased
  std::vector<std::string>& Warnings;  // an entry ignored, and why
};

// Reads the file name on files, echoes every line on the console and fills the list; true when
// the list then holds at least one entry. A file that cannot be read or decoded refuses the run.
bool LoadExcludeList(FileSystem& files, const std::string& name, const TExcludeReading& into);
// The text of an exclude file's bytes: decoded by its byte-order mark (what Notepad's "UTF-8 with
// BOM" and "Unicode" and PowerShell's > write), or the bytes as they are without one. False for
// NUL bytes without a mark: UTF-16 whose byte order cannot be told, which would exclude nothing.
bool DecodeExcludeText(std::string bytes, std::string& text);
// The second half of LoadExcludeList, on the decoded text of the file called name.
bool LoadExcludeLines(const std::string& name, std::string text, const TExcludeReading& into);
// True when an entry of list (null: none) occurs anywhere in the upper-cased path of a
// subdirectory; every entry that does is added to matched.
bool IsExcluded(const TStringList* list, const std::string& path,
                std::unordered_set<std::string>& matched);
// The entries, as upper-cased, that matched does not hold, in the list's order; but for those that
// occur in destination (upper-cased; empty when it is not below the source), which is made after
// the scan.
std::vector<std::string> UnmatchedExcludeEntries(const TStringList& list,
                                                 const std::unordered_set<std::string>& matched,
                                                 const std::string& destination);

}  // namespace veltrix
