#include "select/shell_script.h"

#include <string>
#include <string_view>
#include <vector>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "util/checked.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

// A progress line is written at least after this many files or blocks (16 MiB, seconds of a
// slow stick's writing) since the last, and wherever the copies go on in a directory of their own.
constexpr int64_t kProgressFiles = 100;
constexpr int64_t kProgressBlocks = 8192;

std::string Kbytes(int64_t blocks) {
  return Commaize(CheckedMul(blocks, int64_t{2})) + "K";
}

class TShellScriptWriter : public TFormatWriter {
 public:
  TShellScriptWriter(const TMediumFiles& medium, const TNativeRoots& roots, TTextFile& file)
      : medium_(medium), roots_(roots), file_(file), functions_(medium.List.DirCount()) {}

  void Begin() override {
    const std::string name = MediumFileName(kShellScriptName, medium_.Number);
    line_ =
        "#!/bin/sh\n"
        "# Medium " +
        std::to_string(medium_.Number) + ", \"" + std::string(medium_.Label) +
        "\"\n"
        "# " +
        name + ", made by VeltrixDate beside " + MediumFileName(kScriptName, medium_.Number) +
        ": the same files, newest first, to the same\n"
        "# places below the destination, with their times. Each directory's files are copied "
        "by a\n"
        "# function of its own, d1, d2 ..., made where the directory is made. A copy that "
        "fails is\n"
        "# said, the others go on, and the script ends with exit status 1. How far it is goes "
        "to\n"
        "# standard error; the last line counts the files copied and those that failed. The\n"
        "# medium's record, " +
        std::string(kMediumRecordName) +
        " at the destination, goes last.\n"
        "failed=0\n"
        "copied=0\n"
        "notcopied=0\n"
        "copy_file() {\n"
        "  if cp -p -- \"$1\" \"$2\"; then\n"
        "    copied=$((copied + 1))\n"
        "  else\n"
        "    printf '" +
        name +
        ": not copied: %s\\n' \"$1\" >&2\n"
        "    notcopied=$((notcopied + 1))\n"
        "    failed=1\n"
        "  fi\n"
        "}\n"
        "progress() {\n"
        "  printf '" +
        name + ": %s of " + std::to_string(medium_.Plan.Files) + " files, %s of " +
        Kbytes(medium_.Plan.Blocks) +
        ", failed: %s\\n' \"$1\" \"$2\" \"$notcopied\" >&2\n"
        "}\n"
        "mkdir -p -- ";
    AppendShellQuoted(line_, NativeDestDir(roots_, ""));
    line_ += " || failed=1\n";
    file_.Write(line_);
  }

  void File(const TListItem& item) override {
    // Each source directory's function, by its list number, made with its first file.
    std::string& function = functions_[item.DirNumber];
    if (function.empty()) {
      WriteProgress();
      function = 'd';
      function += std::to_string(++made_);
      const std::string dest = NativeDestDir(roots_, medium_.Dirs.Below(item));
      line_ = "mkdir -p -- ";
      AppendShellQuoted(line_, dest);
      line_ += " || failed=1\n" + function + "() { copy_file ";
      AppendShellQuoted(line_, NativeSourceDir(roots_, medium_.List, item));
      line_ += "\"$1\" ";
      AppendShellQuoted(line_, dest + "/");
      line_ += "; }\n";
      file_.Write(line_);
    }
    std::string& line = file_.BeginLine();
    line += function;
    line += ' ';
    AppendShellQuoted(line, item.Name());
    file_.EndLine("\n");
    ++done_;
    doneBlocks_ = CheckedAdd(doneBlocks_, item.Blocks());
    if (done_ - shownFiles_ >= kProgressFiles || doneBlocks_ - shownBlocks_ >= kProgressBlocks) {
      WriteProgress();
    }
  }

  void End() override {
    // The record, copied as the files are; not counted among them.
    line_ = "if ! cp -p -- ";
    AppendShellQuoted(line_, roots_.Run + "/" + MediumFileName(kMediumRecordName, medium_.Number));
    line_ += ' ';
    AppendShellQuoted(line_, NativeDestDir(roots_, kMediumRecordName));
    line_ += "; then\n  printf '" + MediumFileName(kShellScriptName, medium_.Number) +
             ": not copied: %s\\n' " + std::string(kMediumRecordName) +
             " >&2\n  notcopied=$((notcopied + 1))\n  failed=1\nfi\n";
    file_.Write(line_);
    file_.Write("printf '" + MediumFileName(kShellScriptName, medium_.Number) +
                ": files copied: %s, failed: %s\\n' \"$copied\" \"$notcopied\"\n"
                "exit \"$failed\"\n");
  }

 private:
  const TMediumFiles& medium_;
  const TNativeRoots& roots_;
  TTextFile& file_;
  // The progress line: the files and their size that the lines before it copy.
  void WriteProgress() {
    if (done_ == shownFiles_ && done_ > 0) return;
    file_.Write("progress " + std::to_string(done_) + " " + Kbytes(doneBlocks_) + "\n");
    shownFiles_ = done_;
    shownBlocks_ = doneBlocks_;
  }

  std::vector<std::string> functions_;  // by the list's directory number; empty until made
  size_t made_ = 0;
  std::string line_;
  int64_t done_ = 0;  // the files of the lines written, and their blocks
  int64_t doneBlocks_ = 0;
  int64_t shownFiles_ = 0;  // as the last progress line said
  int64_t shownBlocks_ = 0;
};

}  // namespace

void AppendShellQuoted(std::string& line, std::string_view text) {
  line += '\'';
  for (size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'')) {
    line += text.substr(0, quote);
    line += "'\\''";
    text.remove_prefix(quote + 1);
  }
  line += text;
  line += '\'';
}

std::unique_ptr<TFormatWriter> ShellScriptWriter(const TMediumFiles& medium,
                                                 const TNativeRoots& roots, TTextFile& file) {
  return std::make_unique<TShellScriptWriter>(medium, roots, file);
}

}  // namespace veltrix
