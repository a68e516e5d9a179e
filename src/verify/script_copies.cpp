/*
 * Reads a medium's script back into lines and turns its copy commands into TCopyPair entries.
 * ReadScriptLines stops at the first line no script holds. CommandTemplate and ScriptDestination
 * work from the commands alone and list no directory. TScriptExpander must see each MD line
 * through MakeDir before the copies that follow it, because RelativeOf spells a directory the way
 * made_ holds it. Expand walks a block's levels depth first, and each directory's listing comes
 * from a cache of up to 64.
 */
#include "verify/script_copies.h"

#include <algorithm>

#include "platform/case_fold.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "verify/refusal.h"
#include "winnames/wildcard.h"

namespace veltrix {

namespace {

using TNames = std::vector<std::pair<std::string, std::string>>;  // %%A and what it stands for

// text with each level's variable replaced by what it stands for, in one pass, so that a name
// found for one variable is never read as another.
std::string Substituted(std::string_view text, const TNames& names) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto it = std::find_if(names.begin(), names.end(), [&](const auto& name) {
      return text.substr(i, name.first.size()) == name.first;
    });
    if (it == names.end()) {
      out += text[i++];
    } else {
      out += it->second;
      i += it->first.size();
    }
  }
  return out;
}

void SetName(TNames& names, const std::string& variable, const std::string& name) {
  for (auto& known : names) {
    if (known.first == variable) {
      known.second = name;
      return;
    }
  }
  names.emplace_back(variable, name);
}

// What pattern matches in listing; nothing, so that the check fails, when the directory could not
// be listed to its end, where an entry it also matches may have been left unseen.
std::vector<std::string> Found(const TPatternListing& listing, const std::string& pattern,
                               bool directories) {
  if (!listing.Complete()) return {};
  return listing.Matching(pattern, directories);
}

}  // namespace

bool ReadScriptLines(TTextFile& script, LocaleTexts& texts, std::vector<std::string>& lines,
                     std::string& why) {
  std::string line;
  // Longer than any line the program writes: two paths of 259 UTF-16 units, in a code page of up
  // to two bytes a character.
  constexpr size_t kLongestLine = 16 * 1024;
  while (!script.Eof()) {
    CheckInterrupt();
    // Counted from the lines already held, so a caller that appends to a filled vector gets
    // numbers past them.
    const std::string at = "line " + std::to_string(lines.size() + 1);
    if (!script.ReadLn(line, kLongestLine)) {
      why = at + " is longer than any it writes";
      return false;
    }
    // Converted into its place among the lines, not copied there.
    if (!texts.FromBatchText(line, lines.emplace_back())) {
      // The place emplace_back made is dropped, so on false, lines holds only lines that were
      // converted.
      lines.pop_back();
      why = at + " is not text of the command interpreter's code page";
      return false;
    }
    // Where a line is none of a script's, reading stops: the script is refused at it, and a
    // device that never ends (a link to /dev/urandom) is read no further.
    if (!MayBeScriptLine(lines.back())) break;
  }
  return true;
}

std::vector<std::string> ReadScriptLines(const std::string& name, const TVerifyIo& io) {
  if (!FileExists(io.Files, name)) {
    RefuseVerification(name +
                       " is not here: run VeltrixDate /V in the directory where the run left its "
                       "files.");
  }
  TTextFile script(name, kRunFileBufferSize, TTextForm::kBytes);
  if (!script.TryOpenRead(io.Files)) {
    RefuseVerification(name + " cannot be read: " + io.Files.LastErrorText() + ".");
  }
  std::vector<std::string> lines;
  std::string why;
  if (!ReadScriptLines(script, io.Texts, lines, why)) {
    RefuseVerification(name + " is not a script VeltrixDate wrote: " + why + ".");
  }
  script.Close();
  return lines;
}

void CommandTemplate(const TScriptCommand& command, std::string& sourceDir, std::string& destDir) {
  if (command.Levels.empty()) {
    sourceDir = DirectoryPart(command.Source);
    destDir = command.Dest;
    return;
  }
  TNames names;
  std::string current = command.Base;
  for (const TScriptLevel& level : command.Levels) {
    // Enter is substituted with the names set by the levels above it only, and each variable is
    // then set to itself, so the text keeps %%A as written: Base C:\S\, with a first level
    // entering nothing and a second entering %%A, gives current C:\S\%%A\.
    if (!level.Enter.empty()) current += Substituted(level.Enter, names) + "\\";
    SetName(names, level.Variable, level.Variable);
  }
  sourceDir = DirectoryPart(current + Substituted(command.Source, names));
  destDir = Substituted(command.Dest, names);
}

std::string ScriptDestination(const std::vector<TScriptCommand>& commands) {
  for (const TScriptCommand& command : commands) {
    // MD commands name no source, so the first copying command alone decides, whatever follows it.
    if (command.MakeDir) continue;
    std::string sourceDir;
    std::string destDir;
    CommandTemplate(command, sourceDir, destDir);
    std::string rest = sourceDir.substr(std::min(SourcePrefixLength(sourceDir), sourceDir.size()));
    if (!rest.empty() && rest.back() == '\\') rest.pop_back();
    if (rest.empty()) return destDir;
    if (destDir.size() > rest.size() + 1 &&
        destDir.compare(destDir.size() - rest.size(), rest.size(), rest) == 0) {
      return destDir.substr(0, destDir.size() - rest.size() - 1);
    }
    return destDir;
  }
  return {};
}

void TScriptExpander::MakeDir(const std::string& path) {
  // Forgets the cached place of the last destination, since the spelling made_ gives it may change
  // below.
  lastKnown_ = false;
  // Only paths strictly below destPath_ and joined to it by '\' are noted. The index check stays
  // in range because path is longer than destPath_.
  if (path.size() <= destPath_.size() + 1 || path.compare(0, destPath_.size(), destPath_) != 0 ||
      path[destPath_.size()] != '\\') {
    return;  // the destination itself, or above it
  }
  const std::string_view below = std::string_view(path).substr(destPath_.size() + 1);
  // Each directory from the top: one made before keeps its spelling, one new takes it below its
  // parent's.
  for (size_t end = below.find('\\');; end = below.find('\\', end + 1)) {
    const std::string_view place = below.substr(0, end);
    auto [spelled, added] = made_.try_emplace(CaseFolded(place));
    if (added) {
      const size_t split = place.rfind('\\');
      if (split != std::string_view::npos) {
        spelled->second = made_.at(CaseFolded(place.substr(0, split))) + "\\";
      }
      spelled->second += place.substr(split == std::string_view::npos ? 0 : split + 1);
    }
    if (end == std::string_view::npos) break;
  }
}

std::string TScriptExpander::RelativeOf(const std::string& dest, std::string_view name) {
  if (!lastKnown_ || dest != lastDest_) {
    lastDest_ = dest;
    lastKnown_ = true;
    lastInside_ = dest.size() > destPath_.size() &&
                  dest.compare(0, destPath_.size(), destPath_) == 0 &&
                  dest[destPath_.size()] == '\\';
    if (lastInside_) {
      const std::string_view below = std::string_view(dest).substr(destPath_.size() + 1);
      auto made = made_.find(CaseFolded(below));
      // A directory no MD line made keeps the spelling the copy gives it: with made_ holding
      // Foo\bar, dest E:\B\FOO\BAR and name x.jpg give Foo\bar\x.jpg.
      lastPlace_ = made != made_.end() ? made->second : std::string(below);
      lastPlace_ += '\\';
    }
  }
  // Any dest not strictly below destPath_, the destination itself included, yields the bare name.
  if (!lastInside_) return std::string(name);  // the destination itself
  std::string relative;
  relative.reserve(lastPlace_.size() + name.size());
  relative += lastPlace_;
  relative += name;
  return relative;
}

const TPatternListing& TScriptExpander::Listing(const std::string& dir) {
  constexpr size_t kListingsKept = 64;
  auto known = listings_.find(dir);
  if (known != listings_.end()) return known->second;
  // At the bound every listing is dropped at once, not only the oldest. The reference returned
  // lasts only until a call that fills the cache, which is why callers copy what Found returns
  // before they list again.
  if (listings_.size() == kListingsKept) listings_.clear();
  std::vector<TNameEntry> entries;
  const bool complete = files_.ListEntries(dir, entries);
  SortAsListed(entries);
  const bool windowsShortNames = files_.ShortNamesByWindowsRules(dir);
  return listings_.emplace(dir, TPatternListing(std::move(entries), complete, windowsShortNames))
      .first->second;
}

void TScriptExpander::AddPairs(const TScriptCommand& command, const std::string& source,
                               const std::string& dest, bool byPattern,
                               std::vector<TCopyPair>& pairs) {
  const std::string_view name = std::string_view(source).substr(DirectoryPart(source).size());
  // A name with no '?' is taken as one file, as written, and whether it exists is not looked at
  // here.
  if (name.find('?') == std::string_view::npos) {
    pairs.push_back({source, RelativeOf(dest, name), command.Line, byPattern, true});
    return;
  }
  const std::string dir(DirectoryPart(source));
  std::vector<std::string> found = Found(Listing(dir), std::string(name), false);
  // A pattern that matches nothing still yields one pair, so the command does not drop out of
  // pairs.
  if (found.empty()) pairs.push_back({source, RelativeOf(dest, name), command.Line, true, false});
  for (const std::string& match : found) {
    pairs.push_back({dir + match, RelativeOf(dest, match), command.Line, true, true});
  }
}

void TScriptExpander::AddBlockPairs(const TScriptCommand& command, size_t level,
                                    const std::string& current, TNames& names,
                                    std::vector<TCopyPair>& pairs) {
  CheckInterrupt();
  if (level == command.Levels.size()) {
    AddPairs(command, current + Substituted(command.Source, names),
             Substituted(command.Dest, names), true, pairs);
    return;
  }
  const TScriptLevel& l = command.Levels[level];
  std::string dir = current;
  if (!l.Enter.empty()) dir += Substituted(l.Enter, names) + "\\";
  std::vector<std::string> found = Found(Listing(dir), l.Pattern, true);
  if (found.empty()) {
    // With no matching directory the variable stands for its pattern and one pair is made.
    // AddPairs always appends at least one, so back() is this command's last pair, marked not
    // found.
    SetName(names, l.Variable, l.Pattern);
    AddPairs(command, dir + Substituted(command.Source, names), Substituted(command.Dest, names),
             true, pairs);
    pairs.back().SourceFound = false;
    return;
  }
  for (const std::string& match : found) {
    SetName(names, l.Variable, match);
    // names is shared down the recursion, and each match overwrites this level's variable before
    // its subtree is expanded.
    AddBlockPairs(command, level + 1, dir, names, pairs);
  }
}

void TScriptExpander::Expand(const TScriptCommand& command, std::vector<TCopyPair>& pairs) {
  if (command.Levels.empty()) {
    AddPairs(command, command.Source, command.Dest, false, pairs);
    return;
  }
  TNames names;
  AddBlockPairs(command, 0, command.Base, names, pairs);
}

}  // namespace veltrix
