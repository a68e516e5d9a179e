#include "winnames/wildcard.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "platform/case_fold.h"
#include "platform/utf8.h"
#include "util/text.h"
#include "winnames/dos_match.h"
#include "winnames/short_names.h"

namespace veltrix {

namespace {

// Every way the interpreter may read name, which is no UTF-8: each run of bytes that is none as
// one to as many replacement characters as it has bytes. Empty where there are more than limit.
std::vector<std::u16string> ReadingsOf(std::string_view name, size_t limit) {
  struct TPart {
    std::u16string Text;  // what is UTF-8
    size_t BadBytes = 0;  // and the run of bytes after it that is none
  };
  std::vector<TPart> parts(1);
  for (size_t i = 0, length = 1; i < name.size(); i += length) {
    if (DecodeUtf8At(name, i, length) == kNotUtf8) {
      ++parts.back().BadBytes;
      continue;
    }
    if (parts.back().BadBytes > 0) parts.emplace_back();
    parts.back().Text += Utf16Units(name.substr(i, length));
  }
  std::vector<std::u16string> readings(1);
  for (const TPart& part : parts) {
    std::vector<std::u16string> longer;
    for (const std::u16string& reading : readings) {
      for (size_t k = part.BadBytes > 0 ? 1 : 0; k <= part.BadBytes; ++k) {
        if (longer.size() == limit) return {};
        longer.push_back(reading + part.Text + std::u16string(k, u'\uFFFD'));
      }
    }
    readings = std::move(longer);
  }
  return readings;
}

bool SameUnit(char16_t a, char16_t b) {
  return a == b || UpperCaseUnit(a) == UpperCaseUnit(b);
}

bool IsDot(char16_t c) {
  return c == u'.';
}

std::span<const char16_t> UnitsOf(std::u16string_view name) {
  return {name.data(), name.size()};
}

}  // namespace

bool MatchesWindowsPattern(std::u16string_view pattern, std::u16string_view name) {
  return MatchDos(ToDosPattern(pattern), UnitsOf(name), SameUnit, IsDot);
}

bool MatchesOneUnitPattern(std::u16string_view pattern, std::u16string_view name) {
  return MatchOneUnit(pattern, UnitsOf(name), SameUnit);
}

bool MatchesEitherRule(std::u16string_view pattern, std::u16string_view name) {
  return MatchesWindowsPattern(pattern, name) || MatchesOneUnitPattern(pattern, name);
}

bool SeenAsDirectory(TEntryKind kind) {
  return kind == TEntryKind::kDirectory || kind == TEntryKind::kLinkToDirectory ||
         kind == TEntryKind::kDanglingLink;
}

bool SeenAsFile(TEntryKind kind) {
  return kind != TEntryKind::kDirectory && kind != TEntryKind::kLinkToDirectory;
}

// An entry's names in UTF-16: its long name, the short name the platform told, and the short
// names it may have where the platform could not tell.
struct TPatternListing::TNames {
  static constexpr uint32_t kNoForms = UINT32_MAX;
  std::u16string Long;
  std::u16string Short;
  uint32_t Forms = kNoForms;  // in forms_
  // A name that is no UTF-8: the interpreter reads each run of bytes that is none as one
  // replacement character or more, up to one a byte, as its decoder goes. Each such reading, and
  // its short names; AnyReading where they are too many to list, which any pattern may match.
  std::vector<std::u16string> Readings;
  bool AnyReading = false;
};

namespace {

// a and b compared from their ends, letters with their case folded, so that names that end alike
// lie together; a name that ends b (or a) comes first.
bool EndsBefore(std::u16string_view a, std::u16string_view b) {
  for (size_t k = 1; k <= a.size() && k <= b.size(); ++k) {
    const char16_t x = UpperCaseUnit(a[a.size() - k]);
    const char16_t y = UpperCaseUnit(b[b.size() - k]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// a and b compared from their starts, letters with their case folded; a name that begins b (or a)
// comes first.
bool StartsBefore(std::u16string_view a, std::u16string_view b) {
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    const char16_t x = UpperCaseUnit(a[k]);
    const char16_t y = UpperCaseUnit(b[k]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// name from its unit k on; empty where it is shorter.
std::u16string_view From(std::u16string_view name, size_t k) {
  return name.substr(std::min(k, name.size()));
}

bool StartsWith(std::u16string_view name, std::u16string_view head) {
  return name.size() >= head.size() && std::equal(head.begin(), head.end(), name.begin(), SameUnit);
}

bool EndsWith(std::u16string_view name, std::u16string_view tail) {
  return name.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), name.end() - static_cast<ptrdiff_t>(tail.size()),
                    SameUnit);
}

}  // namespace

TPatternListing::TPatternListing(std::vector<TNameEntry> entries, bool complete,
                                 bool windowsShortNames)
    : entries_(std::move(entries)), complete_(complete) {
  names_.reserve(entries_.size());
  std::unordered_map<std::u16string, uint32_t> formsByKey;
  for (const TNameEntry& entry : entries_) {
    TNames& names = names_.emplace_back();
    names.Long = Utf16Units(entry.Name);
    auto formsOf = [&](const std::u16string& name) {
      TShortNameForms forms(name, windowsShortNames);
      if (forms.Empty()) return TNames::kNoForms;
      auto [known, added] =
          formsByKey.try_emplace(forms.Key(), static_cast<uint32_t>(forms_.size()));
      if (added) forms_.push_back(std::move(forms));
      return known->second;
    };
    const auto at = static_cast<uint32_t>(names_.size() - 1);
    auto group = [this, at](uint32_t forms) {
      if (forms == TNames::kNoForms) return;
      if (byForms_.size() <= forms) byForms_.resize(forms + 1);
      byForms_[forms].push_back(at);
    };
    if (entry.ShortName) {
      names.Short = Utf16Units(*entry.ShortName);
      if (!names.Short.empty()) told_.push_back(at);
    } else {
      names.Forms = formsOf(names.Long);
      group(names.Forms);
    }
    if (!IsWellFormedUtf8(entry.Name)) {
      constexpr size_t kMostReadings = 64;
      names.Readings = ReadingsOf(entry.Name, kMostReadings);
      names.AnyReading = names.Readings.empty();
      if (names.AnyReading) anyReading_.push_back(at);
      for (const std::u16string& reading : names.Readings) {
        if (!entry.ShortName) group(formsOf(reading));
      }
      unreadable_.push_back(at);
    }
  }
  byForms_.resize(forms_.size());
  byEnding_.resize(entries_.size());
  for (size_t i = 0; i < byEnding_.size(); ++i) byEnding_[i] = static_cast<uint32_t>(i);
  std::sort(byEnding_.begin(), byEnding_.end(),
            [this](uint32_t a, uint32_t b) { return EndsBefore(names_[a].Long, names_[b].Long); });
}

const std::vector<uint32_t>& TPatternListing::ByStartAt(size_t k) const {
  if (byStartAt_.size() <= k) byStartAt_.resize(k + 1);
  std::vector<uint32_t>& sorted = byStartAt_[k];
  if (sorted.empty() && !byEnding_.empty()) {
    sorted = byEnding_;
    std::sort(sorted.begin(), sorted.end(), [this, k](uint32_t a, uint32_t b) {
      return StartsBefore(From(names_[a].Long, k), From(names_[b].Long, k));
    });
  }
  return sorted;
}

TPatternListing::TPatternListing(TPatternListing&&) noexcept = default;
TPatternListing& TPatternListing::operator=(TPatternListing&&) noexcept = default;
TPatternListing::~TPatternListing() = default;

// A pattern ready to match, with what stands after its last '?', and the text that stands after
// its first Lead units when they are all '?': a name it matches by its long name ends with Tail and
// holds Run from its unit Lead on. Each '?' before Run takes one unit, for one takes none only at
// a dot, which Run's first unit is not; Run leaves out a '.' before a '?', which may take none at
// the end of the name.
struct TPatternListing::TPattern : TWildcardPattern {
  static constexpr size_t kMostLead = 4;
  explicit TPattern(std::string_view pattern) : TWildcardPattern(Utf16Units(pattern)) {
    const std::u16string_view units(Units);
    const size_t last = units.rfind(u'?');
    Tail = units.substr(last == std::u16string::npos ? 0 : last + 1);
    Lead = std::min(units.find_first_not_of(u'?'), units.size());
    Run = units.substr(Lead, std::min(units.find(u'?', Lead), units.size()) - Lead);
    if (Lead + Run.size() < units.size()) {
      while (!Run.empty() && Run.back() == u'.') Run.remove_suffix(1);
    }
    if (Lead > kMostLead || (Lead > 0 && !Run.empty() && Run.front() == u'.')) Run = {};
  }
  bool MatchesName(std::u16string_view name) const {
    return MayMatchLength(name.size()) &&
           (MatchDos(std::u16string_view(Dos), UnitsOf(name), SameUnit, IsDot) ||
            MatchesOneUnitPattern(Units, name));
  }
  std::u16string_view Tail;
  size_t Lead = 0;
  std::u16string_view Run;
};

template <typename Found>
bool TPatternListing::ForEachByLongName(const TPattern& pattern, bool directories,
                                        Found found) const {
  auto visit = [&](uint32_t at) {
    return OfKind(at, directories) && pattern.MatchesName(names_[at].Long) && found(at);
  };
  // A name that is no UTF-8, by the other ways it may be read: each entry once.
  for (uint32_t at : unreadable_) {
    const TNames& names = names_[at];
    if (!OfKind(at, directories) || pattern.MatchesName(names.Long)) continue;
    const bool read = names.AnyReading ||
                      std::any_of(names.Readings.begin(), names.Readings.end(),
                                  [&](const std::u16string& r) { return pattern.MatchesName(r); });
    if (read && found(at)) return true;
  }
  // By the longer of its literal texts, which fewer names share.
  if (pattern.Run.size() > pattern.Tail.size()) {
    const size_t lead = pattern.Lead;
    const std::vector<uint32_t>& sorted = ByStartAt(lead);
    auto first = std::lower_bound(sorted.begin(), sorted.end(), pattern.Run,
                                  [this, lead](uint32_t i, std::u16string_view run) {
                                    return StartsBefore(From(names_[i].Long, lead), run);
                                  });
    for (auto at = first;
         at != sorted.end() && StartsWith(From(names_[*at].Long, lead), pattern.Run); ++at) {
      if (visit(*at)) return true;
    }
    return false;
  }
  auto first = std::lower_bound(
      byEnding_.begin(), byEnding_.end(), pattern.Tail,
      [this](uint32_t i, std::u16string_view tail) { return EndsBefore(names_[i].Long, tail); });
  for (auto at = first; at != byEnding_.end() && EndsWith(names_[*at].Long, pattern.Tail); ++at) {
    if (visit(*at)) return true;
  }
  return false;
}

template <typename Found>
bool TPatternListing::ForEachByShortName(const TPattern& pattern, bool directories,
                                         Found found) const {
  auto visit = [&](uint32_t at) { return OfKind(at, directories) && found(at); };
  for (uint32_t at : told_) {
    if (pattern.MatchesName(names_[at].Short) && visit(at)) return true;
  }
  for (uint32_t at : anyReading_) {
    if (visit(at)) return true;
  }
  // Each set of forms once, whatever the number of its entries.
  for (size_t forms = 0; forms < forms_.size(); ++forms) {
    if (!forms_[forms].MayMatch(pattern)) continue;
    for (uint32_t at : byForms_[forms]) {
      if (visit(at)) return true;
    }
  }
  return false;
}

bool TPatternListing::OfKind(size_t i, bool directories) const {
  return directories ? SeenAsDirectory(entries_[i].Kind) : SeenAsFile(entries_[i].Kind);
}

std::vector<std::string> TPatternListing::Matching(std::string_view pattern,
                                                   bool directories) const {
  const TPattern p(pattern);
  std::vector<uint32_t> matched;
  auto add = [&matched](size_t i) {
    matched.push_back(static_cast<uint32_t>(i));
    return false;
  };
  ForEachByLongName(p, directories, add);
  ForEachByShortName(p, directories, add);
  std::sort(matched.begin(), matched.end());
  matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
  std::vector<std::string> found;
  found.reserve(matched.size());
  for (uint32_t i : matched) found.push_back(entries_[i].Name);
  return found;
}

bool TPatternListing::PicksOnly(std::string_view pattern, std::string_view name,
                                bool directories) const {
  const TPattern p(pattern);
  // Long names first: most patterns that pick more than one entry are known by them, before any
  // short name is matched.
  size_t picked = entries_.size();
  const bool another = ForEachByLongName(p, directories, [&](size_t i) {
    if (entries_[i].Name != name || picked != entries_.size()) return true;
    picked = i;
    return false;
  });
  if (another || picked == entries_.size()) return false;
  return !ForEachByShortName(p, directories, [picked](size_t i) { return i != picked; });
}

}  // namespace veltrix
