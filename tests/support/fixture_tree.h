// Trees, files and program runs for the tests: each test makes its own tree in a fresh
// directory, with the times and sizes it needs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veltrix::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // path/relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// A directory of one name at the file system's root (/name-<pid>, or /name without withPid), as a
// disc is mounted at /mnt: made fresh for a test and removed with everything in it after.
class RootDirectory {
 public:
  explicit RootDirectory(const std::string& name, bool withPid = true);
  ~RootDirectory();
  RootDirectory(const RootDirectory&) = delete;
  RootDirectory& operator=(const RootDirectory&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A POSIX path in the program's form: Z: and backslashes.
std::string WinPath(const std::string& posixPath);

void MakeDir(const std::string& path);
// A file of size bytes (sparse beyond its first byte), last written at utc "YYYY-MM-DD HH:MM:SS".
void MakeFile(const std::string& path, int64_t size, const std::string& utc);
void MakeFileWithText(const std::string& path, const std::string& text);
void SetFileTime(const std::string& path, const std::string& utc);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Every file a copy can read below root, by its path relative to root, with its content: links
// to files stand for their targets, links to directories are not entered. Empty when there is no
// root.
std::map<std::string, std::string> FilesACopyReads(const std::string& root);
// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& path);
// The lines of a text, split at CR LF; a trailing line end makes no empty line.
std::vector<std::string> CrLfLines(const std::string& text);
// The names of the files a script's copy and xcopy lines copy, in the script's order.
std::vector<std::string> CopiedNames(const std::string& script);
// The fields of the medium's line (I) of the record file path (VeltrixMedium.txt), as written:
// id, number, media, label, planned, source root, destination. Empty where there is none.
std::vector<std::string> MediumLineOf(const std::string& path);
// The console's text without the label at the end of each medium's line ("; label \"...\""),
// which holds the time of the plan where no /L gives one.
std::string WithoutMediumLabels(std::string out);
// How often what stands in text.
size_t CountOf(const std::string& text, const std::string& what);
// s with the letters a to z upper-cased, as the program writes a source path.
std::string Upper(std::string s);

struct RunResult {
  int ExitCode = -1;  // -1 when a signal ended the process
  int Signal = 0;     // the signal that ended it
  std::string Out;
  std::string Err;
};

// Runs argv[0] with its arguments in cwd, with the variables of env (NAME=value) set; standard
// input is empty.
RunResult RunExecutable(const std::vector<std::string>& argv, const std::string& cwd,
                        const std::vector<std::string>& env);

// Runs argv as RunExecutable does, reads the first bytes of its standard output (a pipe) and then
// closes it, as `| head -c bytes` does; reads its standard error to its end.
RunResult RunWithReaderGone(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::vector<std::string>& env, size_t bytes);

// Runs argv as RunExecutable does and sends it the signals once something shows on its standard
// output (a pipe, which takes a console's output a buffer at a time): for a run, once its scan
// has begun.
RunResult RunAndSignal(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::vector<std::string>& env, const std::vector<int>& signals);

// Starts first as RunExecutable does and, once something shows on its standard output (for a run,
// once its scan has begun), runs second to its end; then waits for first. Their results, in order.
std::pair<RunResult, RunResult> RunDuring(const std::vector<std::string>& first,
                                          const std::vector<std::string>& second,
                                          const std::string& cwd,
                                          const std::vector<std::string>& env);

// A tree at root of the given number of directories, each of the given number of empty files:
// one that takes a while to scan.
void MakeWideTree(const std::string& root, int directories, int filesEach);

// Runs the built program in cwd with the arguments, TZ=UTC and the C locale.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& cwd);

// A mount made by mount(8) with args (the last the directory mounted on), taken down when this
// ends. Made() is false where the machine does not permit it (not root, no such file system).
class Mounted {
 public:
  explicit Mounted(std::vector<std::string> args);
  ~Mounted();
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  bool Made() const { return made_; }

 private:
  std::string at_;
  bool made_ = false;
};

}  // namespace veltrix::testing
