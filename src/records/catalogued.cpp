/*
 * Keeps catalogued files in an open-addressing table keyed by path digest, probed linearly from
 * the digest's low bits. Add only collects entries, and Seal builds the slots and clears the found
 * marks, so Seal follows the last Add; before it, every lookup answers -1 or false. MediumOf marks
 * every entry of a path it meets, and Gone then tells the paths that no lookup met.
 */
#include "records/catalogued.h"

#include <bit>
#include <utility>

namespace veltrix {

TDigest TCataloguedFiles::PathDigest(std::string_view dir, std::string_view name) const {
  if (!scanRoot_.empty() && dir.starts_with(scanRoot_)) {
    path_.assign(matchRoot_);
    path_.append(dir.substr(scanRoot_.size()));
  } else {
    path_.assign(dir);
  }
  path_.append(name);
  return DigestOf(path_);
}

void TCataloguedFiles::LookUpBelowAs(std::string scanRoot, std::string matchRoot) {
  scanRoot_ = std::move(scanRoot);
  matchRoot_ = std::move(matchRoot);
}

void TCataloguedFiles::Add(std::string_view path, int64_t bytes, int64_t writeTime,
                           uint32_t medium) {
  entries_.push_back({DigestOf(path), bytes, writeTime, medium});
}

void TCataloguedFiles::Seal() {
  // At most half full, so that a lookup of a file the catalog lacks ends after a probe or two.
  slots_.assign(std::bit_ceil(entries_.size() * 2 + 2), 0);
  found_.assign(entries_.size(), false);
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TEntry& entry = entries_[i];
    for (size_t s = entry.Path.Low & mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) {
        slots_[s] = static_cast<uint32_t>(i + 1);
        break;
      }
      const TEntry& held = entries_[slots_[s] - 1];
      // Only an exact repeat is dropped; the same path with another size or write time gets its
      // own slot.
      if (held.Path == entry.Path && held.Bytes == entry.Bytes &&
          held.WriteTime == entry.WriteTime) {
        break;
      }
    }
  }
}

int32_t TCataloguedFiles::MediumOf(std::string_view dir, std::string_view name, int64_t bytes,
                                   int64_t writeTime) const {
  if (slots_.empty()) return -1;
  const TDigest path = PathDigest(dir, name);
  const size_t mask = slots_.size() - 1;
  int32_t medium = -1;
  // The whole run of slots: each version of the path is marked found.
  for (size_t s = path.Low & mask; slots_[s] != 0; s = (s + 1) & mask) {
    const TEntry& held = entries_[slots_[s] - 1];
    if (held.Path != path) continue;
    found_[slots_[s] - 1] = true;
    if (medium < 0 && held.Bytes == bytes && held.WriteTime == writeTime) {
      medium = static_cast<int32_t>(held.Medium);
    }
  }
  return medium;
}

bool TCataloguedFiles::Gone(const TDigest& path) const {
  if (slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  bool held = false;
  for (size_t s = path.Low & mask; slots_[s] != 0; s = (s + 1) & mask) {
    if (entries_[slots_[s] - 1].Path != path) continue;
    // One found entry of the path means it is not gone.
    if (found_[slots_[s] - 1]) return false;
    held = true;
  }
  return held;
}

}  // namespace veltrix
