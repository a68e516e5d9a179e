/*
 * Builds on-disk fixtures for the tests and runs programs as child processes. The tree helpers
 * create directories and files with exact sizes and UTC modification times, read files back, and
 * pick apart the program's CR LF scripts and record files. Start forks a child whose standard
 * output and error go to pipes. Each Run function reads those pipes in its own way (to the end, a
 * first chunk before closing or signalling, or a first chunk before running a second program) and
 * passes them to Finish, which drains the rest and reaps the child. TempDir, RootDirectory and
 * Mounted tie a directory or a mount to a scope and undo it in their destructors.
 */
#include "support/fixture_tree.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace veltrix::testing {

namespace fs = std::filesystem;

namespace {

// Adds the text of the current errno, so it must be called straight after the failing call, before
// anything else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

time_t ParseUtc(const std::string& utc) {
  struct tm t = {};
  // Reads "2020-03-01 12:00:00" as year 2020, month 3, day 1 and so on; any string that does not
  // yield all six numbers is rejected.
  if (sscanf(utc.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
             &t.tm_min, &t.tm_sec) != 6) {
    throw std::runtime_error("bad time " + utc);
  }
  // struct tm counts years from 1900 and months from 0, so 2020-03 becomes tm_year 120 and tm_mon
  // 2; timegm then reads the fields as UTC, whatever TZ says.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return timegm(&t);
}

// Reads two pipes to their ends at once, so that neither writer can block on a full pipe; a pipe
// of -1 is none.
void ReadBoth(int fd1, std::string& text1, int fd2, std::string& text2) {
  pollfd fds[2] = {{fd1, POLLIN, 0}, {fd2, POLLIN, 0}};
  std::string* texts[2] = {&text1, &text2};
  // remaining counts only real pipes; poll ignores an entry whose fd is negative, so a pipe of -1
  // is never read.
  int remaining = (fd1 >= 0) + (fd2 >= 0);
  while (remaining > 0) {
    // Waits without a timeout; EINTR from a signal just restarts the wait.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      // At the end of a pipe, revents reports POLLHUP, so the final read below still happens.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        texts[i]->append(buf, static_cast<size_t>(n));
      } else {
        // A read of 0 (end) or an error retires that slot: a negative fd makes poll skip it from
        // then on. The fd is not closed here; that is left to the caller.
        fds[i].fd = -1;
        --remaining;
      }
    }
  }
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "veltrix-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed, and afterwards it
  // holds the created name.
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of a destructor.
  fs::remove_all(path_, ec);
}

RootDirectory::RootDirectory(const std::string& name, bool withPid)
    : path_("/" + name + (withPid ? "-" + std::to_string(getpid()) : std::string())) {
  // Leftovers at that path from an earlier run are removed first; this form throws if they cannot
  // be.
  std::filesystem::remove_all(path_);
  MakeDir(path_);
}

RootDirectory::~RootDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string WinPath(const std::string& posixPath) {
  // "/tmp/a b" becomes "Z:\tmp\a b"; only the slashes change.
  std::string out = "Z:" + posixPath;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

void MakeDir(const std::string& path) {
  fs::create_directories(path);
}

void MakeFile(const std::string& path, int64_t size, const std::string& utc) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("create " + path);
  // A size of 0 leaves an empty file. Otherwise one byte x is written and ftruncate extends the
  // file to size, so every later byte reads as zero without being stored.
  if (size > 0 && (write(fd, "x", 1) != 1 || ftruncate(fd, size) != 0)) Fail("size " + path);
  close(fd);
  // The time is set after the writes, which would otherwise move the modification time.
  SetFileTime(path, utc);
}

void MakeFileWithText(const std::string& path, const std::string& text) {
  // Binary mode keeps the bytes as given, CR LF included; failures are not reported.
  std::ofstream(path, std::ios::binary) << text;
}

void SetFileTime(const std::string& path, const std::string& utc) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ParseUtc(utc);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Access and modification time get the same value; AT_SYMLINK_NOFOLLOW sets a link's own time
  // rather than its target's.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) Fail("utime " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat is used, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  // Sorted by byte value, so the result does not depend on the directory's own order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // Only CR LF ends a line; a lone LF stays inside it. For "a\r\nb\r\n" the loop yields a and b,
    // then stops because start reaches the end.
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> CopiedNames(const std::string& script) {
  std::vector<std::string> names;
  for (const std::string& line : CrLfLines(script)) {
    if (line.rfind("copy ", 0) != 0 && line.rfind("xcopy ", 0) != 0) continue;
    // The source and destination are quoted and separated by four spaces. The name is what lies
    // between the source's last backslash and that separator, so copy "C:\x\f.txt"    "D:\f.txt"
    // gives f.txt.
    size_t end = line.find("\"    \"");
    size_t start = line.rfind('\\', end) + 1;
    names.push_back(line.substr(start, end - start));
  }
  return names;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one past each hit, so overlapping hits count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    // Only ASCII letters change; all other bytes, UTF-8 ones included, stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::vector<std::string> MediumLineOf(const std::string& path) {
  const std::string text = ReadFile(path);
  // The search includes the newline before I, so the medium's line is found only when it is not
  // the file's first line.
  const size_t start = text.find("\nI\t");
  if (start == std::string::npos) return {};
  const std::string line = text.substr(start + 3, text.find('\n', start + 1) - start - 3);
  std::vector<std::string> fields;
  // Splits at every tab: a trailing tab yields an empty last field, and a line without tabs gives
  // one field.
  for (size_t at = 0;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

std::string WithoutMediumLabels(std::string out) {
  static const std::regex label("; label \"[^\"\r\n]*\"\r\n");
  // Each label and its CR LF become a bare CR LF, so the rest of the line and its end stay.
  return std::regex_replace(out, label, "\r\n");
}

RunResult RunProgram(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{VELTRIX_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  // A fixed TZ and locale keep the program's times and text the same on every machine.
  return RunExecutable(argv, cwd, {"TZ=UTC", "LC_ALL=C"});
}

std::map<std::string, std::string> FilesACopyReads(const std::string& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  // By default the iterator does not enter links to directories. is_regular_file follows links, so
  // a link to a file is read through to its target.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // Not fs::relative, which resolves a link to its target's name.
      files[entry.path().lexically_relative(root).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

namespace {

// Starts args in cwd with env, standard output and error to pipes; standard input is empty.
pid_t Start(const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::string>& env, int& outFd, int& errFd) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) Fail("pipe");
  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    // As a shell starts it, whatever the tests were started with: a write to a pipe without a
    // reader raises SIGPIPE unless the program itself says otherwise.
    signal(SIGPIPE, SIG_DFL);
    // The write ends become the child's standard output and error. The read ends are closed so
    // that the child holds none of them.
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    int devNull = open("/dev/null", O_RDONLY);
    // Standard input reads /dev/null, so a program that waits for input sees end of file at once.
    if (devNull >= 0) dup2(devNull, 0);
    // Exit code 127 marks a child that could not change directory or start the program.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    // putenv keeps the pointers it is given. That works here because the strings live until execv
    // replaces the process.
    for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its write ends; otherwise the pipes would never reach end of file and
  // ReadBoth would wait for ever.
  close(out[1]);
  close(err[1]);
  outFd = out[0];
  errFd = err[0];
  return pid;
}

// Reads what the child still writes, waits for it to end and closes the pipes (outFd -1: none).
RunResult Finish(pid_t pid, int outFd, int errFd, std::string out) {
  RunResult result;
  result.Out = std::move(out);
  // out holds what the caller already read; the rest of the output is appended after it.
  ReadBoth(outFd, result.Out, errFd, result.Err);
  if (outFd >= 0) close(outFd);
  close(errFd);
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS means something only for a normal exit, so a signal leaves ExitCode at -1 and sets
  // Signal instead.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

}  // namespace

RunResult RunExecutable(const std::vector<std::string>& args, const std::string& cwd,
                        const std::vector<std::string>& env) {
  int outFd, errFd;
  pid_t pid = Start(args, cwd, env, outFd, errFd);
  return Finish(pid, outFd, errFd, {});
}

RunResult RunWithReaderGone(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& env, size_t bytes) {
  int outFd, errFd;
  pid_t pid = Start(args, cwd, env, outFd, errFd);
  std::string first;
  char buf[4096];
  while (first.size() < bytes) {
    // Never asks for more than the bytes still wanted, so exactly the first bytes are consumed.
    ssize_t n = read(outFd, buf, std::min(sizeof buf, bytes - first.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    first.append(buf, static_cast<size_t>(n));
  }
  // With its only read end closed, the child's next writes fail with EPIPE or raise SIGPIPE, which
  // Start set back to its default.
  close(outFd);
  // -1 because standard output is already closed; only standard error is still drained.
  return Finish(pid, -1, errFd, first);
}

RunResult RunAndSignal(const std::vector<std::string>& args, const std::string& cwd,
                       const std::vector<std::string>& env, const std::vector<int>& signals) {
  int outFd, errFd;
  pid_t pid = Start(args, cwd, env, outFd, errFd);
  char first[4096];
  // One blocking read waits for the first chunk of output, whatever its size. A read of 0 or an
  // error also ends the wait, and then the signals reach a child that has ended or closed its
  // output.
  ssize_t n = read(outFd, first, sizeof first);
  // The signals are sent in the given order, back to back, without waiting between them.
  for (int signal : signals) kill(pid, signal);
  return Finish(pid, outFd, errFd, std::string(first, n > 0 ? static_cast<size_t>(n) : 0));
}

std::pair<RunResult, RunResult> RunDuring(const std::vector<std::string>& first,
                                          const std::vector<std::string>& second,
                                          const std::string& cwd,
                                          const std::vector<std::string>& env) {
  int outFd, errFd;
  pid_t pid = Start(first, cwd, env, outFd, errFd);
  char begun[4096];
  ssize_t n = read(outFd, begun, sizeof begun);
  // second runs to its end while first is still running, after first has shown output.
  RunResult during = RunExecutable(second, cwd, env);
  RunResult firstResult =
      Finish(pid, outFd, errFd, std::string(begun, n > 0 ? static_cast<size_t>(n) : 0));
  return {std::move(firstResult), std::move(during)};
}

// at_ is taken from the arguments before the mount command is put in front of them.
Mounted::Mounted(std::vector<std::string> args) : at_(args.back()) {
  args.insert(args.begin(), "/bin/mount");
  // Any non-zero exit of mount leaves made_ false, so the destructor unmounts nothing.
  made_ = RunExecutable(args, "/", {}).ExitCode == 0;
}

Mounted::~Mounted() {
  if (made_) RunExecutable({"/bin/umount", at_}, "/", {});
}

void MakeWideTree(const std::string& root, int directories, int filesEach) {
  for (int d = 0; d < directories; ++d) {
    std::string dir = root + "/d" + std::to_string(d);
    fs::create_directories(dir);
    for (int f = 0; f < filesEach; ++f) {
      // The names are d0, d1 and so on, with f0, f1 and so on in each. There is no O_TRUNC, so
      // files already present keep their contents.
      int fd = open((dir + "/f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) Fail("open");
      close(fd);
    }
  }
}

}  // namespace veltrix::testing
