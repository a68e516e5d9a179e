// A sorted list of strings without duplicates, in the locale's order with letter case ignored.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

namespace veltrix {

class TStringList {
 public:
  // Adds s unless an entry compares equal to it; the entry keeps the spelling first added.
  // Returns whether s was added.
  bool Add(std::string s);
  size_t Count() const { return entries_.size(); }

  // The entries in ascending order.
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  struct LocaleLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // A balanced tree: a bisection's comparisons per add, and no entry moves.
  std::set<std::string, LocaleLess> entries_;
  // The entries' exact spellings. The same text added again, as one directory is for each of its
  // files, is found here by one hash instead of a bisection of locale comparisons.
  std::unordered_set<std::string_view> spellings_;
};

}  // namespace veltrix
