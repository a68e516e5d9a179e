// Text in the OEM code page that Wine's command interpreter reads a batch file in.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace veltrix::posix {

// The OEM code page Windows, and so Wine, gives the locale of that name ("ja_JP.UTF-8", "C"): 437
// for English (United States) and for C and POSIX, which Wine takes for it.
int OemCodePageOf(std::string_view localeName);

// Converts file names from the locale's character set (Wine reads them in it) to an OEM code page.
class OemText {
 public:
  // charset: the locale's (nl_langinfo(CODESET)).
  OemText(int codePage, std::string charset);
  ~OemText();
  OemText(const OemText&) = delete;
  OemText& operator=(const OemText&) = delete;

  // Appends text in the code page; false, with out as it was, when a character has no form there
  // or the text is not in the charset.
  bool Append(std::string_view text, std::string& out);
  // Appends oem, text in the code page, in the charset; false, with out as it was, when it is not
  // text of the code page.
  bool AppendReadBack(std::string_view oem, std::string& out);

 private:
  int codePage_;
  std::string charset_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  bool opened_ = false;  // the converter is made on the first name that needs it
  iconv_t reader_ = reinterpret_cast<iconv_t>(-1);
  bool readerOpened_ = false;
};

}  // namespace veltrix::posix
