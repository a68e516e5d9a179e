// The plan of a run's media and the scripts written from it, on a tree held in memory: whatever the
// script's code page, the capacity and the number of media, each file of the tree is copied by one
// medium's .cmd and .sh to its place below the destination, in the form the plan decided, or named
// in the log as one no medium takes; never dropped without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "records/log_lines.h"
#include "records/run_files.h"
#include "scan/scan.h"
#include "select/cannot_copy.h"
#include "select/cmd_script.h"
#include "select/destinations.h"
#include "select/line_forms.h"
#include "select/media_scripts.h"
#include "select/medium_files.h"
#include "select/planner.h"
#include "select/selection.h"
#include "select/selection_log.h"
#include "select/shell_script.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/textfile.h"
#include "verify/script_copies.h"
#include "winnames/script_syntax.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;
using testing::MemoryTime;
using testing::TMemoryTime;

// A file of the tree below C:\SRC.
struct TTreeFile {
  std::string Relative;
  int64_t Bytes;
  TMemoryTime Time;
  uint32_t Attr = 0;
};

// Newest first; blocks of 2048 bytes: 1, 2, 1, 1, 1, 1, 1, 50, 1, 3.
const std::vector<TTreeFile>& Tree() {
  static const std::vector<TTreeFile> tree = {
      {"new.txt", 2000, MemoryTime(2026, 12, 10)},
      {"M\xC3\xBCsik\\lied.mp3", 4000, MemoryTime(2026, 12, 9)},  // Müsik
      {"Docs\\Sub\\deep.txt", 100, MemoryTime(2026, 12, 8)},
      {"Docs\\na\xC3\xAFve.txt", 2048, MemoryTime(2026, 12, 7)},  // naïve
      {"Docs\\hidden.sys", 10, MemoryTime(2026, 12, 6), faHidden},
      {"Fotos\\\xFF.jpg", 1000, MemoryTime(2026, 12, 5)},  // a byte that is no UTF-8
      {"Fotos\\a.jpg", 1000, MemoryTime(2026, 12, 4)},     // which "?.jpg" matches too
      {"big.iso", 50 * 2048, MemoryTime(2026, 12, 3)},
      {"Docs\\a|b.txt", 1, MemoryTime(2026, 12, 2)},  // no Windows name
      {"Docs\\old.txt", 3 * 2048, MemoryTime(2026, 1, 1)},
  };
  return tree;
}

constexpr const char* kSource = "C:\\SRC\\";
constexpr const char* kDest = "D:\\BAK";

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct TCase {
  const char* What;
  std::vector<std::string> Lacking;  // what the script's code page cannot write
  std::vector<std::string> Unseen;   // what the interpreter cannot see in a name
  int64_t CapacityBlocks;
  int32_t Media;
  bool Fill;
  // What became of each file of the tree, in its order: the medium that copies it and how (c a
  // copy line, x an xcopy line, b through a wildcard); !r or !p the script cannot copy it (it
  // cannot read it back; no wildcard picks it alone); L larger than a medium; - no medium took it.
  const char* Outcomes;
};

// One medium's scripts, as lines.
struct TMediumScripts {
  std::vector<std::string> Cmd;
  std::vector<std::string> Sh;
};

struct TRun {
  TMediaPlan Plan;
  std::vector<TMediumScripts> Media;
  std::vector<std::string> Log;
  bool EntriesUntouched = true;  // planning left every entry as it was
};

class PlanAndScripts : public ::testing::Test {
 protected:
  PlanAndScripts() {
    fs_.AddDirectory("C:\\RUN");
    fs_.SetCurrentDirectory("C:\\RUN");
    for (const TTreeFile& f : Tree()) {
      fs_.AddSizedFile(kSource + f.Relative, f.Bytes, f.Time, f.Attr);
    }
  }

  // Scans the tree, plans the media and writes each medium's .cmd and .sh and the selection's
  // log, as a run does.
  TRun Run(const TCase& c) {
    TRun run;
    MemoryTexts texts(c.Lacking, c.Unseen);
    TTextFile console("C:\\RUN\\console.txt");
    TTextFile scanLog("C:\\RUN\\scan.txt");
    TTextFile listFile("C:\\RUN\\listfile.txt");
    for (TTextFile* file : {&console, &scanLog, &listFile}) file->Create(fs_, texts);
    TScanSource source;
    source.Root = "C:\\SRC";
    TScanResult found = ScanTree(source, {fs_, texts, console, scanLog, listFile});
    for (TTextFile* file : {&console, &scanLog, &listFile}) file->Close();
    TList& list = *found.Files;
    SortFileList(list,
                 [](const TListItem& a, const TListItem& b) { return CompareByTimeDesc(a, b); });

    TLineForms forms(texts, list, {kSource, kDest, &found.WildcardListings, &fs_});
    const TPlanPolicy policy{c.CapacityBlocks, c.Media, c.Fill, found.NamesMayDifferOnlyInCase};
    run.Plan = PlanMedia(list, policy, forms);
    for (const TListItem* item : list) {
      run.EntriesUntouched &= item->Form == 0 && item->Medium == 0 && !item->Included;
    }

    TTextFile log("C:\\RUN\\logfile.txt");
    log.Create(fs_, texts);
    TDateTimeTexts dates(texts.LocaleSettings());
    for (size_t m = 0; m < run.Plan.Media.size(); ++m) {
      WriteSelectionLog(run.Plan, m, list, c.CapacityBlocks, dates, log);
    }
    log.Close();
    run.Log = Lines(fs_.Contents("C:\\RUN\\logfile.txt"), "\r\n");

    // Each medium's formats, as the run writes them: its files placed, then its .cmd, its .sh and
    // its record in one pass.
    const size_t made = run.Plan.MadeCount();
    std::vector<TDestinations> dirs = PlaceFilesOnMedia(list, run.Plan, kDest, made, texts);
    const TNativeRoots roots{"/src", "/bak", "/run", true, std::string(kSource).size()};
    for (size_t m = 0; m < made; ++m) {
      dirs[m].Settle();
      const int32_t number = run.Plan.Media[m].Number;
      const TMediumFiles files{number, run.Plan.Media[m], list, dirs[m], "Test"};
      TMediumRecord head;
      head.Number = number;
      head.Media = static_cast<int32_t>(made);
      head.SourceRoot = kSource;
      head.Destination = kDest;
      const std::string cmdName = "C:\\RUN\\" + std::to_string(number) + ".cmd";
      TTextFile cmd(cmdName, kRunFileBufferSize, TTextForm::kBytes);
      std::vector<TSideFile> sideFiles;
      WriteMediumFormats({files, head, &roots, false, cmd, sideFiles}, forms, fs_);
      cmd.Close();
      std::string sh;
      for (const TSideFile& side : sideFiles) {
        if (side.FinalName == MediumFileName(kShellScriptName, number)) {
          sh = fs_.Contents("C:\\RUN\\" + side.PartialName);
        }
      }
      run.Media.push_back({Lines(fs_.Contents(cmdName), "\r\n"), Lines(sh, "\n")});
    }
    return run;
  }

  MemoryFileSystem fs_;
};

// A file a script copies: by which medium, how, and to where below the destination.
struct TCopied {
  int32_t Medium;
  char Form;
  std::string Relative;
};

// Reads the .cmd back as a check of a medium does, finding what each command copies on the tree;
// checks on the way that every directory is made before a file is copied into it.
void ReadCmd(MemoryFileSystem& fs, int32_t medium, const std::vector<std::string>& lines,
             std::map<std::string, std::vector<TCopied>>& copied) {
  std::vector<TScriptCommand> commands;
  size_t badLine = 0;
  ASSERT_TRUE(ReadScript(lines, commands, badLine))
      << "line " << badLine << ": " << lines[badLine - 1];
  TScriptExpander expander(fs, kDest);
  std::set<std::string> made;  // the directories MD lines made, folded, and the blocks' templates
  auto blockKey = [](const TScriptCommand& command) {
    std::string key = command.Base;
    for (const TScriptLevel& level : command.Levels) key += "|" + level.Enter + "|" + level.Pattern;
    return key + "|" + CaseFolded(command.Dest);
  };
  bool copying = false;
  for (const TScriptCommand& command : commands) {
    if (command.MakeDir) {
      EXPECT_FALSE(copying) << "an MD after a copy, line " << command.Line;
      made.insert(command.Levels.empty() ? CaseFolded(command.Dest) : blockKey(command));
      if (command.Levels.empty()) expander.MakeDir(command.Dest);
      continue;
    }
    copying = true;
    EXPECT_TRUE(
        made.contains(command.Levels.empty() ? CaseFolded(command.Dest) : blockKey(command)))
        << "a copy into a directory no MD made before it, line " << command.Line;
    std::vector<TCopyPair> pairs;
    expander.Expand(command, pairs);
    EXPECT_EQ(pairs.size(), 1u) << "line " << command.Line;
    for (const TCopyPair& pair : pairs) {
      EXPECT_TRUE(pair.SourceFound) << pair.Source;
      const char form = !command.Levels.empty() || pair.ByPattern ? 'b' : command.Xcopy ? 'x' : 'c';
      copied[pair.Source].push_back({medium, form, pair.Relative});
    }
  }
}

// Reads the .sh back: each file it copies, by its source in the program's form, and where to below
// the destination.
std::map<std::string, std::string> ReadSh(const std::vector<std::string>& lines) {
  static const std::regex function(
      R"(^(d\d+)\(\) \{ copy_file '/src/([^']*)'"\$1" '/bak/([^']*)'; \}$)");
  static const std::regex copy(R"(^(d\d+) '([^']*)'$)");
  std::map<std::string, std::pair<std::string, std::string>> dirs;
  std::map<std::string, std::string> copies;
  auto windows = [](std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  };
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, function)) {
      dirs[m[1]] = {windows(m[2]), windows(m[3])};
    } else if (std::regex_match(line, m, copy)) {
      const auto& [source, dest] = dirs.at(m[1]);
      copies[kSource + source + std::string(m[2])] = dest + std::string(m[2]);
    }
  }
  return copies;
}

TEST_F(PlanAndScripts, EachFileIsCopiedByOneMediumToItsPlaceOrNamedInTheLog) {
  const TCase cases[] = {
      {"a code page that writes every name",
       {},
       {},
       100,
       1,
       false,
       "1c 1c 1c 1c 1x 1c 1c 1c !r 1c"},
      {"a code page that lacks u and i with diaeresis and the byte FF",
       {"\xC3\xBC", "\xC3\xAF", "\xFF"},
       {},
       100,
       1,
       false,
       "1c 1b 1c 1b 1x !p 1c 1c !r 1c"},
      {"two media, each ended by the first file that does not fit",
       {"\xC3\xBC", "\xC3\xAF", "\xFF"},
       {},
       6,
       2,
       false,
       "1c 1b 1c 1b 1x !p 2c L !r 2c"},
      {"two media filled",
       {"\xC3\xBC", "\xC3\xAF", "\xFF"},
       {},
       4,
       2,
       true,
       "1c 1b 1c 2b 2x !p 2c L !r -"},
      {"one medium, ended by the first file that does not fit",
       {"\xC3\xBC"},
       {},
       3,
       1,
       false,
       "1c 1b - - - - - - - -"},
      {"a name the interpreter does not see as it is",
       {"\xFF"},
       {"\xFF"},
       100,
       1,
       false,
       "1c 1c 1c 1c 1x !r 1c 1c !r 1c"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRun run = Run(c);
    EXPECT_TRUE(run.EntriesUntouched) << "planning wrote on the list's entries";

    std::map<std::string, std::vector<TCopied>> copied;
    for (size_t m = 0; m < run.Media.size(); ++m) {
      const int32_t number = static_cast<int32_t>(m + 1);
      ReadCmd(fs_, number, run.Media[m].Cmd, copied);
      // The .sh copies the same files to the same places.
      std::map<std::string, std::string> fromCmd;
      for (const auto& [source, copies] : copied) {
        for (const TCopied& copy : copies) {
          if (copy.Medium == number) fromCmd[source] = copy.Relative;
        }
      }
      EXPECT_EQ(ReadSh(run.Media[m].Sh), fromCmd) << "medium " << number;
    }

    std::istringstream outcomes(c.Outcomes);
    int64_t notTaken = 0;
    int64_t larger = 0;
    size_t copiesExpected = 0;
    for (const TTreeFile& f : Tree()) {
      std::string outcome;
      ASSERT_TRUE(outcomes >> outcome);
      const std::string path = kSource + f.Relative;
      SCOPED_TRACE(path);
      const auto copies = copied.find(path);
      if (outcome[0] >= '1' && outcome[0] <= '9') {
        ASSERT_NE(copies, copied.end()) << "copied by no medium";
        ASSERT_EQ(copies->second.size(), 1u) << "copied more than once";
        const TCopied& copy = copies->second.front();
        EXPECT_EQ(copy.Medium, outcome[0] - '0');
        EXPECT_EQ(copy.Form, outcome[1]);
        EXPECT_EQ(copy.Relative, "SRC\\" + f.Relative);
        ++copiesExpected;
        continue;
      }
      EXPECT_EQ(copies, copied.end()) << "copied though the plan took it not";
      if (outcome[0] == '!') {
        const TCannotCopy why =
            outcome[1] == 'p' ? TCannotCopy::kNoExactPattern : TCannotCopy::kCannotReadBack;
        const std::string line =
            std::string(kCannotCopyLineStart) + path + "\": " + std::string(CannotCopyText(why));
        EXPECT_NE(std::find(run.Log.begin(), run.Log.end(), line), run.Log.end()) << line;
      } else if (outcome[0] == 'L') {
        bool said = false;
        for (const std::string& line : run.Log) {
          said |= line.starts_with("Larger than a medium, left out: file \"" + path + "\"");
        }
        EXPECT_TRUE(said) << "a file larger than a medium, not named in the log";
        ++larger;
      } else {
        ++notTaken;
      }
    }
    // Those larger than a medium are among the files no medium took.
    EXPECT_EQ(run.Plan.LargerThanMediumFiles, larger);
    EXPECT_EQ(run.Plan.NotTakenFiles, notTaken + larger);
    // Nothing else is copied: no file twice, none from outside the tree.
    size_t copies = 0;
    for (const auto& [source, each] : copied) copies += each.size();
    EXPECT_EQ(copies, copiesExpected);
  }
}

}  // namespace
}  // namespace veltrix
