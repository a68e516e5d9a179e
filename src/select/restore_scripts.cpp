#include "select/restore_scripts.h"

#include <algorithm>
#include <set>

#include "platform/platform.h"
#include "select/batchtext.h"
#include "select/shell_script.h"
#include "select/wildcard_script.h"
#include "util/interrupt.h"
#include "util/restore_names.h"
#include "util/runstate.h"
#include "util/script_syntax.h"
#include "util/textfile.h"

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
  for (size_t i = 0; i < script.Relatives.size(); ++i) {
    if (skipped.empty() || !skipped[i]) {
      for (std::string_view dir = DirectoryOf(script.Relatives[i]); !dir.empty();
           dir = DirectoryOf(dir)) {
        if (!dirs.insert(dir).second) break;
      }
    }
  }
  return dirs;
}

std::string Plural(size_t n, std::string_view one) {
  return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s");
}

// The .cmd: its copies name the medium's root as %root%, the rest as batch text.
class TCmdWriter {
 public:
  explicit TCmdWriter(const TRestoreScript& script)
      : script_(script), name_(RestoreScriptName(script.Number, ".cmd")) {}

  std::vector<TCmdCannotRestore> Write() {
    std::vector<TCmdCannotRestore> cannot;
    std::vector<std::string> sources(script_.Relatives.size());
    std::vector<bool> skipped(script_.Relatives.size(), false);
    std::string target;
    AppendBatchText(target, script_.Target);  // the target was refused where it cannot be
    for (size_t i = 0; i < script_.Relatives.size(); ++i) {
      const std::string_view why = Source(script_.Relatives[i], sources[i]);
      if (!why.empty()) {
        cannot.push_back({i, why});
        skipped[i] = true;
      }
    }
    std::string label;
    if (!AppendBatchText(label, script_.Label)) label = "number " + std::to_string(script_.Number);
    std::string out =
        "@echo off\r\n"
        "rem " +
        name_ +
        ", made by VeltrixDate: the files of one medium back to where they stood,\r\n"
        "rem below the restore's target, with their times. Give it the medium's root: " +
        name_ +
        " E:\\\r\n"
        "setlocal\r\n"
        "set \"failed=\"\r\n"
        "if not \"%~1\"==\"\" goto root\r\n"
        "echo " +
        name_ + ": give the root of the medium \"" + label + "\": " + name_ +
        " E:\\\r\n"
        "exit /b 1\r\n"
        ":root\r\n"
        "set \"root=%~1\"\r\n"
        "if not \"%root:~-1%\"==\"\\\" set \"root=%root%\\\"\r\n";
    size_t lookedFor = 0;
    std::string firstLooked;
    for (size_t i = 0; i < sources.size() && lookedFor < kFilesLookedFor; ++i) {
      if (skipped[i]) continue;
      out += "if exist \"" + sources[i] + "\" goto medium\r\n";
      if (lookedFor++ == 0) AppendBatchText(firstLooked, script_.Relatives[i]);
    }
    out += "echo " + name_ + ": \"%root%\" holds none of the medium \"" + label + "\": \"" +
           firstLooked +
           "\" is not there.\r\n"
           "exit /b 1\r\n"
           ":medium\r\n";
    for (std::string_view dir : DirectoriesOf(script_, skipped)) {
      std::string path = target + "\\";
      AppendBatchText(path, dir);
      out += "if not exist \"" + path + "\\\" ";
      AppendMdLine(out, path);
      out += "\r\n";
    }
    for (size_t i = 0; i < sources.size(); ++i) {
      CheckInterrupt();
      if (skipped[i]) continue;
      std::string dest = target;
      if (std::string_view dir = DirectoryOf(script_.Relatives[i]); !dir.empty()) {
        dest += "\\";
        AppendBatchText(dest, dir);
      }
      // copy keeps the file's last write; a failure sets failed, and the others go on.
      AppendCopyCommand(out, TCopyKind::kCopyInto, sources[i], dest);
      out += " >nul || set failed=1\r\n";
    }
    const size_t copies = sources.size() - cannot.size();
    out +=
        "if defined failed goto failed\r\n"
        "echo " +
        name_ + ": " + Plural(copies, "file") +
        " restored.\r\n"
        "exit /b 0\r\n"
        ":failed\r\n"
        "echo " +
        name_ +
        ": not every file was copied; see the lines above.\r\n"
        "exit /b 1\r\n";
    TTextFile file(name_, kRunFileBufferSize, TTextForm::kBytes);
    file.Create();
    file.Write(out);
    file.Close();
    return cannot;
  }

 private:
  // The file's source below %root%, a name the code page lacks through its wildcard; empty, or
  // why the .cmd cannot copy it.
  std::string_view Source(std::string_view relative, std::string& source) {
    std::string whole = script_.Target + "\\" + std::string(relative);
    if (std::string_view why = WhyCannotAddressPath(whole); !why.empty()) return why;
    source = "%root%";
    std::string_view dir = DirectoryOf(relative);
    if (!dir.empty()) {
      if (!AppendBatchText(source, dir)) return kCannotReadBack;
      source += '\\';
    }
    // A name no Windows file has (a '*' or ':' of a Linux name) has no wildcard either.
    if (!IsWindowsPath(NameOf(relative))) return kCannotReadBack;
    std::string name;
    if (!AppendBatchText(name, NameOf(relative))) name = FilePatternText(NameOf(relative), false);
    source += name;
    return {};
  }

  const TRestoreScript& script_;
  std::string name_;
};

// The .sh, in the system's own paths.
void WriteShellScript(const TRestoreScript& script, const std::string& nativeTarget) {
  const std::string name = RestoreScriptName(script.Number, ".sh");
  auto native = [](std::string_view relative) {
    std::string path(relative);
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  };
  auto message = [&](std::string_view text) {
    std::string quoted;
    AppendShellQuoted(quoted, text);
    return quoted;
  };
  std::string out =
      "#!/bin/sh\n"
      "# " +
      name + ", made by VeltrixDate beside " + RestoreScriptName(script.Number, ".cmd") +
      ": the files of one medium back to where they\n"
      "# stood, below the restore's target, with their times (cp -p). Give it the medium's root:\n"
      "# sh " +
      name +
      " /media/cdrom. A copy that fails is said, the others go on, and the\n"
      "# script ends with exit status 1.\n"
      "if [ $# -ne 1 ] || [ -z \"$1\" ]; then\n"
      "  printf '%s\\n' " +
      message(name + ": give the root of the medium \"" + script.Label + "\": sh " + name +
              " /media/cdrom") +
      " >&2\n"
      "  exit 1\n"
      "fi\n"
      "root=${1%/}\n"
      "if";
  const size_t looked = std::min(script.Relatives.size(), kFilesLookedFor);
  for (size_t i = 0; i < looked; ++i) {
    out += (i == 0 ? " [ ! -e \"$root\"/" : " && [ ! -e \"$root\"/") +
           message(native(script.Relatives[i])) + " ]";
  }
  out +=
      "; then\n"
      "  printf '%s%s%s\\n' " +
      message(name + ": ") + " \"$1\" " +
      message(" holds none of the medium \"" + script.Label + "\": " + native(script.Relatives[0]) +
              " is not there") +
      " >&2\n"
      "  exit 1\n"
      "fi\n"
      "failed=0\n"
      "copied=0\n";
  out += "mkdir -p -- " + message(nativeTarget) + " || failed=1\n";
  for (std::string_view dir : DirectoriesOf(script, {})) {
    out += "mkdir -p -- " + message(nativeTarget + "/" + native(dir)) + " || failed=1\n";
  }
  out +=
      "r() {\n"
      "  if cp -p -- \"$root/$1\" \"$2\"; then\n"
      "    copied=$((copied + 1))\n"
      "  else\n"
      "    printf '%s%s\\n' " +
      message(name + ": not copied: ") +
      " \"$root/$1\" >&2\n"
      "    failed=1\n"
      "  fi\n"
      "}\n";
  for (std::string_view relative : script.Relatives) {
    CheckInterrupt();
    std::string_view dir = DirectoryOf(relative);
    out += "r " + message(native(relative)) + " " +
           message(nativeTarget + (dir.empty() ? "" : "/" + native(dir)) + "/") + "\n";
  }
  out += "printf '%s%s%s\\n' " + message(name + ": files restored: ") + " \"$copied\" " +
         message(" of " + std::to_string(script.Relatives.size())) +
         "\n"
         "exit \"$failed\"\n";
  TTextFile file(name, kRunFileBufferSize, TTextForm::kBytes);
  file.Create();
  file.Write(out);
  file.Close();
  Platform::Current().MakeExecutable(name);
}

}  // namespace

std::vector<TCmdCannotRestore> WriteRestoreScripts(const TRestoreScript& script) {
  std::vector<TCmdCannotRestore> cannot = TCmdWriter(script).Write();
  const std::string nativeTarget = Platform::Current().NativePath(script.Target);
  if (!nativeTarget.empty() && !script.Relatives.empty()) WriteShellScript(script, nativeTarget);
  return cannot;
}

}  // namespace veltrix
