#include "winnames/short_names.h"

#include <algorithm>
#include <span>

#include "winnames/dos_match.h"

namespace veltrix {

namespace {

using TUnits = TShortNameForms::TUnits;

constexpr TUnitClass Literal(char16_t c) {
  return {TUnitClass::kLiteral, c};
}
constexpr TUnitClass kAnyUnit{TUnitClass::kAny, 0};
constexpr TUnitClass kDigitUnit{TUnitClass::kDigit, 0};
constexpr TUnitClass kHexUnit{TUnitClass::kHexDigit, 0};
constexpr TUnitClass kHashedUnit{TUnitClass::kHashed, 0};

constexpr char16_t UpperAscii(char16_t c) {
  return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

// A character an 8.3 name holds as it is: ASCII, printable, none of the separators and wildcards.
bool IsShortNameChar(char16_t c) {
  return c > 0x20 && c < 0x7F &&
         std::u16string_view(u"\"*+,./:;<=>?[\\]|").find(c) == std::u16string_view::npos;
}

bool IsDecimal(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool SameAs(char16_t patternUnit, const TUnitClass& unit) {
  const char16_t c = UpperAscii(patternUnit);
  switch (unit.Kind) {
    case TUnitClass::kLiteral:
      return c == unit.Unit;
    case TUnitClass::kDigit:
      return IsDecimal(c);
    case TUnitClass::kHexDigit:
      return IsDecimal(c) || (c >= u'A' && c <= u'F');
    case TUnitClass::kHashed:  // Wine's hash is written with these 32
      return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'5');
    case TUnitClass::kAny:
      return c != u'.';
  }
  return false;
}

bool IsDotUnit(const TUnitClass& unit) {
  return unit.Kind == TUnitClass::kLiteral && unit.Unit == u'.';
}

// What Windows keeps of text for a short name, at most limit units: a blank or a dot is dropped,
// another character no short name holds becomes '_', and one beyond ASCII may be kept (as one or
// two bytes of the OEM code page), replaced or dropped, so that from the first such character on
// only the count of what is kept is known, between minKept and maxKept.
void KeepForShortName(std::u16string_view text, size_t limit, TUnits& kept, uint8_t& minKept,
                      uint8_t& maxKept) {
  bool known = true;
  size_t least = 0;
  size_t most = 0;
  for (char16_t c : text) {
    if (c == u' ' || c == u'.') continue;
    if (c >= 0x80) {
      known = false;
      most += 2;
      for (int i = 0; i < 2 && kept.Size < limit; ++i) kept.Add(kAnyUnit);
      continue;
    }
    ++least;
    ++most;
    if (kept.Size < limit) {
      kept.Add(known ? Literal(IsShortNameChar(c) ? UpperAscii(c) : u'_') : kAnyUnit);
    }
  }
  minKept = static_cast<uint8_t>(std::min<size_t>(least, 8));
  maxKept = static_cast<uint8_t>(std::min<size_t>(most, 8));
}

// Wine's unit of a short name for c: the character in upper case, or '_' for one no short name
// holds (a '~' among them).
TUnitClass WineUnit(char16_t c) {
  return Literal(IsShortNameChar(c) && c != u'~' ? UpperAscii(c) : u'_');
}

}  // namespace

bool IsOwnShortName(std::u16string_view name) {
  if (name.empty() || name.size() > 12 || name.front() == u'.') return false;
  size_t dot = std::u16string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'.') {
      if (dot != std::u16string_view::npos) return false;
      dot = i;
    } else if (!IsShortNameChar(name[i])) {
      return false;
    }
  }
  if (dot == std::u16string_view::npos) return name.size() <= 8;
  const size_t extLength = name.size() - dot - 1;
  return dot <= 8 && extLength >= 1 && extLength <= 3;
}

TShortNameForms::TShortNameForms(std::u16string_view longName, bool windowsRules) {
  if (IsOwnShortName(longName)) return;
  auto addWindows = [this](std::u16string_view base, std::u16string_view ext) {
    TWindowsShape& shape = windows_.emplace_back();
    KeepForShortName(base, 6, shape.Prefix, shape.MinKept, shape.MaxKept);
    TUnits extKept;
    uint8_t minExt = 0;
    uint8_t maxExt = 0;
    KeepForShortName(ext, 3, extKept, minExt, maxExt);
    for (size_t length = std::min<size_t>(minExt, 3); length <= std::min<size_t>(maxExt, 3);
         ++length) {
      TUnits& e = shape.Exts.emplace_back();
      for (size_t i = 0; i < length; ++i) e.Add(extKept.Units[i]);
    }
  };
  // Windows' extension follows the last dot; a name that begins with its only dot may be read as
  // a base alone or as an extension alone.
  const size_t dot = longName.rfind(u'.');
  if (windowsRules && (dot == std::u16string_view::npos || dot == 0)) addWindows(longName, {});
  if (windowsRules && dot != std::u16string_view::npos) {
    addWindows(longName.substr(0, dot), longName.substr(dot + 1));
  }

  // Wine's extension follows the last dot that neither begins nor ends the name (q.abc. has ABC);
  // its base keeps four units at most, then '~' up to the fifth, then three of the name's hash.
  const size_t wineDot =
      longName.size() >= 2 ? longName.substr(0, longName.size() - 1).rfind(u'.') : 0;
  const bool hasWineExt = wineDot != std::u16string_view::npos && wineDot >= 1;
  const size_t dotAt = hasWineExt ? wineDot : longName.size();
  const std::u16string_view base = longName.substr(0, dotAt);
  for (size_t i = 0; i < std::min<size_t>(base.size(), 4); ++i) wineBase_.Add(WineUnit(base[i]));
  while (wineBase_.Size < 5) wineBase_.Add(Literal(u'~'));
  for (int i = 0; i < 3; ++i) wineBase_.Add(kHashedUnit);
  TUnits& wineExt = wineExts_.emplace_back();
  if (hasWineExt) {
    const std::u16string_view ext = longName.substr(wineDot + 1);
    for (size_t i = 0; i < std::min<size_t>(ext.size(), 3); ++i) wineExt.Add(WineUnit(ext[i]));
  }

  shortest_ = 12;
  ForEachBase([this](size_t baseSize, auto, const std::vector<TUnits>& exts) {
    for (const TUnits& ext : exts) {
      const size_t size = baseSize + (ext.Size > 0 ? 1 + ext.Size : 0);
      shortest_ = std::min(shortest_, size);
      longest_ = std::max(longest_, size);
    }
    return false;
  });
}

template <typename Visit>
bool TShortNameForms::ForEachBase(Visit visit) const {
  using TForm = std::array<TUnitClass, 12>;
  auto put = [](TForm& form, size_t at, TUnitClass unit, size_t count) {
    std::fill_n(form.begin() + static_cast<ptrdiff_t>(at), count, unit);
    return at + count;
  };
  for (const TWindowsShape& shape : windows_) {
    auto prefix = [&shape](TForm& form, size_t kept) {
      std::copy_n(shape.Prefix.Units.begin(), kept, form.begin());
      return kept;
    };
    // Numbered: as many of the kept characters as leave room for '~' and the number.
    for (size_t digits = 1; digits <= 7; ++digits) {
      for (size_t kept = std::min<size_t>(7 - digits, shape.MinKept);
           kept <= std::min<size_t>(7 - digits, shape.MaxKept); ++kept) {
        auto make = [&, kept, digits](TForm& form) {
          put(form, put(form, prefix(form, kept), Literal(u'~'), 1), kDigitUnit, digits);
        };
        if (visit(kept + 1 + digits, make, shape.Exts)) return true;
      }
    }
    // Hashed: two kept characters at most, four hex digits, '~' and the number.
    for (size_t kept = std::min<size_t>(2, shape.MinKept);
         kept <= std::min<size_t>(2, shape.MaxKept); ++kept) {
      for (size_t digits = 1; kept + 5 + digits <= 8; ++digits) {
        auto make = [&, kept, digits](TForm& form) {
          const size_t hex = put(form, prefix(form, kept), kHexUnit, 4);
          put(form, put(form, hex, Literal(u'~'), 1), kDigitUnit, digits);
        };
        if (visit(kept + 5 + digits, make, shape.Exts)) return true;
      }
    }
  }
  auto wine = [this](TForm& form) { std::copy_n(wineBase_.Units.begin(), 8, form.begin()); };
  return !wineExts_.empty() && visit(size_t{8}, wine, wineExts_);
}

std::u16string TShortNameForms::Key() const {
  std::u16string key(1, static_cast<char16_t>(windows_.size()));
  auto add = [&key](const TUnits& units) {
    key += static_cast<char16_t>(units.Size);
    for (size_t i = 0; i < units.Size; ++i) {
      key += static_cast<char16_t>(units.Units[i].Kind);
      key += units.Units[i].Unit;
    }
  };
  for (const TWindowsShape& shape : windows_) {
    key += static_cast<char16_t>(shape.MinKept);
    key += static_cast<char16_t>(shape.MaxKept);
    add(shape.Prefix);
    key += static_cast<char16_t>(shape.Exts.size());
    for (const TUnits& ext : shape.Exts) add(ext);
  }
  add(wineBase_);
  add(wineExts_.front());
  return key;
}

bool TShortNameForms::MayMatch(const TWildcardPattern& pattern) const {
  if (Empty() || !(pattern.Least <= longest_ && shortest_ <= pattern.Most)) return false;
  std::array<TUnitClass, 12> form;
  return ForEachBase([&](size_t baseSize, auto makeBase, const std::vector<TUnits>& exts) {
    bool made = false;
    for (const TUnits& ext : exts) {
      const size_t size = baseSize + (ext.Size > 0 ? 1 + ext.Size : 0);
      if (!pattern.MayMatchLength(size)) continue;
      if (!made) makeBase(form);
      made = true;
      if (ext.Size > 0) {
        form[baseSize] = Literal(u'.');
        std::copy_n(ext.Units.begin(), ext.Size,
                    form.begin() + static_cast<ptrdiff_t>(baseSize) + 1);
      }
      const std::span<const TUnitClass> name(form.data(), size);
      if (MatchDos(std::u16string_view(pattern.Dos), name, SameAs, IsDotUnit) ||
          MatchOneUnit(std::u16string_view(pattern.Units), name, SameAs)) {
        return true;
      }
    }
    return false;
  });
}

}  // namespace veltrix
