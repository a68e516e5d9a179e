#include "select/cmd_script.h"

#include <algorithm>

#include "select/batchtext.h"
#include "util/destination.h"
#include "util/interrupt.h"
#include "util/script_syntax.h"

namespace veltrix {

void WriteCmdScript(const TMediumFiles& medium, TLineForms& forms, TTextFile& file) {
  std::string line;
  std::string text;
  for (const std::string& dir : medium.Dirs.MakeDirs()) {
    CheckInterrupt();
    // A directory the script cannot name is made by a block of its own below, through wildcards,
    // or holds no file the medium takes: each of those was logged and left out.
    text.clear();
    if (!AppendBatchText(text, dir)) continue;
    line.clear();
    AppendMdLine(line, text);
    file.WriteLn(line);
  }
  // A directory before those below it, so that each is made once.
  std::vector<const TDestinations::TSourceDir*> reached;
  for (const TDestinations::TSourceDir& dir : medium.Dirs.SourceDirs()) {
    if (forms.PatternPathOf(*dir.First) != nullptr) reached.push_back(&dir);
  }
  std::stable_sort(reached.begin(), reached.end(),
                   [](const auto* a, const auto* b) { return a->Text.size() < b->Text.size(); });
  for (const TDestinations::TSourceDir* dir : reached) {
    file.WriteLn(PatternMakeDirBlock(DestinationDirectory(forms.Place().DestPath, dir->Text),
                                     *forms.PatternPathOf(*dir->First)));
  }
  medium.ForEachFile([&](const TListItem& item) {
    CheckInterrupt();
    line.clear();
    forms.AppendCommand(line, item);
    file.WriteLn(line);
  });
}

}  // namespace veltrix
