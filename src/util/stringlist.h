// A sorted list of strings without duplicates: two strings are one entry when they are one name to
// Windows' file systems (letter case ignored as they ignore it, never by a locale's rules, which
// take strasse and straße for one); entries stand in the locale's order with letter case ignored.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/locale_texts.h"

namespace veltrix {

class TStringList {
  // Orders case-folded keys: by the locale, and where it finds two equal, by their code points,
  // so that only the same name is one entry.
  struct FoldedLess {
    LocaleTexts* Order;
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // A balanced tree, by folded key, of the spelling first added: a bisection's comparisons per
  // add, and no entry moves.
  using TEntries = std::map<std::string, std::string, FoldedLess>;

 public:
  // Entries stand in order's order with letter case ignored (LocaleTexts::CompareTextIgnoreCase):
  // a run hands every list the same texts, so that its lists agree.
  explicit TStringList(LocaleTexts& order) : entries_(FoldedLess{&order}) {}

  // Adds s unless an entry is the same name; the entry keeps the spelling first added. Returns
  // whether s was added.
  bool Add(std::string s);
  size_t Count() const { return entries_.size(); }

  // The entries' spellings in ascending order.
  class Iterator {
   public:
    using Inner = TEntries::const_iterator;
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    Iterator() = default;
    explicit Iterator(Inner it) : it_(it) {}
    const std::string& operator*() const { return it_->second; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(it_++); }
    bool operator==(const Iterator& other) const { return it_ == other.it_; }

   private:
    Inner it_;
  };
  Iterator begin() const { return Iterator(entries_.begin()); }
  Iterator end() const { return Iterator(entries_.end()); }

 private:
  TEntries entries_;
  // The entries' exact spellings. The same text added again, as one directory is for each of its
  // files, is found here by one hash instead of a fold and a bisection of locale comparisons.
  std::unordered_set<std::string_view> spellings_;
};

}  // namespace veltrix
