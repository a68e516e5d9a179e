// The catalog as /V, /I and /W read it, on arbitrary bytes: read, empty, of another format or
// refused with a reason; each medium read is one a record writes again and reads back the same,
// and what /I and /W make of the catalog is made without a failure.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalog/catalog.h"
#include "catalog/catalog_text.h"
#include "catalog/lookup.h"
#include "fuzz_setup.h"
#include "util/datetime.h"
#include "util/textfile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  veltrix::fuzz::InstallPlatform(argc, argv);
  veltrix::fuzz::SilenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  veltrix::TCatalogText catalog;
  switch (veltrix::ParseCatalog(content, catalog)) {
    case veltrix::TCatalogRead::kOtherFormat:
    case veltrix::TCatalogRead::kEmpty:
      if (!catalog.Media.empty() || !catalog.Files.empty()) abort();
      return 0;
    case veltrix::TCatalogRead::kDamaged:
      if (catalog.Damage.empty() || !catalog.Media.empty() || !catalog.Files.empty()) abort();
      return 0;
    case veltrix::TCatalogRead::kRead:
      if (!catalog.Damage.empty()) abort();
      break;
  }
  size_t files = 0;
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    const veltrix::TCatalogMedium& medium = catalog.Media[m];
    if (medium.First != files || medium.End < medium.First) abort();
    files = medium.End;
    const veltrix::TMediumRecord record = veltrix::MediumRecordOf(catalog, m);
    // Written again on its own, the medium reads back as the same files.
    veltrix::TCatalogText again;
    if (veltrix::ParseCatalog(std::string(veltrix::kCatalogHeader) + veltrix::RecordText(record),
                              again) != veltrix::TCatalogRead::kRead ||
        again.Media.size() != 1 || !again.Warnings.empty()) {
      abort();
    }
    const veltrix::TMediumRecord read = veltrix::MediumRecordOf(again, 0);
    if (read.Label != record.Label || read.Files.size() != record.Files.size()) abort();
    for (size_t i = 0; i < read.Files.size(); ++i) {
      const veltrix::TFileRecord& a = read.Files[i];
      const veltrix::TFileRecord& b = record.Files[i];
      if (a.Relative != b.Relative || a.Source != b.Source || a.Bytes != b.Bytes ||
          a.WriteTime != b.WriteTime || a.Time != b.Time || a.Digest != b.Digest) {
        abort();
      }
    }
  }
  if (files != catalog.Files.size()) abort();
  // Each root taken as it is: the fuzzer asks the file system nothing.
  veltrix::CataloguedFilesOf(catalog, [](const std::string& root) { return root; });
  veltrix::LookUpFiles(catalog, "a", false, {}, veltrix::Console());
  veltrix::LookUpFiles(catalog, "A", true, {}, veltrix::Console());
  veltrix::Console().Flush();
  return 0;
}
