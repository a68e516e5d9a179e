#include "util/textfile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/ascii.h"
#include "util/failure.h"
#include "util/interrupt.h"

namespace veltrix {

namespace {

constexpr size_t kInputBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

// The first c in [from, end), or end.
const char* FindByte(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace

TTextFile::TTextFile(std::string name, size_t bufferSize, TTextForm form)
    : name_(std::move(name)), bufferSize_(bufferSize), form_(form) {}

void TTextFile::SetConverting(LocaleTexts* texts) {
  texts_ = texts;
  converting_ = form_ == TTextForm::kText && texts != nullptr && texts->TextNeedsConversion();
}

void TTextFile::RequireBytes() const {
  if (form_ != TTextForm::kBytes) throw std::logic_error(name_ + " is text, opened without texts");
}

// A file dropped without Close releases its handle but leaves its buffered output unwritten.
TTextFile::~TTextFile() = default;

void TTextFile::RaiseFailure(const char* what) const {
  std::string reason = files_ != nullptr     ? files_->LastErrorText()
                       : console_ != nullptr ? console_->LastErrorText()
                                             : std::string();
  std::string message = std::string(what) + " " + name_;
  if (!reason.empty()) message += ": " + reason;
  throw EInOutError(message);
}

void TTextFile::Create(FileSystem& files, LocaleTexts& texts) {
  Create(files, &texts);
}

void TTextFile::Create(FileSystem& files, LocaleTexts* texts) {
  if (IsOpen()) Close();
  files_ = &files;
  console_ = nullptr;
  owned_ = files.CreateForWriting(name_);
  if (!owned_) RaiseFailure("Cannot create");
  file_ = owned_.get();
  mode_ = Mode::kOutput;
  isConsole_ = false;
  SetConverting(texts);
  buffer_.clear();
  buffer_.reserve(bufferSize_);
}

bool TTextFile::TryOpenRead(FileSystem& files, LocaleTexts& texts) {
  return TryOpenRead(files, &texts);
}

bool TTextFile::TryOpenRead(FileSystem& files, LocaleTexts* texts) {
  if (IsOpen()) Close();
  files_ = &files;
  console_ = nullptr;
  owned_ = files.OpenForReading(name_);
  if (!owned_) return false;
  file_ = owned_.get();
  mode_ = Mode::kInput;
  SetConverting(texts);
  buffer_.clear();
  readPos_ = 0;
  return true;
}

namespace {

// Text in memory, read as a file is.
class TextInMemory : public PlatformFile {
 public:
  explicit TextInMemory(std::string text) : text_(std::move(text)) {}
  bool Write(std::string_view) override { return false; }
  bool Read(char* buf, size_t size, size_t& got) override {
    got = std::min(size, text_.size() - pos_);
    std::copy_n(text_.data() + pos_, got, buf);
    pos_ += got;
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

}  // namespace

void TTextFile::OpenReadText(std::string text, LocaleTexts& texts) {
  if (IsOpen()) Close();
  files_ = nullptr;
  console_ = nullptr;
  owned_ = std::make_unique<TextInMemory>(std::move(text));
  file_ = owned_.get();
  mode_ = Mode::kInput;
  SetConverting(&texts);
  buffer_.clear();
  readPos_ = 0;
}

void TTextFile::OpenRead(FileSystem& files, LocaleTexts& texts) {
  if (!TryOpenRead(files, texts)) RaiseFailure("Cannot open");
}

void TTextFile::AttachStandardOutput(ConsoleStreams& console, LocaleTexts& texts,
                                     bool flushEachWrite) {
  owned_.reset();
  files_ = nullptr;
  console_ = &console;
  file_ = &console.StandardOutput();
  mode_ = Mode::kOutput;
  isConsole_ = true;
  lost_ = false;
  SetConverting(&texts);
  flushEachWrite_ = flushEachWrite;
  buffer_.clear();
  buffer_.reserve(bufferSize_);
}

void TTextFile::WriteOutBuffer() {
  if (!buffer_.empty() && !lost_ && !file_->Write(buffer_)) {
    // A console whose reader has gone (a closed pipe) fails the run once; the clean-up and the
    // report that follow write their lines nowhere rather than fail again at their first.
    lost_ = isConsole_;
    RaiseFailure("Cannot write");
  }
  buffer_.clear();
}

void TTextFile::Append(std::string_view text) {
  if (mode_ != Mode::kOutput) throw EInOutError("File not open for output: " + name_);
  if (converting_ && !IsAscii(text)) {
    converted_.clear();
    if (isConsole_) {
      converted_ = console_->ToConsoleText(text);
    } else {
      texts_->AppendFileText(converted_, text);
    }
    text = converted_;
  }
  while (!text.empty()) {
    size_t n = std::min(bufferSize_ - buffer_.size(), text.size());
    buffer_.append(text.substr(0, n));
    text.remove_prefix(n);
    if (buffer_.size() == bufferSize_) WriteOutBuffer();
  }
}

void TTextFile::Write(std::string_view text) {
  Append(text);
  if (flushEachWrite_) WriteOutBuffer();
}

void TTextFile::WriteLn(std::string_view text) {
  Append(text);
  Append("\r\n");
  if (flushEachWrite_) WriteOutBuffer();
}

std::string& TTextFile::BeginLine() {
  if (mode_ != Mode::kOutput) throw EInOutError("File not open for output: " + name_);
  inLine_ = converting_ || flushEachWrite_;
  if (!inLine_) return buffer_;
  line_.clear();
  return line_;
}

void TTextFile::EndLine(std::string_view end) {
  if (inLine_) {
    Append(line_);
    Append(end);
    if (flushEachWrite_) WriteOutBuffer();
    return;
  }
  buffer_ += end;
  if (buffer_.size() >= bufferSize_) WriteOutBuffer();
}

void TTextFile::Flush() {
  if (mode_ != Mode::kOutput) throw EInOutError("File not open for output: " + name_);
  WriteOutBuffer();
}

int TTextFile::PeekByte() {
  if (mode_ != Mode::kInput) throw EInOutError("File not open for input: " + name_);
  if (readPos_ == buffer_.size()) {
    // A long file is read a buffer at a time: the user's request to stop is seen between them.
    CheckInterrupt();
    buffer_.resize(kInputBufferSize);
    size_t got = 0;
    if (!file_->Read(buffer_.data(), buffer_.size(), got)) {
      buffer_.clear();
      readPos_ = 0;
      RaiseFailure("Cannot read");
    }
    buffer_.resize(got);
    readPos_ = 0;
    if (got == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[readPos_]);
}

bool TTextFile::Eof() {
  int c = PeekByte();
  return c < 0 || c == kCtrlZ;
}

std::string TTextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TTextFile::ReadLn(std::string& line) {
  ReadLn(line, std::string::npos);
}

bool TTextFile::ReadLn(std::string& line, size_t maxLength) {
  line.clear();
  for (int c = PeekByte(); c >= 0 && c != kCtrlZ; c = PeekByte()) {
    // Take the run of plain characters at once; it ends at the first LF, CR or Ctrl-Z.
    const char* from = buffer_.data() + readPos_;
    const char* end = buffer_.data() + buffer_.size();
    end = FindByte(from, end, '\n');
    end = FindByte(from, end, '\r');
    end = FindByte(from, end, kCtrlZ);
    if (end > from) {
      size_t take = static_cast<size_t>(end - from);
      if (take > maxLength - line.size()) {
        // What is read of a line too long is left: the caller takes the file for none of its own.
        line.append(from, maxLength - line.size() + 1);
        return false;
      }
      // Appended by length: the form taking two pointers builds a string of its own first.
      line.append(from, take);
      readPos_ += take;
      continue;
    }
    ++readPos_;
    if (c == '\n') break;
    if (c == '\r' && PeekByte() == '\n') {
      ++readPos_;
      break;
    }
    // A lone CR is no part of the line.
  }
  if (converting_ && !IsAscii(line)) line = texts_->FromFileText(line);
  return true;
}

void TTextFile::Close() {
  if (mode_ == Mode::kClosed) throw EInOutError("File not open: " + name_);
  if (mode_ == Mode::kOutput) WriteOutBuffer();
  mode_ = Mode::kClosed;
  file_ = nullptr;
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (owned_) {
    bool closed = owned_->Close();
    owned_.reset();
    if (!closed) RaiseFailure("Cannot close");
  }
}

void TTextFile::Abandon() {
  mode_ = Mode::kClosed;
  file_ = nullptr;
  buffer_.clear();
  owned_.reset();
}

namespace {

TTextFile& ConsoleFile() {
  static TTextFile console("standard output");
  return console;
}

}  // namespace

TTextFile& Console() {
  return ConsoleFile();
}

void AttachConsole(ConsoleStreams& console, LocaleTexts& texts) {
  ConsoleFile().AttachStandardOutput(console, texts, console.StandardOutputIsConsole());
}

void TTextFile::Create(FileSystem& files) {
  RequireBytes();
  Create(files, nullptr);
}

bool TTextFile::TryOpenRead(FileSystem& files) {
  RequireBytes();
  return TryOpenRead(files, nullptr);
}

}  // namespace veltrix
