#include "select/restore_scripts.h"

#include <algorithm>
#include <set>

#include "records/medium_record_text.h"
#include "records/restore_names.h"
#include "select/shell_script.h"
#include "select/wildcard_script.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "winnames/batchtext.h"
#include "winnames/script_syntax.h"

namespace veltrix {

namespace {

// How many of the medium's files a script looks for to tell its root holds the medium.
constexpr size_t kFilesLookedFor = 3;

std::string_view DirectoryOf(std::string_view relative) {
  const size_t split = relative.rfind('\\');
  return split == std::string_view::npos ? std::string_view() : relative.substr(0, split);
}

std::string_view NameOf(std::string_view relative) {
  const size_t split = relative.rfind('\\');
  return split == std::string_view::npos ? relative : relative.substr(split + 1);
}

// Every directory below the target the files need, each after those above it.
std::set<std::string_view> DirectoriesOf(const TRestoreScript& script,
                                         const std::vector<bool>& skipped) {
  std::set<std::string_view> dirs;
  std::string_view last;
  for (size_t i = 0; i < script.Relatives.size(); ++i) {
    if (!skipped.empty() && skipped[i]) continue;
    std::string_view dir = DirectoryOf(script.Relatives[i]);
    // A directory's files stand together: its line is made once.
    if (dir == last) continue;
    last = dir;
    for (; !dir.empty(); dir = DirectoryOf(dir)) {
      if (!dirs.insert(dir).second) break;
    }
  }
  return dirs;
}

// The .cmd: its copies name the medium's root as %root%, the rest as batch text.
class TCmdWriter {
 public:
  TCmdWriter(FileSystem& files, LocaleTexts& texts, const TRestoreScript& script)
      : files_(files),
        texts_(texts),
        script_(script),
        name_(RestoreScriptName(script.Number, ".cmd")),
        file_(RestorePartialName(name_), kRunFileBufferSize, TTextForm::kBytes) {}

  std::vector<TCmdCannotRestore> Write() {
    std::vector<TCmdCannotRestore> cannot;
    // Each file's source as the .cmd names it, where it can: one after another in sources, each
    // ending where the next begins.
    std::string sources;
    std::vector<size_t> sourceEnds(script_.Relatives.size());
    std::vector<bool> skipped(script_.Relatives.size(), false);
    for (size_t i = 0; i < script_.Relatives.size(); ++i) {
      const size_t at = sources.size();
      const std::string_view why = Source(script_.Relatives[i], sources);
      if (!why.empty()) {
        sources.resize(at);
        cannot.push_back({i, why});
        skipped[i] = true;
      }
      sourceEnds[i] = sources.size();
    }
    auto sourceOf = [&](size_t i) {
      const size_t at = i == 0 ? 0 : sourceEnds[i - 1];
      return std::string_view(sources).substr(at, sourceEnds[i] - at);
    };
    std::string target;
    AppendBatchText(texts_, target, script_.Target);  // a target it cannot name was refused
    std::string label;
    if (!AppendBatchText(texts_, label, script_.Label)) {
      label = "number " + std::to_string(script_.Number);
    }
    file_.Create(files_);
    Line("@echo off");
    Line("rem " + name_ + ", made by VeltrixDate: the files of one medium back to where they");
    Line("rem stood, below the restore's target, with their times. Give it the medium's root: " +
         name_ + " E:\\");
    Line("setlocal");
    Line("set \"failed=\"");
    Line("if not \"%~1\"==\"\" goto root");
    Line("echo " + name_ + ": give the root of the medium \"" + label + "\": " + name_ + " E:\\");
    Line("exit /b 1");
    Line(":root");
    Line("set \"root=%~1\"");
    Line("if not \"%root:~-1%\"==\"\\\" set \"root=%root%\\\"");
    size_t lookedFor = 0;
    std::string firstLooked;
    for (size_t i = 0; i < skipped.size() && lookedFor < kFilesLookedFor; ++i) {
      if (skipped[i]) continue;
      Line("if exist \"" + std::string(sourceOf(i)) + "\" goto medium");
      if (lookedFor++ == 0) AppendBatchText(texts_, firstLooked, script_.Relatives[i]);
    }
    if (lookedFor == 0) {
      Line("echo " + name_ + ": the command interpreter can copy none of the medium's files; see " +
           kRestoreLogName + ".");
    } else {
      Line("echo " + name_ + ": \"%root%\" holds none of the medium \"" + label + "\": \"" +
           firstLooked + "\" is not there.");
    }
    Line("exit /b 1");
    Line(":medium");
    if (!script_.Id.empty()) {
      // A medium carries its record at its root once a check or its .sh has put it there: where
      // it names another medium (last week's disc, whose first files are alike), nothing is copied.
      const std::string record = std::string("\"%root%") + kMediumRecordName + "\"";
      Line("if not exist " + record + " goto own");
      Line("find \"\t" + script_.Id + "\t\" " + record + " >nul");
      Line("if not errorlevel 1 goto own");
      Line("echo " + name_ + ": \"%root%\" holds a record (" + kMediumRecordName +
           ") that does not name the medium \"" + label +
           "\": another medium's, or one cut short; if this is the medium, remove it.");
      Line("exit /b 1");
      Line(":own");
    }
    for (std::string_view dir : DirectoriesOf(script_, skipped)) {
      std::string& line = file_.BeginLine();
      line += "if not exist \"";
      line += target;
      line += '\\';
      const size_t at = line.size();
      AppendBatchText(texts_, line, dir);
      const std::string path = target + "\\" + line.substr(at);
      line += "\\\" ";
      AppendMdLine(line, path);
      file_.EndLine();
    }
    std::string dest;
    std::string_view destDir;  // the directory dest is of
    for (size_t i = 0; i < skipped.size(); ++i) {
      CheckInterrupt();
      if (skipped[i]) continue;
      // A directory's files stand together: its destination is made once.
      const std::string_view dir = DirectoryOf(script_.Relatives[i]);
      if (dest.empty() || dir != destDir) {
        dest = target;
        if (!dir.empty()) {
          dest += '\\';
          AppendBatchText(texts_, dest, dir);
        }
        destDir = dir;
      }
      // copy keeps the file's last write; a failure sets failed, and the others go on. The
      // error level is asked, not ||, which Wine's cmd runs after a copy that succeeded too.
      std::string& line = file_.BeginLine();
      AppendCopyCommand(line, TCopyKind::kCopyInto, sourceOf(i), dest);
      line += " >nul & if errorlevel 1 set failed=1";
      file_.EndLine();
    }
    const size_t copies = skipped.size() - cannot.size();
    Line("if defined failed goto failed");
    Line("echo " + name_ + ": " + std::to_string(copies) + (copies == 1 ? " file" : " files") +
         " restored.");
    Line("exit /b 0");
    Line(":failed");
    Line("echo " + name_ + ": not every file was copied; see the lines above.");
    Line("exit /b 1");
    file_.Close();
    return cannot;
  }

 private:
  void Line(std::string_view text) {
    file_.BeginLine() += text;
    file_.EndLine();
  }

  // Appends to source the file's source below %root%, a name the code page lacks through its
  // wildcard; returns empty, or why the .cmd cannot copy it.
  std::string_view Source(std::string_view relative, std::string& source) {
    path_.assign(script_.Target);
    path_ += '\\';
    path_ += relative;
    if (std::string_view why = WhyCannotAddressPath(path_); !why.empty()) return why;
    // The command interpreter's limits: the copy's directory and path below the target, and the
    // file below a drive's root (E:\) on the medium. A path of no more bytes than the least of
    // them has no more UTF-16 units either.
    if (path_.size() > kMaxScriptDirectory) {
      if (Utf16Length(path_) > kMaxScriptPath ||
          Utf16Length(path_) - Utf16Length(NameOf(relative)) - 1 > kMaxScriptDirectory) {
        return kDestinationTooLong;
      }
      if (Utf16Length(relative) + 3 > kMaxScriptPath) return kPathTooLong;
    }
    source += "%root%";
    if (std::string_view dir = DirectoryOf(relative); !dir.empty()) {
      if (!AppendBatchText(texts_, source, dir)) return kCannotReadBack;
      source += '\\';
    }
    // A name no Windows file has (a '*' or ':' of a Linux name) has no wildcard either.
    const std::string_view name = NameOf(relative);
    if (!IsWindowsPath(name)) return kCannotReadBack;
    if (!AppendBatchText(texts_, source, name)) source += FilePatternText(texts_, name, false);
    return {};
  }

  FileSystem& files_;
  LocaleTexts& texts_;
  const TRestoreScript& script_;
  std::string name_;
  TTextFile file_;
  std::string path_;
};

// The .sh, in the system's own paths: each line holds one file's paths below the root and the
// target, quoted.
class TShellWriter {
 public:
  TShellWriter(FileSystem& files, const TRestoreScript& script)
      : files_(files),
        script_(script),
        name_(RestoreScriptName(script.Number, ".sh")),
        target_(script.NativeTarget),
        file_(RestorePartialName(name_), kRunFileBufferSize, TTextForm::kBytes) {}

  void Write() {
    file_.Create(files_);
    Line("#!/bin/sh");
    Line("# " + name_ + ", made by VeltrixDate beside " +
         RestoreScriptName(script_.Number, ".cmd") + ": the files of one medium back");
    Line("# to where they stood, below the restore's target, with their times (cp -p). Give it");
    Line("# the medium's root: sh " + name_ +
         " /media/cdrom. A copy that fails is said, the others go");
    Line("# on, and the script ends with exit status 1.");
    Line("if [ $# -ne 1 ] || [ -z \"$1\" ]; then");
    Line("  printf '%s\\n' " +
         Quoted(name_ + ": give the root of the medium \"" + script_.Label + "\": sh " + name_ +
                " /media/cdrom") +
         " >&2");
    Line("  exit 1");
    Line("fi");
    Line("root=${1%/}");
    std::string test = "if";
    const size_t looked = std::min(script_.Relatives.size(), kFilesLookedFor);
    for (size_t i = 0; i < looked; ++i) {
      test += i == 0 ? " [ ! -e \"$root\"/" : " && [ ! -e \"$root\"/";
      test += Quoted(Native(script_.Relatives[i]));
      test += " ]";
    }
    Line(test + "; then");
    Line("  printf '%s%s%s\\n' " + Quoted(name_ + ": ") + " \"$1\" " +
         Quoted(" holds none of the medium \"" + script_.Label +
                "\": " + Native(script_.Relatives[0]) + " is not there") +
         " >&2");
    Line("  exit 1");
    Line("fi");
    if (!script_.Id.empty()) {
      // As the .cmd: what stands at the root under the record's name must name this medium.
      const std::string record = std::string("\"$root\"/") + kMediumRecordName;
      Line("if [ -e " + record + " ] && ! grep -q \"^I\t" + script_.Id + "\t\" " + record +
           "; then");
      Line("  printf '%s%s%s\\n' " + Quoted(name_ + ": ") + " \"$1\" " +
           Quoted(" holds a record (" + std::string(kMediumRecordName) +
                  ") that does not name the medium \"" + script_.Label +
                  "\": another medium's, or one cut short; if this is the medium, remove it") +
           " >&2");
      Line("  exit 1");
      Line("fi");
    }
    Line("failed=0");
    Line("copied=0");
    Line("target=" + Quoted(target_));
    Line("mkdir -p -- " + Quoted(target_) + " || failed=1");
    for (std::string_view dir : DirectoriesOf(script_, {})) {
      Line("mkdir -p -- " + Quoted(target_ + '/' + Native(dir)) + " || failed=1");
    }
    // A file is at the same place below the root and below the target.
    Line("r() {");
    // A directory where the file goes (another file restored below it) is no place to copy into.
    Line("  if [ ! -d \"$target/$1\" ] && cp -p -- \"$root/$1\" \"$target/$1\"; then");
    Line("    copied=$((copied + 1))");
    Line("  else");
    Line("    printf '%s%s\\n' " + Quoted(name_ + ": not copied: ") + " \"$root/$1\" >&2");
    Line("    failed=1");
    Line("  fi");
    Line("}");
    for (std::string_view relative : script_.Relatives) {
      CheckInterrupt();
      std::string& line = file_.BeginLine();
      line += "r ";
      AppendShellQuoted(line, Native(relative));
      file_.EndLine("\n");
    }
    Line("printf '%s%s%s\\n' " + Quoted(name_ + ": files restored: ") + " \"$copied\" " +
         Quoted(" of " + std::to_string(script_.Relatives.size())));
    Line("exit \"$failed\"");
    file_.Close();
    files_.MakeExecutable(RestorePartialName(name_));
  }

 private:
  void Line(std::string_view text) {
    file_.BeginLine() += text;
    file_.EndLine("\n");
  }
  static std::string Quoted(std::string_view text) {
    std::string quoted;
    AppendShellQuoted(quoted, text);
    return quoted;
  }
  // A path below a root, names separated by '/'.
  const std::string& Native(std::string_view relative) {
    native_.assign(relative);
    std::replace(native_.begin(), native_.end(), '\\', '/');
    return native_;
  }

  FileSystem& files_;
  const TRestoreScript& script_;
  std::string name_;
  std::string target_;
  TTextFile file_;
  std::string native_;
};

}  // namespace

std::vector<TCmdCannotRestore> WriteRestoreScripts(FileSystem& files, LocaleTexts& texts,
                                                   const TRestoreScript& script) {
  std::vector<TCmdCannotRestore> cannot = TCmdWriter(files, texts, script).Write();
  if (!script.NativeTarget.empty() && !script.Relatives.empty()) {
    TShellWriter(files, script).Write();
  }
  return cannot;
}

}  // namespace veltrix
