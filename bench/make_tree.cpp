// Makes a reproducible tree of sparse files for the benchmark.
//
//   make_tree DIR FILES [SEED]
//
// Directories of 1 to 200 files, up to 12 levels deep, names of 5 to 40 characters, sizes
// log-uniform from 0 bytes to 4 GiB (sparse: no data is written), last-write times over 20 years
// in whole hours, so that many files share a time. The same FILES and SEED give the same tree.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: the same numbers on every machine and library.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  uint64_t Between(uint64_t lo, uint64_t hi) { return lo + Next() % (hi - lo + 1); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

std::string Name(Random& r, size_t index) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::string suffix(1, '.');  // unique within the directory
  suffix += std::to_string(index);
  size_t length = r.Between(5, 40);
  std::string name;
  while (name.size() + suffix.size() < length) name += kChars[r.Next() % (sizeof kChars - 1)];
  return name + suffix;
}

[[noreturn]] void Die(const std::string& what) {
  perror(what.c_str());
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: make_tree DIR FILES [SEED]\n");
    return 2;
  }
  std::string root = argv[1];
  long files = atol(argv[2]);
  Random r{argc > 3 ? strtoull(argv[3], nullptr, 10) : 20071231};
  if (mkdir(root.c_str(), 0755) != 0) Die("mkdir " + root);

  const time_t first = 1136073600;  // 1 January 2006
  const uint64_t hours = 20 * 365 * 24;
  const double maxLog = std::log(4294967296.0 + 1);

  std::vector<std::string> path{root};
  long made = 0;
  size_t dirIndex = 0;
  while (made < files) {
    // A random walk through the depths: down into a new directory, or back up first.
    size_t depth = path.size() - 1;
    if (depth > 0 && (depth >= 12 || r.Next() % 3 == 0)) {
      path.resize(r.Between(1, depth));
    }
    std::string dir = path.back() + "/" + Name(r, dirIndex++);
    if (mkdir(dir.c_str(), 0755) != 0) Die("mkdir " + dir);
    path.push_back(dir);
    long count = std::min<long>(static_cast<long>(r.Between(1, 200)), files - made);
    for (long i = 0; i < count; ++i, ++made) {
      std::string file = dir + "/" + Name(r, static_cast<size_t>(i));
      auto size = static_cast<off_t>(std::floor(std::exp(r.Unit() * maxLog)) - 1);
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) Die("create " + file);
      if (size > 0 && ftruncate(fd, size) != 0) Die("size " + file);
      struct timespec times[2];
      times[0].tv_sec = times[1].tv_sec = first + static_cast<time_t>(r.Between(0, hours) * 3600);
      times[0].tv_nsec = times[1].tv_nsec = 0;
      if (futimens(fd, times) != 0) Die("time " + file);
      close(fd);
    }
  }
  printf("%ld files in %zu directories\n", made, dirIndex);
  return 0;
}
