// Runs a command and prints its wall time in seconds (to the microsecond), its peak resident
// memory in KiB and its exit code.
//
//   measure COMMAND [ARG...]
//
// Standard output and standard error of the command go to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: measure COMMAND [ARG...]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A pipeline's shell reports its own peak; its children's come from RUSAGE_CHILDREN.
  struct rusage children;
  getrusage(RUSAGE_CHILDREN, &children);
  long peak = usage.ru_maxrss > children.ru_maxrss ? usage.ru_maxrss : children.ru_maxrss;
  printf("%.6f %ld %d\n", seconds, peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
