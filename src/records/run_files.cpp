/*
 * Names the files a run writes in its directory. MediumFileName puts a medium's number before the
 * extension of medium 1's name. IsRunFileName builds two sets once, upper-cased, of every such
 * name for media 1 to kMaxMedia, and compares an upper-cased name against them.
 */
#include "records/run_files.h"

#include <unordered_set>

#include "records/catalogued.h"
#include "util/text.h"

namespace veltrix {

std::string MediumFileName(std::string_view name, int32_t number) {
  if (number == 1) return std::string(name);
  // The first dot is used: "VeltrixCopy.cmd" for medium 2 gives "VeltrixCopy2.cmd".
  size_t dot = name.find('.');
  return std::string(name.substr(0, dot)) + std::to_string(number) + std::string(name.substr(dot));
}

bool IsRunFileName(std::string_view name, bool withImages) {
  // Function-local statics are built once, on the first call, for the program's life.
  static const std::unordered_set<std::string> names = [] {
    std::unordered_set<std::string> all{UpperCase(kLogName), UpperCase(kListName),
                                        UpperCase(kVerifyReportName), UpperCase(kCatalogName)};
    for (int32_t m = 1; m <= kMaxMedia; ++m) {
      for (const char* file : {kCopyCommandsName, kSizeReportName}) {
        all.insert(UpperCase(MediumFileName(file, m)));
      }
      for (const char* script : kMediumScriptNames) {
        all.insert(UpperCase(MediumFileName(script, m)));
        // RestorePartialName-style names: for example, "VELTRIXCOPY3.SH.PARTIAL". The record
        // VeltrixMedium.txt gets one too, as it is listed among the scripts.
        all.insert(UpperCase(MediumFileName(script, m)) + ".PARTIAL");
      }
    }
    return all;
  }();
  static const std::unordered_set<std::string> images = [] {
    std::unordered_set<std::string> all;
    for (int32_t m = 1; m <= kMaxMedia; ++m) all.insert("MEDIUM" + std::to_string(m) + ".ISO");
    return all;
  }();
  const std::string upper = UpperCase(name);
  return names.contains(upper) || (withImages && images.contains(upper));
}

}  // namespace veltrix
