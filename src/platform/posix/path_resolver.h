// Windows-form paths on a POSIX file system, as Wine shows it: the drive Z: is the root, both
// separators work, and a component missing in its exact spelling is found ignoring letter case
// as Windows' file systems ignore it (CaseFolded), as Wine finds it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii.h"

namespace veltrix::posix {

class PathResolver {
 public:
  // The POSIX path that winPath names; false when it cannot name anything here (a drive other
  // than Z:). The path need not exist: missing components are kept as spelled.
  //
  // Most paths name what they named before, or are spelled as they are on the disk: the path that
  // takes them so is looked at first, by probe, which is true when that path exists. A caller that
  // is about to open the path can open it there and then, and save a look; when probe fails, the
  // path is resolved component by component. probe must not create anything.
  bool Resolve(const std::string& winPath, std::string& posixPath,
               const std::function<bool(const std::string&)>& probe = Exists);

  // Whether path exists, as a link itself when it is one.
  static bool Exists(const std::string& path);

 private:
  // Finds part in dir ignoring case. The name found below the root is kept, and used again
  // while it exists.
  bool FindListed(bool absolute, const std::string& dir, const std::string& part,
                  std::string& name);

  // The components of a resolution, as asked for and as found. A scan resolves one directory
  // after another below the same parent, and a comparison of two trees a file of each in turn, so
  // most components are found in one of the last two; they are used only after the path they make
  // is seen to exist still.
  struct TChain {
    std::vector<std::pair<std::string, std::string>> Parts;
    bool Absolute = false;
  };
  TChain chains_[2];
  size_t recent_ = 0;  // the chain used last
  // Components found only by listing their directory, by the path as asked for: a run resolves
  // its source, its destination and its own files in turn, below the same few directories.
  std::map<std::string, std::string> foundByListing_;
  std::vector<std::string> parts_;  // the components of the path being resolved
};

// Whether a and b are the same name ignoring letter case as Windows' file systems do.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// The existing directories, as POSIX paths, that winPath (a full path on Z:) names when letter
// case is ignored as Windows' file systems ignore it (CaseFolded); at most limit of them, in byte
// order of their names at each level.
std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& winPath, size_t limit);

}  // namespace veltrix::posix
