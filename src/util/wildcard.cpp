#include "util/wildcard.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "platform/case_fold.h"
#include "platform/utf8.h"
#include "util/dos_match.h"
#include "util/short_names.h"
#include "util/text.h"

namespace veltrix {

namespace {

bool IsUtf8(std::string_view name) {
  for (size_t i = 0, length = 1; i < name.size(); i += length) {
    if (DecodeUtf8At(name, i, length) == kNotUtf8) return false;
  }
  return true;
}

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
  std::vector<uint32_t> ReadingForms;  // in forms_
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
    if (entry.ShortName) {
      names.Short = Utf16Units(*entry.ShortName);
    } else {
      names.Forms = formsOf(names.Long);
    }
    if (!IsUtf8(entry.Name)) {
      constexpr size_t kMostReadings = 64;
      names.Readings = ReadingsOf(entry.Name, kMostReadings);
      names.AnyReading = names.Readings.empty();
      for (const std::u16string& reading : names.Readings) {
        if (!entry.ShortName) names.ReadingForms.push_back(formsOf(reading));
      }
      unreadable_.push_back(static_cast<uint32_t>(names_.size() - 1));
    }
  }
  byEnding_.resize(entries_.size());
  for (size_t i = 0; i < byEnding_.size(); ++i) byEnding_[i] = static_cast<uint32_t>(i);
  std::sort(byEnding_.begin(), byEnding_.end(),
            [this](uint32_t a, uint32_t b) { return EndsBefore(names_[a].Long, names_[b].Long); });
  byStart_ = byEnding_;
  std::sort(byStart_.begin(), byStart_.end(), [this](uint32_t a, uint32_t b) {
    return StartsBefore(names_[a].Long, names_[b].Long);
  });
}

TPatternListing::TPatternListing(TPatternListing&&) noexcept = default;
TPatternListing& TPatternListing::operator=(TPatternListing&&) noexcept = default;
TPatternListing::~TPatternListing() = default;

// A pattern ready to match, with what stands before its first '?' and after its last: a name it
// matches by its long name begins and ends with those.
struct TPatternListing::TPattern : TWildcardPattern {
  explicit TPattern(std::string_view pattern) : TWildcardPattern(Utf16Units(pattern)) {
    const size_t last = Units.rfind(u'?');
    Tail = std::u16string_view(Units).substr(last == std::u16string::npos ? 0 : last + 1);
    Head = std::u16string_view(Units).substr(0, std::min(Units.find(u'?'), Units.size()));
  }
  bool MatchesName(std::u16string_view name) const {
    return MayMatchLength(name.size()) &&
           (MatchDos(std::u16string_view(Dos), UnitsOf(name), SameUnit, IsDot) ||
            MatchesOneUnitPattern(Units, name));
  }
  std::u16string_view Tail;
  std::u16string_view Head;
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
  // By the longer of its literal ends, which fewer names share.
  if (pattern.Head.size() > pattern.Tail.size()) {
    auto first = std::lower_bound(byStart_.begin(), byStart_.end(), pattern.Head,
                                  [this](uint32_t i, std::u16string_view head) {
                                    return StartsBefore(names_[i].Long, head);
                                  });
    for (auto at = first; at != byStart_.end() && StartsWith(names_[*at].Long, pattern.Head);
         ++at) {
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

// What a pattern's match against each of forms_ gave, made as it is first asked.
class TPatternListing::TShortVerdicts {
 public:
  TShortVerdicts(const TPatternListing& listing, const TPattern& pattern)
      : listing_(listing), pattern_(pattern), verdicts_(listing.forms_.size(), kUnknown) {}

  bool Matches(size_t entry) {
    const TNames& names = listing_.names_[entry];
    if (!names.Short.empty()) return pattern_.MatchesName(names.Short);
    if (names.AnyReading) return true;
    if (FormsMatch(names.Forms)) return true;
    return std::any_of(names.ReadingForms.begin(), names.ReadingForms.end(),
                       [this](uint32_t forms) { return FormsMatch(forms); });
  }

 private:
  bool FormsMatch(uint32_t forms) {
    if (forms == TNames::kNoForms) return false;
    uint8_t& verdict = verdicts_[forms];
    if (verdict == kUnknown) verdict = listing_.forms_[forms].MayMatch(pattern_) ? 1 : 0;
    return verdict == 1;
  }

  static constexpr uint8_t kUnknown = 2;
  const TPatternListing& listing_;
  const TPattern& pattern_;
  std::vector<uint8_t> verdicts_;
};

bool TPatternListing::OfKind(size_t i, bool directories) const {
  return directories ? SeenAsDirectory(entries_[i].Kind) : SeenAsFile(entries_[i].Kind);
}

std::vector<std::string> TPatternListing::Matching(std::string_view pattern,
                                                   bool directories) const {
  const TPattern p(pattern);
  std::vector<bool> matched(entries_.size());
  ForEachByLongName(p, directories, [&](size_t i) {
    matched[i] = true;
    return false;
  });
  std::vector<std::string> found;
  TShortVerdicts shortNames(*this, p);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (matched[i] || (OfKind(i, directories) && shortNames.Matches(i))) {
      found.push_back(entries_[i].Name);
    }
  }
  return found;
}

bool TPatternListing::PicksOnly(std::string_view pattern, std::string_view name,
                                bool directories) const {
  const TPattern p(pattern);
  // Long names first: most patterns that pick more than one entry are known by them, before any
  // short name is made.
  size_t picked = entries_.size();
  const bool another = ForEachByLongName(p, directories, [&](size_t i) {
    if (entries_[i].Name != name || picked != entries_.size()) return true;
    picked = i;
    return false;
  });
  if (another || picked == entries_.size()) return false;
  TShortVerdicts shortNames(*this, p);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i != picked && OfKind(i, directories) && shortNames.Matches(i)) return false;
  }
  return true;
}

}  // namespace veltrix
