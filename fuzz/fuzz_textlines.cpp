// Text-line reading and the exclude-list loading, on files of arbitrary bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "scan/exclude.h"
#include "util/stringlist.h"
#include "util/textfile.h"

namespace {

// The path is made once per process, in a new directory under /tmp; every input then overwrites
// the same input.txt there, and a failed mkdtemp aborts at the first call.
std::string& FilePath() {
  static std::string path = [] {
    char dir[] = "/tmp/veltrix-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    return std::string(dir) + "/input.txt";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  veltrix::fuzz::InstallPlatform(argc, argv);
  veltrix::fuzz::SilenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  // The input goes to a real file first, because this reading path opens the text by its file
  // name.
  int fd = open(FilePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(size)) abort();
  close(fd);

  veltrix::TTextFile file(FilePath());
  veltrix::Platform& platform = veltrix::Platform::Current();
  if (!file.TryOpenRead(platform, platform)) abort();
  size_t lineBytes = 0;
  size_t lines = 0;
  // Every line read back must be free of CR, LF and Ctrl-Z.
  while (!file.Eof()) {
    std::string line = file.ReadLn();
    if (line.find_first_of(std::string("\n\r\x1a", 3)) != std::string::npos) abort();
    lineBytes += line.size();
    ++lines;
  }
  file.Close();
  // Everything before the first Ctrl-Z is a line's text or a line end.
  size_t end = content.find('\x1a');
  std::string read = content.substr(0, end);
  size_t plain = 0;
  for (char c : read) plain += c != '\n' && c != '\r';
  if (lineBytes != plain || lines > read.size()) abort();

  veltrix::TStringList excludeList(veltrix::Platform::Current());
  std::string text;
  // Text that will not decode is allowed only if it holds a NUL byte.
  if (!veltrix::DecodeExcludeText(content, text)) {
    if (content.find('\0') == std::string::npos) abort();
    return 0;
  }
  std::vector<std::string> warnings;
  bool loaded = veltrix::LoadExcludeLines(
      FilePath(), text,
      {false, veltrix::Platform::Current(), veltrix::Console(), excludeList, warnings});
  // A load must succeed exactly when it kept at least one entry, and no entry may begin or end
  // with a byte of value 32 or below.
  if (loaded != (excludeList.Count() > 0)) abort();
  for (const std::string& entry : excludeList) {
    if (entry.empty() || static_cast<unsigned char>(entry.front()) <= 32 ||
        static_cast<unsigned char>(entry.back()) <= 32) {
      abort();
    }
  }
  veltrix::Console().Flush();
  return 0;
}
