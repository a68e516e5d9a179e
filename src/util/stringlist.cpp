#include "util/stringlist.h"

#include "platform/case_fold.h"

namespace veltrix {

bool TStringList::FoldedLess::operator()(const std::string& a, const std::string& b) const {
  int byLocale = Order->CompareTextIgnoreCase(a, b);
  return byLocale != 0 ? byLocale < 0 : a < b;
}

bool TStringList::Add(std::string s) {
  if (spellings_.contains(s)) return false;
  auto [entry, added] = entries_.try_emplace(CaseFolded(s), std::move(s));
  if (added) spellings_.insert(entry->second);
  return added;
}

}  // namespace veltrix
