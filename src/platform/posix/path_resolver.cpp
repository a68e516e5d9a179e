#include "platform/posix/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/case_fold.h"

namespace veltrix::posix {

namespace {

// The components of path from from on, into parts, whose strings are used again.
void SplitComponents(const std::string& path, size_t from, std::vector<std::string>& parts) {
  size_t count = 0;
  for (size_t start = from; start < path.size();) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > start) {
      if (count == parts.size()) parts.emplace_back();
      parts[count++].assign(path, start, end - start);
    }
    start = end + 1;
  }
  parts.resize(count);
}

// Adds name to path as its last component.
void Append(bool absolute, std::string& path, const std::string& name) {
  if (!path.empty() ? path != "/" : absolute) path += '/';
  path += name;
}

std::string Join(bool absolute, const std::string& base, const std::string& name) {
  std::string path = base;
  Append(absolute, path, name);
  return path;
}

// The entry of dir whose name matches name ignoring case; the first in byte order when several do.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string candidate = e->d_name;
    if (SameNameIgnoringCase(candidate, name) && (!any || candidate < found)) {
      found = candidate;
      any = true;
    }
  }
  closedir(d);
  return any;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The subdirectories of dir whose names fold to folded, in byte order.
std::vector<std::string> SubdirectoriesFoldedAs(const std::string& dir, const std::string& folded) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (CaseFolded(name) == folded && IsDirectory(Join(true, dir, name))) found.push_back(name);
  }
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& winPath, size_t limit) {
  if (winPath.size() < 2 || winPath[1] != ':' || UpperAz(winPath[0]) != 'Z') return {};
  std::vector<std::string> paths{"/"};
  std::vector<std::string> parts;
  SplitComponents(winPath, 2, parts);
  for (const std::string& part : parts) {
    std::vector<std::string> deeper;
    const std::string folded = CaseFolded(part);
    for (const std::string& path : paths) {
      for (const std::string& name : SubdirectoriesFoldedAs(path, folded)) {
        if (deeper.size() == limit) break;
        deeper.push_back(Join(true, path, name));
      }
    }
    paths = std::move(deeper);
  }
  return paths;
}

bool PathResolver::Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return SameIgnoringCase(a, b);
}

bool PathResolver::FindListed(bool absolute, const std::string& dir, const std::string& part,
                              std::string& name) {
  // A relative path names another entry once the current directory changes: not kept.
  if (!absolute) return FindIgnoringCase(dir, part, name);
  std::string asked = Join(absolute, dir, part);
  auto known = foundByListing_.find(asked);
  if (known != foundByListing_.end() && Exists(Join(absolute, dir, known->second))) {
    name = known->second;
    return true;
  }
  if (!FindIgnoringCase(dir, part, name)) return false;
  foundByListing_.insert_or_assign(std::move(asked), name);
  return true;
}

bool PathResolver::Resolve(const std::string& winPath, std::string& posixPath,
                           const std::function<bool(const std::string&)>& probe) {
  if (winPath.empty()) return false;  // names nothing, as on Windows
  size_t from = 0;
  bool absolute = false;
  if (winPath.size() >= 2 && winPath[1] == ':') {
    if (UpperAz(winPath[0]) != 'Z') return false;
    from = 2;
    absolute = true;  // Z: alone, or Z:name, is the root too: Z: has no other current directory
  } else if (!winPath.empty() && IsPathSeparator(winPath[0])) {
    absolute = true;
  }
  std::vector<std::string>& parts = parts_;
  SplitComponents(winPath, from, parts);

  // The chain that shares more of the path's first components, or on a tie the one used less
  // recently, is used and made anew; the other is kept as it is.
  auto shared = [&](const TChain& chain) {
    size_t n = 0;
    if (chain.Absolute != absolute) return n;
    while (n < parts.size() && n < chain.Parts.size() && parts[n] == chain.Parts[n].first) ++n;
    return n;
  };
  size_t other = 1 - recent_;
  if (shared(chains_[other]) >= shared(chains_[recent_])) recent_ = other;
  TChain& chain = chains_[recent_];
  size_t reused = shared(chain);
  std::vector<std::pair<std::string, std::string>>& found = chain.Parts;
  found.resize(reused);
  chain.Absolute = absolute;

  const std::string root = absolute ? "/" : "";
  std::string path = root;
  for (size_t i = 0; i < reused; ++i) Append(absolute, path, found[i].second);
  // One look at the whole path shows every component to exist, the kept ones still as they were
  // found.
  std::string whole = path;
  for (size_t i = reused; i < parts.size(); ++i) Append(absolute, whole, parts[i]);
  if (probe(whole.empty() ? "." : whole)) {
    for (size_t i = reused; i < parts.size(); ++i) found.emplace_back(parts[i], parts[i]);
    posixPath = whole.empty() ? "." : whole;
    return true;
  }
  // The components are used again only while the disk still has them as they were found: their
  // deepest path exists exactly when every one of them does.
  if (reused > 0 && !Exists(path)) {
    found.clear();
    reused = 0;
    path = root;
  }

  bool resolving = true;
  for (size_t i = reused; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string name = part;
    if (resolving && part != "." && part != "..") {
      if (!Exists(Join(absolute, path, part)) && !FindListed(absolute, path, part, name)) {
        resolving = false;  // nothing below a missing component can be found
      }
    }
    if (resolving) found.emplace_back(part, name);
    Append(absolute, path, name);
  }
  posixPath = path.empty() ? "." : path;
  return true;
}

}  // namespace veltrix::posix
