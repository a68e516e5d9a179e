#include "platform/posix/oem_text.h"

#include <cerrno>
#include <utility>

namespace veltrix::posix {

namespace {

struct TLanguageCodePage {
  std::string_view Language;  // a language, or a language and territory
  int CodePage;
};

// Windows' OEM code page of each language; English (United States) is the one English of 437.
constexpr TLanguageCodePage kOemCodePages[] = {
    {"en_US", 437}, {"en", 850}, {"ja", 932}, {"zh_CN", 936}, {"zh_SG", 936}, {"zh", 950},
    {"ko", 949},    {"ru", 866}, {"uk", 866}, {"be", 866},    {"bg", 866},    {"mk", 866},
    {"kk", 866},    {"ky", 866}, {"tt", 866}, {"mn", 866},    {"pl", 852},    {"cs", 852},
    {"sk", 852},    {"hu", 852}, {"sl", 852}, {"hr", 852},    {"ro", 852},    {"sq", 852},
    {"bs", 852},    {"sr", 855}, {"el", 737}, {"tr", 857},    {"az", 857},    {"he", 862},
    {"ar", 720},    {"fa", 720}, {"ur", 720}, {"th", 874},    {"vi", 1258},   {"lt", 775},
    {"lv", 775},    {"et", 775}, {"de", 850}, {"fr", 850},    {"es", 850},    {"it", 850},
    {"pt", 850},    {"nl", 850}, {"sv", 850}, {"da", 850},    {"nb", 850},    {"nn", 850},
    {"no", 850},    {"fi", 850}, {"is", 850}, {"ca", 850},    {"eu", 850},    {"gl", 850},
    {"ga", 850},    {"af", 850}, {"id", 850}, {"ms", 850},    {"sw", 850},
};

}  // namespace

int OemCodePageOf(std::string_view localeName) {
  // language[_territory][.codeset][@modifier]
  std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
  std::string_view language = name.substr(0, name.find('_'));
  for (const auto& entry : kOemCodePages) {
    if (entry.Language == name) return entry.CodePage;
  }
  for (const auto& entry : kOemCodePages) {
    if (entry.Language == language) return entry.CodePage;
  }
  return 437;  // C, POSIX and whatever Wine does not know: English (United States)
}

OemText::OemText(int codePage, std::string charset)
    : codePage_(codePage), charset_(std::move(charset)) {}

OemText::~OemText() {
  if (opened_ && converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
  if (readerOpened_ && reader_ != reinterpret_cast<iconv_t>(-1)) iconv_close(reader_);
}

namespace {

// Appends text converted by converter to out, with room for growth times its bytes; exact: no
// character left out or replaced (iconv counts what it replaced). false, with out as it was, when
// it is not.
bool Convert(iconv_t converter, std::string_view text, size_t growth, std::string& out) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  size_t start = out.size();
  out.resize(start + growth * text.size() + 8);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = out.data() + start;
  size_t toLeft = out.size() - start;
  size_t converted = iconv(converter, &in, &inLeft, &to, &toLeft);
  bool whole = converted == 0 && inLeft == 0;
  out.resize(whole ? static_cast<size_t>(to - out.data()) : start);
  return whole;
}

}  // namespace

bool OemText::AppendReadBack(std::string_view oem, std::string& out) {
  if (!readerOpened_) {
    readerOpened_ = true;
    std::string from = "CP" + std::to_string(codePage_);
    reader_ = iconv_open(charset_.c_str(), from.c_str());
  }
  // Four bytes of UTF-8 at the most for each byte of the code page.
  return Convert(reader_, oem, 4, out);
}

bool OemText::Append(std::string_view text, std::string& out) {
  if (!opened_) {
    opened_ = true;
    std::string to = "CP" + std::to_string(codePage_);
    converter_ = iconv_open(to.c_str(), charset_.c_str());
  }
  // Two bytes a character at the most in these code pages, and no more than the charset takes.
  return Convert(converter_, text, 2, out);
}

}  // namespace veltrix::posix
