/*
 * Reads an exclude file into upper-cased entries and matches them against directory paths during
 * the scan. LoadExcludeList reads the bytes, DecodeExcludeText turns them into text, and
 * LoadExcludeLines echoes each line and stores its entry. IsExcluded adds to matched every entry
 * that hits, so UnmatchedExcludeEntries can later report those that never did. A match is an entry
 * found anywhere in the path, not only at its start.
 */
#include "scan/exclude.h"

#include <memory>
#include <string_view>

#include "util/find.h"
#include "util/fullpath.h"
#include "util/run_refusal.h"
#include "util/text.h"
#include "util/whole_file.h"

namespace veltrix {

namespace {

// Marked noreturn: the error line is written and RefuseRun ends the run, so callers never continue
// past it.
[[noreturn]] void RefuseExcludeFile(TTextFile& console, const std::string& name,
                                    const std::string& why) {
  console.WriteLn("Error: Exclude file \"" + name + "\" " + why);
  RefuseRun(1);
}

// The whole file as its bytes; the run is refused when it cannot be read.
std::string ReadExcludeFile(FileSystem& files, const std::string& name, TTextFile& console) {
  std::unique_ptr<PlatformFile> file = files.OpenForReading(name);
  if (!file) RefuseExcludeFile(console, name, "cannot be read: " + files.LastErrorText());
  std::string bytes;
  // A read that fails partway is refused like a failed open, quoting the file system's last error
  // text.
  if (!ReadToEnd(*file, bytes)) {
    RefuseExcludeFile(console, name, "cannot be read: " + files.LastErrorText());
  }
  file->Close();
  return bytes;
}

}  // namespace

bool DecodeExcludeText(std::string bytes, std::string& text) {
  std::string_view b = bytes;
  // The mark itself is dropped from the text. Each two-byte mark selects the byte order passed to
  // Utf16ToUtf8.
  if (b.starts_with("\xEF\xBB\xBF")) {
    text = bytes.substr(3);
  } else if (b.starts_with("\xFF\xFE")) {
    text = Utf16ToUtf8(b.substr(2), false);
  } else if (b.starts_with("\xFE\xFF")) {
    text = Utf16ToUtf8(b.substr(2), true);
  } else if (b.find('\0') != std::string_view::npos) {
    return false;
  } else {
    text = std::move(bytes);
  }
  return true;
}

bool LoadExcludeList(FileSystem& files, const std::string& name, const TExcludeReading& into) {
  // A missing file is not an error: it just yields no list.
  if (!FileExists(files, name)) return false;
  std::string text;
  if (!DecodeExcludeText(ReadExcludeFile(files, name, into.Console), text)) {
    RefuseExcludeFile(into.Console, name,
                      "holds NUL bytes and no byte-order mark: save it as UTF-8 or ANSI text");
  }
  return LoadExcludeLines(name, std::move(text), into);
}

bool LoadExcludeLines(const std::string& name, std::string text, const TExcludeReading& into) {
  TTextFile file(name);
  file.OpenReadText(std::move(text), into.Texts);
  while (!file.Eof()) {
    std::string line = file.ReadLn();
    into.Console.WriteLn("Excluded Path: \"" + line + "\"");
    // Entries are upper-cased to match the upper-cased path that IsExcluded searches.
    std::string entry = UpperCase(TrimControls(line));
    // Conversion applies only to system-form sources and only to entries holding '/'. Other
    // entries stay as typed.
    if (into.SystemForms && entry.find('/') != std::string::npos) {
      entry = InProgramForm(entry);
      // The root in Linux form (/, //) is in every path: it would leave out every directory.
      if (entry == "\\" || entry == "Z:\\") {
        into.Warnings.push_back("Warning: exclude entry \"" + line +
                                "\" names the root, which every directory is below; "
                                "it was ignored");
        continue;
      }
    }
    // Every line is echoed, but a line that is empty after trimming adds no entry.
    if (!entry.empty()) into.List.Add(std::move(entry));
  }
  file.Close();
  into.Console.WriteLn();
  // The count covers the whole list, including any entries it held before this file was read.
  return into.List.Count() > 0;
}

std::vector<std::string> UnmatchedExcludeEntries(const TStringList& list,
                                                 const std::unordered_set<std::string>& matched,
                                                 const std::string& destination) {
  std::vector<std::string> unmatched;
  for (const std::string& entry : list) {
    // An entry that leaves out a destination below the source matches it once it is made.
    if (!matched.contains(entry) && destination.find(entry) == std::string::npos) {
      unmatched.push_back(entry);
    }
  }
  return unmatched;
}

bool IsExcluded(const TStringList* list, const std::string& path,
                std::unordered_set<std::string>& matched) {
  if (list == nullptr) return false;
  std::string upper = UpperCase(path);
  // Every entry is tried, so that each one that excludes something is known.
  bool excluded = false;
  for (const std::string& entry : *list) {
    if (upper.find(entry) != std::string::npos) {
      excluded = true;
      matched.insert(entry);
    }
  }
  return excluded;
}

}  // namespace veltrix
