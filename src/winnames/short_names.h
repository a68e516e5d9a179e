// The short (8.3) names an entry may have beside its long name where the program cannot ask the
// file system for them: the POSIX build's scripts run under Wine, which makes short names of its
// own, and a Windows machine reading the same files makes others. The command interpreter's
// wildcards match short names as well as long ones, so a pattern the script uses must match
// neither kind of any other entry.
//
// Each rule is followed as far as it is known and taken wider where it is not: Windows' numbered
// forms (the first six characters left, '~' and a number: MEETIN~1.TXT), its hashed forms (two
// characters, four hex digits, '~' and a number: ME3A1F~1.TXT), and Wine's (four characters,
// '~' up to the fifth, three hashed: MEET~K2Q.TXT), with any character where one that is not
// ASCII may be kept, dropped or replaced.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winnames/dos_match.h"

namespace veltrix {

// One unit of a short name a rule may make: a given character, or one of a class of them.
struct TUnitClass {
  enum TKind : uint8_t { kLiteral, kDigit, kHexDigit, kHashed, kAny };
  TKind Kind = kLiteral;
  char16_t Unit = 0;  // kLiteral: the character, a letter in upper case
};

// Whether name (UTF-16) is a valid 8.3 name, which is its own short name: no rule makes another.
bool IsOwnShortName(std::u16string_view name);

// The short names a long name may have, kept as the rules' parts and made into whole forms as a
// pattern is matched against them.
class TShortNameForms {
 public:
  // The forms for longName (UTF-16); none when it is its own short name. Windows' forms as well
  // as Wine's where windowsRules, Wine's alone otherwise.
  TShortNameForms(std::u16string_view longName, bool windowsRules);

  bool Empty() const { return wineExts_.empty(); }

  // Whether pattern may match one of the short names, by Windows' rule or by Wine's.
  bool MayMatch(const TWildcardPattern& pattern) const;

  // What tells these forms from others: the same key, the same forms. Names of one directory
  // often have the same forms, which a pattern is then matched against once.
  std::u16string Key() const;

  // At most eight units: a base, or an extension.
  struct TUnits {
    std::array<TUnitClass, 8> Units{};
    uint8_t Size = 0;
    void Add(TUnitClass unit) {
      if (Size < Units.size()) Units[Size++] = unit;
    }
  };

 private:
  // Windows' forms of one reading of the name: a prefix from the characters its base keeps, of
  // which between MinKept and MaxKept are kept in all, and the extensions it may keep.
  struct TWindowsShape {
    TUnits Prefix;
    uint8_t MinKept = 0;
    uint8_t MaxKept = 0;
    std::vector<TUnits> Exts;  // an empty one: no extension
  };

  // Calls visit(baseSize, makeBase, exts) for each base a rule may make, of baseSize units, which
  // makeBase(units) writes, and the extensions exts that may follow it; stops at the first visit
  // that gives true, and gives what it gave.
  template <typename Visit>
  bool ForEachBase(Visit visit) const;

  std::vector<TWindowsShape> windows_;
  TUnits wineBase_;               // Wine's short name: a base of eight units
  std::vector<TUnits> wineExts_;  // and its one extension, empty for none
  size_t shortest_ = 0;           // units, of any short name it may have
  size_t longest_ = 0;
};

}  // namespace veltrix
