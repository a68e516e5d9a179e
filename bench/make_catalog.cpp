// Writes a catalog of a tree as /V would record it, for the benchmark of incremental runs: every
// file but each tenth (what changed since), in media of 100,000 files, each with its path, size
// and last write as the scan of `VeltrixDate Z:<tree> ...` spells and reads them. The digests are
// left zero: an incremental plan does not read them.
//
//   make_catalog TREE CATALOG
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "catalog/catalog_text.h"

namespace fs = std::filesystem;

// The last write as the scan reads it: UTC, 100 ns since 1970.
int64_t WriteTimeOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
}

// The packed DOS date-time of seconds since 1970, in UTC (the benchmark runs with TZ=UTC); a
// catalog refuses a file whose packed time no calendar has.
int32_t PackedUtc(time_t seconds) {
  struct tm t {};
  gmtime_r(&seconds, &t);
  if (t.tm_year < 80) return (1 << 21) | (1 << 16);  // 1980-01-01, the earliest it holds
  const uint32_t date =
      static_cast<uint32_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  const uint32_t time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return static_cast<int32_t>(date << 16 | time);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_catalog TREE CATALOG\n";
    return 2;
  }
  const std::string tree = fs::absolute(argv[1]).lexically_normal().string();
  // The source as the scan spells it: Z:, backslashes, a to z upper-cased.
  std::string root = "Z:" + tree;
  for (char& c : root) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << veltrix::kCatalogHeader;
  veltrix::TMediumRecord medium;
  size_t media = 0;
  size_t seen = 0;
  auto flush = [&] {
    if (medium.Files.empty()) return;
    medium.Label = "bench #" + std::to_string(++media);
    medium.Recorded = "2026-12-13 12:00";
    medium.SourceRoot = root + "\\";
    medium.Destination = "Z:\\out";
    out << veltrix::RecordText(medium);
    medium.Files.clear();
  };
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    if (++seen % 10 == 0) continue;
    struct stat st;
    if (stat(entry.path().c_str(), &st) != 0) continue;
    std::string relative = entry.path().lexically_relative(tree).string();
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    medium.Files.push_back({root.substr(3) + "\\" + relative,
                            root + "\\" + relative,
                            static_cast<int64_t>(st.st_size),
                            WriteTimeOf(st),
                            PackedUtc(st.st_mtim.tv_sec),
                            {}});
    if (medium.Files.size() == 100000) flush();
  }
  flush();
  std::cout << seen << " files, " << seen - seen / 10 << " in " << media << " media\n";
  return out.good() ? 0 : 1;
}
