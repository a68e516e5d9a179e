#include "verify/plan_check.h"

#include <functional>

#include "platform/platform.h"
#include "util/destination.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/size_report.h"
#include "util/text.h"
#include "verify/refusal.h"
#include "verify/script_copies.h"

namespace veltrix {

namespace {

// Calls take for each path of the size report name, with its line's number.
template <typename Take>
void ForEachPlannedPath(const std::string& name, Take take) {
  TTextFile report(name, kRunFileBufferSize, TTextForm::kBytes);
  if (!report.TryOpenRead()) {
    RefuseVerification(name + " cannot be read: " + Platform::Current().LastErrorText() + ".");
  }
  std::string line;
  for (size_t number = 1; !report.Eof(); ++number) {
    CheckInterrupt();
    report.ReadLn(line);
    std::string_view path;
    if (!ReadSizeReportLine(line, path)) {
      RefuseVerification(name + " is not a size report VeltrixDate wrote: line " +
                         std::to_string(number) + " is none of its lines.");
    }
    take(path);
  }
  report.Close();
}

}  // namespace

uint64_t TPlanRecord::KeyOf(std::string_view path) {
  return std::hash<std::string_view>{}(path);
}

void TPlanRecord::Read(const std::string& name) {
  name_ = name;
  if (!FileExists(name)) {
    RefuseVerification(name +
                       ", the plan's record of the medium, is not here: a medium is checked "
                       "against the plan that wrote its script, in the directory where the run "
                       "left its files.");
  }
  ForEachPlannedPath(name, [this](std::string_view path) {
    ++counts_[KeyOf(path)];
    ++files_;
  });
}

bool TPlanRecord::Holds(std::string_view path) const {
  std::string text;
  Platform::Current().AppendFileText(text, path);
  return counts_.contains(KeyOf(text));
}

void CheckScriptAgainstPlan(const std::vector<TScriptCommand>& commands, const TPlanRecord& plan,
                            const std::string& destPath, const std::string& scriptName,
                            int32_t medium) {
  const std::string differs = scriptName + " does not copy what the plan put on medium " +
                              std::to_string(medium) + " (" + plan.Name() + "): ";
  std::unordered_map<uint64_t, uint32_t> left = plan.Counts();
  size_t copies = 0;
  size_t byPattern = 0;
  std::string text;
  std::string sourceDir;
  std::string destDir;
  for (const TScriptCommand& command : commands) {
    CheckInterrupt();
    if (command.MakeDir) continue;
    ++copies;
    CommandTemplate(command, sourceDir, destDir);
    const std::string expected = DestinationDirectory(destPath, sourceDir);
    if (destDir != expected) {
      RefuseVerification(differs + "line " + std::to_string(command.Line) + " copies into \"" +
                         destDir + "\", where the plan puts the files of \"" + sourceDir +
                         "\" into \"" + expected + "\".");
    }
    // A wildcard stands for one file; which, its directory's listing tells.
    if (!command.Levels.empty() || command.Source.find('?') != std::string::npos) {
      ++byPattern;
      continue;
    }
    text.clear();
    Platform::Current().AppendFileText(text, command.Source);
    auto it = left.find(TPlanRecord::KeyOf(text));
    if (it == left.end() || it->second == 0) {
      RefuseVerification(
          differs + "line " + std::to_string(command.Line) + " copies \"" + command.Source +
          "\", " +
          (it == left.end() ? "a file the plan does not hold." : "which the plan holds once."));
    }
    --it->second;
  }
  size_t unclaimed = 0;
  for (const auto& [key, count] : left) unclaimed += count;
  if (unclaimed == byPattern) return;
  std::string line = differs + "it copies " + std::to_string(copies) + " files, and the plan put " +
                     std::to_string(plan.Files()) + " there";
  if (byPattern == 0) {
    // The first file of the plan the script does not copy, by the report's order.
    std::string first;
    ForEachPlannedPath(plan.Name(), [&](std::string_view path) {
      auto it = left.find(TPlanRecord::KeyOf(path));
      if (first.empty() && it != left.end() && it->second > 0) {
        first = Platform::Current().FromFileText(path);
      }
    });
    if (!first.empty()) line += ", \"" + first + "\" among them";
  }
  RefuseVerification(line + "; a script cut short or changed is not verified.");
}

}  // namespace veltrix
