// The locale's texts for tests that need no system: every text in the program's own form (UTF-8),
// and a code page for the script that writes every character but those a test says it lacks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_texts.h"

namespace veltrix::testing {

class MemoryTexts : public LocaleTexts {
 public:
  // lacking: what the script's code page cannot write, each a character in UTF-8 or a byte that
  // is no UTF-8 ("\xFF"). unseen: what the command interpreter cannot see in a name as it is
  // (Wine's U+FFFD for a byte that is no UTF-8).
  explicit MemoryTexts(std::vector<std::string> lacking = {}, std::vector<std::string> unseen = {})
      : lacking_(std::move(lacking)), unseen_(std::move(unseen)) {}

  TLocaleSettings LocaleSettings() override { return {}; }
  // ASCII letters compare with their case folded; every other byte as it is.
  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const int x = Folded(a[i]);
      const int y = Folded(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
  }
  bool ToBatchText(std::string_view path, std::string& text) override {
    text += path;
    return !HoldsAny(path, lacking_);
  }
  bool InterpreterSeesName(std::string_view name) override { return !HoldsAny(name, unseen_); }

 private:
  static int Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
  }
  static bool HoldsAny(std::string_view text, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      if (text.find(piece) != std::string_view::npos) return true;
    }
    return false;
  }

  std::vector<std::string> lacking_;
  std::vector<std::string> unseen_;
};

}  // namespace veltrix::testing
