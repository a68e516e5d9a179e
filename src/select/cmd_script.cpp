#include "select/cmd_script.h"

#include <algorithm>

#include "util/destination.h"
#include "util/interrupt.h"
#include "winnames/batchtext.h"
#include "winnames/script_syntax.h"

namespace veltrix {

namespace {

class TCmdScriptWriter : public TFormatWriter {
 public:
  TCmdScriptWriter(const TMediumFiles& medium, TLineForms& forms, TTextFile& file)
      : medium_(medium), forms_(forms), file_(file) {}

  void Begin() override {
    std::string text;
    for (const std::string& dir : medium_.Dirs.MakeDirs()) {
      CheckInterrupt();
      // A directory the script cannot name is made by a block of its own below, through
      // wildcards, or holds no file the medium takes: each of those was logged and left out.
      text.clear();
      if (!AppendBatchText(forms_.Texts(), text, dir)) continue;
      line_.clear();
      AppendMdLine(line_, text);
      file_.WriteLn(line_);
    }
    // A directory before those below it, so that each is made once.
    std::vector<const TDestinations::TSourceDir*> reached;
    for (const TDestinations::TSourceDir& dir : medium_.Dirs.SourceDirs()) {
      if (forms_.PatternPathOf(*dir.First) != nullptr) reached.push_back(&dir);
    }
    std::stable_sort(reached.begin(), reached.end(),
                     [](const auto* a, const auto* b) { return a->Text.size() < b->Text.size(); });
    for (const TDestinations::TSourceDir* dir : reached) {
      file_.WriteLn(PatternMakeDirBlock(forms_.Texts(),
                                        DestinationDirectory(forms_.Place().DestPath, dir->Text),
                                        *forms_.PatternPathOf(*dir->First)));
    }
  }

  void File(const TListItem& item) override {
    forms_.AppendCommand(file_.BeginLine(), item);
    file_.EndLine();
  }

 private:
  const TMediumFiles& medium_;
  TLineForms& forms_;
  TTextFile& file_;
  std::string line_;
};

}  // namespace

std::unique_ptr<TFormatWriter> CmdScriptWriter(const TMediumFiles& medium, TLineForms& forms,
                                               TTextFile& file) {
  return std::make_unique<TCmdScriptWriter>(medium, forms, file);
}

}  // namespace veltrix
