// The two ways a '?' of the command interpreter's wildcards is matched, over names of any unit:
// the UTF-16 units of a name, or the classes of characters that stand for the short names an
// entry may have. A unit type supplies same(patternUnit, unit) and isDot(unit).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace veltrix {

inline constexpr char16_t kDosQm = u'>';   // a '?' as the file system takes it
inline constexpr char16_t kDosDot = u'"';  // a '.' before a '?'

// pattern ('?' the only wildcard) as FindFirstFileExW hands it to the file system: each '?' a
// DOS_QM, and a '.' before a '?' a DOS_DOT.
inline std::u16string ToDosPattern(std::u16string_view pattern) {
  std::u16string converted(pattern);
  for (size_t i = 0; i < converted.size(); ++i) {
    if (converted[i] == u'?') {
      converted[i] = kDosQm;
    } else if (converted[i] == u'.' && i + 1 < converted.size() && converted[i + 1] == u'?') {
      converted[i] = kDosDot;
    }
  }
  return converted;
}

// A pattern ready to be matched by either rule: as written (Wine's), in the file system's form
// (Windows'), and the lengths of the names it can match, for either.
struct TWildcardPattern {
  explicit TWildcardPattern(std::u16string_view pattern)
      : Units(pattern), Dos(ToDosPattern(pattern)), Most(pattern.size()) {
    for (char16_t c : Dos) Least += c != kDosQm && c != kDosDot ? 1 : 0;
  }
  bool MayMatchLength(size_t length) const { return length >= Least && length <= Most; }

  std::u16string Units;
  std::u16string Dos;
  size_t Least = 0;  // every unit but the wildcards takes one of the name
  size_t Most = 0;   // each unit takes one at most
};

// FsRtlIsNameInExpression's rules for a pattern made by ToDosPattern: a DOS_QM matches one unit
// other than a dot, or none at a dot or at the end of the name; a DOS_DOT matches a dot, or none at
// the end of the name.
template <typename Unit, typename Same, typename IsDot>
bool MatchDos(std::u16string_view p, std::span<const Unit> n, Same same, IsDot isDot) {
  while (!p.empty()) {
    const char16_t c = p.front();
    if (c == kDosQm && (n.empty() || isDot(n.front()))) {
      while (!p.empty() && p.front() == kDosQm) p.remove_prefix(1);
      continue;
    }
    if (c == kDosDot && n.empty()) {
      p.remove_prefix(1);
      continue;
    }
    const bool takesUnit = c == kDosQm    ? true
                           : c == kDosDot ? isDot(n.front())
                                          : !n.empty() && same(c, n.front());
    if (!takesUnit) return false;
    p.remove_prefix(1);
    n = n.subspan(1);
  }
  return n.empty();
}

// Wine's rule: each '?' of pattern (as written) takes exactly one unit, a dot included.
template <typename Unit, typename Same>
bool MatchOneUnit(std::u16string_view p, std::span<const Unit> n, Same same) {
  if (p.size() != n.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != u'?' && !same(p[i], n[i])) return false;
  }
  return true;
}

}  // namespace veltrix
