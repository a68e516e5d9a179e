#include "util/stringlist.h"

#include "platform/platform.h"

namespace veltrix {

bool TStringList::LocaleLess::operator()(std::string_view a, std::string_view b) const {
  return Platform::Current().CompareTextIgnoreCase(a, b) < 0;
}

bool TStringList::Add(std::string s) {
  if (spellings_.contains(s)) return false;
  auto [entry, added] = entries_.insert(std::move(s));
  if (added) spellings_.insert(*entry);
  return added;
}

}  // namespace veltrix
