// Text files read and written line by line, with CR LF line ends.
//
// Every operation is tested; a failed one raises EInOutError naming the file and the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console_streams.h"
#include "platform/file_system.h"
#include "platform/locale_texts.h"

namespace veltrix {

// The buffer of the run's own files, a line or more per file found: larger than the console's, it
// spares a system call per line.
inline constexpr size_t kRunFileBufferSize = 64 * 1024;

// What a file holds: text, kept in the program's form and converted by the platform where the
// system's differs, or bytes already in the form the file needs (the script's lines).
enum class TTextForm { kText, kBytes };

class TTextFile {
 public:
  // Bytes held before output is written out, unless a file is given another size.
  static constexpr size_t kOutputBufferSize = 128;

  explicit TTextFile(std::string name = {}, size_t bufferSize = kOutputBufferSize,
                     TTextForm form = TTextForm::kText);
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  const std::string& Name() const { return name_; }
  bool IsOpen() const { return mode_ != Mode::kClosed; }
  bool IsOpenForWriting() const { return mode_ == Mode::kOutput; }

  // Creates the file on files, replacing one of the same name, and opens it for writing; texts
  // convert what is written where the file's form differs from the program's.
  void Create(FileSystem& files, LocaleTexts& texts);
  // Opens the file on files for reading; false when it cannot be opened. Nothing is raised: a
  // later Eof or ReadLn raises instead, as on a file that was never opened.
  bool TryOpenRead(FileSystem& files, LocaleTexts& texts);
  void OpenRead(FileSystem& files, LocaleTexts& texts);
  // Opens text already read (and decoded) for reading line by line, by the same rules as a file.
  void OpenReadText(std::string text, LocaleTexts& texts);
  // Binds the file to console's standard output; with flushEachWrite every write shows at once.
  // The first write that fails raises EInOutError as on any file; every later one is dropped.
  void AttachStandardOutput(ConsoleStreams& console, LocaleTexts& texts, bool flushEachWrite);

  // The same for a file of bytes (TTextForm::kBytes), which converts nothing and so needs no
  // texts; a text file opened so raises std::logic_error, as its text would go unconverted.
  void Create(FileSystem& files);
  bool TryOpenRead(FileSystem& files);

  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // A line built in place: BeginLine gives the text to append it to, the file's own buffer where
  // nothing converts or flushes the line, and EndLine ends it as WriteLn does (with end after
  // it), so that no line is copied once more on its way.
  std::string& BeginLine();
  void EndLine(std::string_view end = "\r\n");
  // Writes out what the buffer holds; the file then holds everything written to it.
  void Flush();

  // True at the end of the file or at a Ctrl-Z.
  bool Eof();
  // One line without its line end: LF or CR LF end it, a lone CR is dropped, Ctrl-Z ends the file.
  std::string ReadLn();
  // The same into line, whose room is kept from one line to the next.
  void ReadLn(std::string& line);
  // The same for a line of at most maxLength bytes; false, with the line's first bytes, for a
  // longer one, which a file of this kind never holds.
  bool ReadLn(std::string& line, size_t maxLength);

  // Writes out the buffer (output) and releases the file.
  void Close();
  // Releases the file without writing out what the buffer holds.
  void Abandon();

 private:
  enum class Mode { kClosed, kOutput, kInput };

  [[noreturn]] void RaiseFailure(const char* what) const;
  void Append(std::string_view text);
  // Writes out what the buffer holds, and returns once the file has received all its output.
  void WriteOutBuffer();
  // The next byte of input without consuming it; -1 at the end of the file.
  int PeekByte();
  // Whether text written or read is converted (text, where texts' form differs), by texts.
  void SetConverting(LocaleTexts* texts);
  void RequireBytes() const;
  void Create(FileSystem& files, LocaleTexts* texts);
  bool TryOpenRead(FileSystem& files, LocaleTexts* texts);

  std::string name_;
  size_t bufferSize_;
  TTextForm form_;
  bool converting_ = false;
  bool isConsole_ = false;
  bool lost_ = false;  // a console whose write has failed: what follows goes nowhere
  std::string converted_;
  Mode mode_ = Mode::kClosed;
  std::unique_ptr<PlatformFile> owned_;
  FileSystem* files_ = nullptr;        // what the file was opened on; null for another
  ConsoleStreams* console_ = nullptr;  // the console of standard output; null for another
  LocaleTexts* texts_ = nullptr;       // what converts its text; null when nothing does
  PlatformFile* file_ = nullptr;
  bool flushEachWrite_ = false;
  std::string buffer_;
  size_t readPos_ = 0;
  std::string line_;     // a line BeginLine gives where it cannot give the buffer
  bool inLine_ = false;  // the line being built is line_
};

// Standard output, the console of every message. AttachConsole binds it to console's.
TTextFile& Console();
void AttachConsole(ConsoleStreams& console, LocaleTexts& texts);

}  // namespace veltrix
