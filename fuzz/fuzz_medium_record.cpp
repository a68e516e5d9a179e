// A medium's record as /V reads it at a root or in the run directory, on arbitrary bytes: read,
// of another format, or refused with a reason; a record read is one the writer writes again to
// the same text once line ends are LF, and reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "records/medium_record_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  veltrix::TMediumRecord record;
  std::string why;
  switch (veltrix::ParseMediumRecord(content, record, why)) {
    case veltrix::TMediumRecordRead::kOtherFormat:
      // Nothing but a line end cut short is no record and may begin one.
      if (veltrix::MayBeMediumRecord(content) && !content.empty() && content != "\r") abort();
      if (!record.Files.empty() || !record.Id.empty()) abort();
      return 0;
    case veltrix::TMediumRecordRead::kDamaged:
      if (why.empty() || !record.Files.empty() || !record.Id.empty()) abort();
      if (!veltrix::MayBeMediumRecord(content)) abort();
      return 0;
    case veltrix::TMediumRecordRead::kRead:
      break;
  }
  const std::string again = veltrix::MediumRecordText(record);
  veltrix::TMediumRecord reread;
  if (veltrix::ParseMediumRecord(again, reread, why) != veltrix::TMediumRecordRead::kRead ||
      veltrix::MediumRecordText(reread) != again || reread.Files.size() != record.Files.size()) {
    abort();
  }
  return 0;
}
