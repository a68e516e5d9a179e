#include "util/stringlist.h"

#include "platform/platform.h"

namespace veltrix {

bool TStringList::LocaleLess::operator()(std::string_view a, std::string_view b) const {
  return Platform::Current().CompareTextIgnoreCase(a, b) < 0;
}

bool TStringList::Add(std::string s) {
  return entries_.insert(std::move(s)).second;
}

}  // namespace veltrix
