// The locale's texts: its settings, its comparison, and the code pages of the files and scripts
// the program writes. The program keeps its text in UTF-8 where the system's own form differs
// (Windows); these convert at the edges.
#pragma once

#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace veltrix {

class LocaleTexts {
 public:
  virtual ~LocaleTexts() = default;

  virtual TLocaleSettings LocaleSettings() = 0;
  // The locale's comparison with letter case ignored: negative, zero or positive.
  virtual int CompareTextIgnoreCase(std::string_view a, std::string_view b) = 0;
  // Whether the three below change text at all; where they do not, callers may pass them over.
  virtual bool TextNeedsConversion() { return false; }
  // Appends text in the form the run's text files hold it (Windows: the ANSI code page, with its
  // default character for what it lacks).
  virtual void AppendFileText(std::string& out, std::string_view text) { out += text; }
  // A line of a text file the user wrote, as the program's text.
  virtual std::string FromFileText(std::string_view text) { return std::string(text); }
  // Appends a path to text as the command interpreter must find it in a batch file, which it reads
  // in its own code page; false when the path holds a character that code page cannot write so
  // that it reads back as the same character (text may then hold part of it).
  virtual bool ToBatchText(std::string_view path, std::string& text) = 0;
  // A line of a batch file, in the interpreter's code page, as the program's text; false when it
  // is not text of that code page.
  virtual bool FromBatchText(std::string_view line, std::string& text) {
    text.assign(line);
    return true;
  }
  // Whether the command interpreter sees name, one the scan listed, as it is: on Windows every
  // name does (a lone surrogate included); Wine reads a POSIX name as UTF-8 and takes each byte
  // of any other form for U+FFFD, a name no script can make again.
  virtual bool InterpreterSeesName(std::string_view name) {
    (void)name;
    return true;
  }
};

}  // namespace veltrix
