#include "util/stringlist.h"

#include "platform/ascii.h"
#include "platform/case_fold.h"

namespace veltrix {

namespace {

int CompareAsTheCLocale(std::string_view a, std::string_view b) {
  return CompareFolded<LowerAz>(a, b);
}

int (*compareByLocale)(std::string_view, std::string_view) = CompareAsTheCLocale;

}  // namespace

void OrderStringListsBy(int (*compareIgnoringCase)(std::string_view a, std::string_view b)) {
  compareByLocale = compareIgnoringCase;
}

bool TStringList::FoldedLess::operator()(const std::string& a, const std::string& b) const {
  int byLocale = compareByLocale(a, b);
  return byLocale != 0 ? byLocale < 0 : a < b;
}

bool TStringList::Add(std::string s) {
  if (spellings_.contains(s)) return false;
  auto [entry, added] = entries_.try_emplace(CaseFolded(s), std::move(s));
  if (added) spellings_.insert(entry->second);
  return added;
}

}  // namespace veltrix
