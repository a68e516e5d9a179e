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
                                        UpperCase(RunState.ListFile.Name()), "VERIFYFILE.TXT",
                                        UpperCase(kCatalogName)};
    for (int32_t m = 1; m <= kMaxMedia; ++m) {
      for (const char* file : {kCopyCommandsName, kSizeReportName}) {
        all.insert(UpperCase(MediumFileName(file, m)));
      }
      for (const char* script : kMediumScriptNames) {
        all.insert(UpperCase(MediumFileName(script, m)));
        all.insert(UpperCase(MediumFileName(script, m)) + ".PARTIAL");
      }
    }
    return all;
  }();
  // The images the printed commands of /G write there: medium1.iso ... medium99.iso.
  static const std::unordered_set<std::string> images = [] {
    std::unordered_set<std::string> all;
    for (int32_t m = 1; m <= kMaxMedia; ++m) all.insert("MEDIUM" + std::to_string(m) + ".ISO");
    return all;
  }();
  const std::string upper = UpperCase(name);
  return names.contains(upper) || (RunState.WantGraftList && images.contains(upper));
}

TMedium::TMedium(int32_t number)
    : Number(number),
      ScriptFile(MediumFileName(kScriptName, number) + ".partial", kRunFileBufferSize,
                 TTextForm::kBytes) {}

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
