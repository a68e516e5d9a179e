#include "verify/verify.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "util/checked.h"
#include "util/find.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/script_syntax.h"
#include "util/text.h"
#include "util/wildcard.h"

namespace veltrix {

namespace {

constexpr size_t kReadSize = size_t{1} << 20;  // each side read once, a MiB at a time

[[noreturn]] void Refuse(const std::string& message) {
  Console().WriteLn("Error: " + message);
  StopRun(1);
}

// A file the script copies: where it comes from and where it must be.
struct TCopyPair {
  std::string Source;
  std::string Dest;
  bool SourceFound = true;  // false: no source matched its pattern
};

struct TTally {
  int64_t Files = 0;
  int64_t Blocks = 0;
  int64_t Equal = 0;
  int64_t Missing = 0;
  int64_t Different = 0;
  int64_t Unreadable = 0;
  int64_t Extra = 0;
};

std::vector<std::string> ReadScriptLines(const std::string& name) {
  if (!FileExists(name)) {
    Refuse(name +
           " is not here: run VeltrixDate /V in the directory where the run left its "
           "files.");
  }
  TTextFile script(name, kRunFileBufferSize, TTextForm::kBytes);
  if (!script.TryOpenRead()) {
    Refuse(name + " cannot be read: " + Platform::Current().LastErrorText() + ".");
  }
  std::vector<std::string> lines;
  std::string line;
  std::string text;
  while (!script.Eof()) {
    CheckInterrupt();
    script.ReadLn(line);
    if (!Platform::Current().FromBatchText(line, text)) {
      Refuse(name + " is not a script VeltrixDate wrote: line " + std::to_string(lines.size() + 1) +
             " is not text of the command interpreter's code page.");
    }
    lines.push_back(text);
  }
  script.Close();
  return lines;
}

// The destination the script names, from its first copy: the destination directory less the
// source directory's part below its drive.
std::string DestPathOf(const std::vector<TScriptCommand>& commands) {
  for (const TScriptCommand& command : commands) {
    if (command.MakeDir) continue;
    std::string sourceDir;
    std::string destDir;
    if (command.Levels.empty()) {
      sourceDir = DirectoryPart(command.Source);
      destDir = command.Dest;
    } else {
      sourceDir = command.Base;
      destDir = command.Dest.substr(0, command.Dest.find("\\%%"));
    }
    std::string rest = sourceDir.substr(std::min(SourcePrefixLength(sourceDir), sourceDir.size()));
    if (!rest.empty() && rest.back() == '\\') rest.pop_back();
    if (rest.empty()) return destDir;
    if (destDir.size() > rest.size() + 1 &&
        SameIgnoringCase(destDir.substr(destDir.size() - rest.size()), rest)) {
      return destDir.substr(0, destDir.size() - rest.size() - 1);
    }
    return destDir;
  }
  return {};
}

// Puts root, when not empty, in place of the script's destination destPath at the start of dest.
void Rebase(std::string& dest, const std::string& destPath, const std::string& root) {
  if (root.empty() || dest.size() < destPath.size() ||
      !SameIgnoringCase(std::string_view(dest).substr(0, destPath.size()), destPath)) {
    return;
  }
  std::string_view base = root;
  if (!base.empty() && base.back() == '\\') base.remove_suffix(1);
  dest.replace(0, destPath.size(), base);
}

// The entries of dir (with its separator), by name and kind, in the order NTFS lists them: names
// compared with a to z upper-cased, then byte by byte.
std::vector<TNameEntry> ListedEntries(const std::string& dir) {
  std::vector<TNameEntry> entries;
  Platform::Current().ListNames(dir, entries);
  std::sort(entries.begin(), entries.end(), [](const TNameEntry& a, const TNameEntry& b) {
    int folded = CompareFolded<UpperAz>(a.Name, b.Name);
    return folded != 0 ? folded < 0 : a.Name < b.Name;
  });
  return entries;
}

// The entries of dir (with its separator) that pattern matches as the interpreter's copy, xcopy
// and for /d match it, of the kind asked for.
std::vector<std::string> Matches(const std::string& dir, std::string_view pattern,
                                 bool directories) {
  std::vector<std::string> found;
  const std::u16string p = Utf16Units(pattern);
  for (const TNameEntry& entry : ListedEntries(dir)) {
    if (entry.Directory != directories) continue;
    if (MatchesEitherRule(p, Utf16Units(entry.Name))) found.push_back(entry.Name);
  }
  return found;
}

std::string Substituted(std::string text, const std::map<std::string, std::string>& names) {
  for (const auto& [variable, name] : names) {
    for (size_t at = text.find(variable); at != std::string::npos;
         at = text.find(variable, at + name.size())) {
      text.replace(at, variable.size(), name);
    }
  }
  return text;
}

// The files a line copies, from the directory dir (with its separator) that source lies in.
void AddPairs(const std::string& source, const std::string& dest, std::vector<TCopyPair>& pairs) {
  std::string dir(DirectoryPart(source));
  std::string name = source.substr(dir.size());
  if (name.find('?') == std::string::npos) {
    pairs.push_back({source, dest + "\\" + name});
    return;
  }
  std::vector<std::string> found = Matches(dir, name, false);
  if (found.empty()) pairs.push_back({source, dest + "\\" + name, false});
  for (const std::string& match : found) pairs.push_back({dir + match, dest + "\\" + match});
}

// The files a block copies, from level on, where the levels before have named their directories.
void AddBlockPairs(const TScriptCommand& command, size_t level, const std::string& current,
                   std::map<std::string, std::string>& names, std::vector<TCopyPair>& pairs) {
  CheckInterrupt();
  if (level == command.Levels.size()) {
    AddPairs(current + Substituted(command.Source, names), Substituted(command.Dest, names), pairs);
    return;
  }
  const TScriptLevel& l = command.Levels[level];
  std::string dir = current;
  if (!l.Enter.empty()) dir += Substituted(l.Enter, names) + "\\";
  std::vector<std::string> found = Matches(dir, l.Pattern, true);
  if (found.empty()) {
    names[l.Variable] = l.Pattern;
    AddPairs(dir + Substituted(command.Source, names), Substituted(command.Dest, names), pairs);
    pairs.back().SourceFound = false;
    return;
  }
  for (const std::string& match : found) {
    names[l.Variable] = match;
    AddBlockPairs(command, level + 1, dir, names, pairs);
  }
}

// Reads up to a MiB into buffer: what one read gives. A file gives less than asked only at its end,
// so no second read is spent to learn it; a file system that gave less elsewhere would show as a
// size that differs, never as equal.
bool ReadChunk(PlatformFile& file, std::string& buffer, size_t& got) {
  got = 0;
  return file.Read(buffer.data(), buffer.size(), got);
}

// The offset of the first byte where a and b differ, or -1; memcmp finds whether they do.
int64_t FirstDifference(const char* a, const char* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return -1;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  }
}

// Compares one pair and writes its line when they are not equal.
void Compare(const TCopyPair& pair, TTextFile& report, TTally& tally, std::string& sourceBuffer,
             std::string& destBuffer) {
  Platform& platform = Platform::Current();
  // Made only for a line: most pairs are equal. The system's reason is taken before it.
  auto names = [&] { return "\"" + pair.Dest + "\" from \"" + pair.Source + "\""; };
  std::unique_ptr<PlatformFile> source =
      pair.SourceFound ? platform.OpenForReading(pair.Source) : nullptr;
  if (!source) {
    std::string why = pair.SourceFound ? platform.LastErrorText() : "no file matches";
    tally.Unreadable = CheckedAdd(tally.Unreadable, int64_t{1});
    report.WriteLn("Source missing or unreadable (" + why + "): " + names());
    return;
  }
  std::unique_ptr<PlatformFile> dest = platform.OpenForReading(pair.Dest);
  if (!dest) {
    const std::string why = platform.LastErrorText();
    // The source is still read, once, so that the summary's size is that of every file named.
    int64_t size = 0;
    for (size_t got = 1; got > 0 && ReadChunk(*source, sourceBuffer, got);) {
      size += static_cast<int64_t>(got);
    }
    tally.Blocks = CheckedAdd(tally.Blocks, size / BLOCK_SIZE + (size % BLOCK_SIZE > 0));
    if (FileExists(pair.Dest) || platform.DirectoryExists(pair.Dest)) {
      tally.Unreadable = CheckedAdd(tally.Unreadable, int64_t{1});
      report.WriteLn("Destination unreadable (" + why + "): " + names());
    } else {
      tally.Missing = CheckedAdd(tally.Missing, int64_t{1});
      report.WriteLn("Missing: " + names());
    }
    return;
  }
  int64_t offset = 0;
  int64_t firstDifference = -1;
  int64_t sourceSize = 0;
  int64_t destSize = 0;
  bool sourceEnded = false;
  bool destEnded = false;
  while (!sourceEnded || !destEnded) {
    CheckInterrupt();
    size_t s = 0;
    size_t d = 0;
    if (!sourceEnded && !ReadChunk(*source, sourceBuffer, s)) {
      tally.Unreadable = CheckedAdd(tally.Unreadable, int64_t{1});
      const std::string why = platform.LastErrorText();
      report.WriteLn("Source missing or unreadable (" + why + "): " + names());
      return;
    }
    if (!destEnded && !ReadChunk(*dest, destBuffer, d)) {
      tally.Unreadable = CheckedAdd(tally.Unreadable, int64_t{1});
      const std::string why = platform.LastErrorText();
      report.WriteLn("Destination unreadable (" + why + "): " + names());
      return;
    }
    if (firstDifference < 0) {
      int64_t at = FirstDifference(sourceBuffer.data(), destBuffer.data(), std::min(s, d));
      if (at >= 0) firstDifference = offset + at;
    }
    sourceSize += static_cast<int64_t>(s);
    destSize += static_cast<int64_t>(d);
    offset += static_cast<int64_t>(std::min(s, d));
    sourceEnded = sourceEnded || s < sourceBuffer.size();
    destEnded = destEnded || d < destBuffer.size();
  }
  tally.Blocks = CheckedAdd(tally.Blocks, sourceSize / BLOCK_SIZE + (sourceSize % BLOCK_SIZE > 0));
  if (sourceSize != destSize) {
    tally.Different = CheckedAdd(tally.Different, int64_t{1});
    report.WriteLn("Size differs (" + std::to_string(destSize) + " bytes, the source " +
                   std::to_string(sourceSize) + "): " + names());
  } else if (firstDifference >= 0) {
    tally.Different = CheckedAdd(tally.Different, int64_t{1});
    report.WriteLn("Different at byte " + std::to_string(firstDifference) + ": " + names());
  } else {
    tally.Equal = CheckedAdd(tally.Equal, int64_t{1});
  }
}

// The files the script names, folded, by their folded directory (with its separator): the extra
// check looks a directory up once, and then its names, kept in a list that is sorted once.
class TNamedFiles {
 public:
  void Add(const std::string& path) {
    std::string_view dir = DirectoryPart(path);
    if (last_ == nullptr || dir != lastDir_) {
      lastDir_ = dir;
      last_ = &byDir_[CaseFolded(lastDir_)];
    }
    last_->Names.push_back(CaseFolded(path.substr(dir.size())));
    last_->Sorted = false;
  }
  // Whether the script names the file foldedName in the directory foldedDir.
  bool Contains(const std::string& foldedDir, const std::string& foldedName) {
    auto dir = byDir_.find(foldedDir);
    if (dir == byDir_.end()) return false;
    std::vector<std::string>& names = dir->second.Names;
    if (!dir->second.Sorted) {
      std::sort(names.begin(), names.end());
      dir->second.Sorted = true;
    }
    return std::binary_search(names.begin(), names.end(), foldedName);
  }

 private:
  struct TDirectory {
    std::vector<std::string> Names;
    bool Sorted = false;
  };
  std::unordered_map<std::string, TDirectory> byDir_;
  std::string lastDir_;  // as spelled, the directory of the last file added
  TDirectory* last_ = nullptr;
};

// Lists every file below dir that the script does not name.
void ReportExtra(const std::string& dir, TNamedFiles& named, TTextFile& report, TTally& tally) {
  CheckInterrupt();
  const std::string withSeparator = AddBackslash(dir);
  const std::string foldedDir = CaseFolded(withSeparator);
  std::vector<std::string> subdirectories;
  for (const TNameEntry& entry : ListedEntries(withSeparator)) {
    if (entry.Directory) {
      subdirectories.push_back(withSeparator + entry.Name);
    } else if (!named.Contains(foldedDir, CaseFolded(entry.Name))) {
      tally.Extra = CheckedAdd(tally.Extra, int64_t{1});
      report.WriteLn("Extra: \"" + withSeparator + entry.Name + "\"");
    }
  }
  for (const std::string& subdirectory : subdirectories) {
    ReportExtra(subdirectory, named, report, tally);
  }
}

// The files the run's log says the script cannot copy, by design on no medium.
int64_t LeftOutByDesign() {
  if (!FileExists(RunState.LogFile.Name())) return 0;
  TTextFile log(RunState.LogFile.Name(), kRunFileBufferSize, TTextForm::kBytes);
  if (!log.TryOpenRead()) return 0;
  int64_t count = 0;
  std::string line;
  while (!log.Eof()) {
    log.ReadLn(line);
    if (line.starts_with(kCannotCopyLineStart)) ++count;
  }
  log.Close();
  return count;
}

}  // namespace

int32_t VerifyMedium(int32_t medium, const std::string& root) {
  const std::string scriptName = MediumFileName(kScriptName, medium);
  std::vector<std::string> lines = ReadScriptLines(scriptName);
  std::vector<TScriptCommand> commands;
  size_t badLine = 0;
  if (!ReadScript(lines, commands, badLine)) {
    Refuse(scriptName + " is not a script VeltrixDate wrote, or is cut short: line " +
           std::to_string(badLine) + " is none of its lines.");
  }
  const std::string destPath = DestPathOf(commands);
  if (destPath.empty()) Refuse(scriptName + " copies no file: there is nothing to verify.");
  std::string rootPath;
  if (!root.empty()) {
    rootPath = FullPathName(root);
    if (!Platform::Current().DirectoryExists(rootPath)) {
      Refuse("The root \"" + root + "\" does not exist.");
    }
  }

  TTextFile report("verifyfile.txt", kRunFileBufferSize);
  report.Create();
  TTally tally;
  TNamedFiles named;
  std::string sourceBuffer(kReadSize, '\0');
  std::string destBuffer(kReadSize, '\0');
  std::string shownDir;
  // Each command's files are found and compared before the next command's: no list of them all.
  std::vector<TCopyPair> pairs;
  for (const TScriptCommand& command : commands) {
    CheckInterrupt();
    if (command.MakeDir) continue;
    pairs.clear();
    std::map<std::string, std::string> names;
    if (command.Levels.empty()) {
      AddPairs(command.Source, command.Dest, pairs);
    } else {
      AddBlockPairs(command, 0, command.Base, names, pairs);
    }
    for (TCopyPair& pair : pairs) {
      CheckInterrupt();
      Rebase(pair.Dest, destPath, rootPath);
      named.Add(pair.Dest);
      std::string_view dir = DirectoryPart(pair.Dest);
      if (dir != shownDir) {
        shownDir = dir;
        Console().Write(PadRight(std::string(CharPrefix(shownDir, 78)), ' ', 78) + "\r");
      }
      tally.Files = CheckedAdd(tally.Files, int64_t{1});
      Compare(pair, report, tally, sourceBuffer, destBuffer);
    }
  }
  const std::string destRoot = rootPath.empty() ? destPath : rootPath;
  if (Platform::Current().DirectoryExists(destRoot)) ReportExtra(destRoot, named, report, tally);
  report.Close();

  std::string summary = "\r\nVerified " + Commaize(tally.Files) + " files, " +
                        Commaize(CheckedMul<int64_t>(tally.Blocks, 2)) +
                        "K: " + Commaize(tally.Equal) + " equal, " + Commaize(tally.Missing) +
                        " missing, " + Commaize(tally.Different) + " different, " +
                        Commaize(tally.Unreadable) + " unreadable";
  if (tally.Extra > 0) summary += "; " + Commaize(tally.Extra) + " extra";
  if (int64_t byDesign = LeftOutByDesign(); byDesign > 0) {
    summary += "; " + Commaize(byDesign) +
               " left out by design (\"Script cannot copy file\" in logfile.txt)";
  }
  Console().WriteLn(summary);
  if (tally.Equal != tally.Files) Console().WriteLn("See verifyfile.txt for each file.");
  return tally.Equal == tally.Files ? 0 : 1;
}

}  // namespace veltrix
