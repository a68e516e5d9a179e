#include "util/runstate.h"

#include <memory>
#include <unordered_set>

#include "util/failure.h"
#include "util/text.h"

namespace veltrix {

TRunState RunState;

std::string MediumFileName(std::string_view name, int32_t number) {
  if (number == 1) return std::string(name);
  size_t dot = name.find('.');
  return std::string(name.substr(0, dot)) + std::to_string(number) + std::string(name.substr(dot));
}

bool IsRunFileName(std::string_view name) {
  static const std::unordered_set<std::string> names = [] {
    std::unordered_set<std::string> all{UpperCase(RunState.LogFile.Name()),
                                        UpperCase(RunState.ListFile.Name()), "VERIFYFILE.TXT"};
    for (int32_t m = 1; m <= kMaxMedia; ++m) {
      for (const std::string& file : {RunState.CopyCmdFile.Name(), RunState.SizeFile.Name()}) {
        all.insert(UpperCase(MediumFileName(file, m)));
      }
      for (const char* script : kMediumScriptNames) {
        all.insert(UpperCase(MediumFileName(script, m)));
        all.insert(UpperCase(MediumFileName(script, m)) + ".PARTIAL");
      }
    }
    return all;
  }();
  return names.contains(UpperCase(name));
}

TMedium::TMedium(int32_t number)
    : Number(number),
      CopyCmdFile(MediumFileName(RunState.CopyCmdFile.Name(), number), kRunFileBufferSize,
                  TTextForm::kBytes),
      ScriptFile(MediumFileName(RunState.ScriptFile.Name(), number), kRunFileBufferSize,
                 TTextForm::kBytes),
      SizeFile(MediumFileName(RunState.SizeFile.Name(), number), kRunFileBufferSize) {}

TMediumView FirstMedium() {
  TRunState& s = RunState;
  return {1,
          s.SelectedBlocks,
          s.SelectedFiles,
          s.NewestTaken,
          s.OldestTaken,
          s.SourceDirList,
          s.PatternDirBlocks,
          s.ScriptWhole,
          s.CopyCmdFile,
          s.ScriptFile,
          s.SizeFile};
}

TMediumView ViewOf(TMedium& m) {
  return {m.Number,      m.SelectedBlocks, m.SelectedFiles,    m.NewestTaken,
          m.OldestTaken, m.SourceDirList,  m.PatternDirBlocks, m.ScriptWhole,
          m.CopyCmdFile, m.ScriptFile,     m.SizeFile};
}

std::vector<TMediumView> MadeMedia() {
  std::vector<TMediumView> media{FirstMedium()};
  for (auto& medium : RunState.FurtherMedia) media.push_back(ViewOf(*medium));
  return media;
}

void ResetRunState() {
  std::destroy_at(&RunState);
  std::construct_at(&RunState);
}

void StopRun(int32_t exitCode) {
  Platform& platform = Platform::Current();
  // A message that never reaches a redirected console would be a refusal reported as nothing.
  try {
    Console().Flush();
  } catch (const EFailure&) {
    // The exit code still tells the outcome.
  }
  platform.Exit(exitCode);
}

}  // namespace veltrix
