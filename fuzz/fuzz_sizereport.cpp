// A medium's size report as /V reads it back, on arbitrary bytes: each line it takes is one the
// report's writer makes again, byte for byte, and the sizes it gives add up within 64 bits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "records/size_report.h"
#include "util/textfile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  veltrix::fuzz::InstallPlatform(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  veltrix::TTextFile report("sizefile.txt", veltrix::kRunFileBufferSize,
                            veltrix::TTextForm::kBytes);
  report.OpenReadText(content, veltrix::Platform::Current());
  int64_t total = 0;
  size_t lines = 0;
  std::string again;
  size_t badLine = 0;
  const bool read = veltrix::ReadSizeReport(
      report,
      [&](std::string_view path, int64_t bytes) {
        ++lines;
        if (bytes < 0 || bytes % 2048 != 0 || path.empty() || bytes > INT64_MAX - total) {
          abort();
        }
        total += bytes;
        again.clear();
        veltrix::AppendSizeReportLine(again, bytes / 2048, path);
        std::string_view path2;
        int64_t bytes2 = 0;
        if (!veltrix::ReadSizeReportLine(again, path2, bytes2) || path2 != path ||
            bytes2 != bytes) {
          abort();
        }
      },
      badLine);
  report.Close();
  if (!read && badLine != lines + 1) abort();
  return 0;
}
