// VeltrixMedium.txt (VeltrixMedium2.txt ...): a medium's record as its plan writes it beside its
// scripts, for the .sh and the image to put at the medium's root and for /V to check against.
#pragma once

#include "records/medium_record.h"
#include "select/format_writer.h"
#include "select/medium_files.h"
#include "util/textfile.h"

namespace veltrix {

// Writes into file (open for writing, bytes) the record of the medium whose identity, source and
// destination head gives (its Files unused), with a line for each of its files, newest first: its
// path below the destination as the .cmd puts it, its source, size and last write, no digest.
// Line by line: the record is never held whole.
std::unique_ptr<TFormatWriter> MediumRecordFileWriter(const TMediumFiles& medium,
                                                      const TMediumRecord& head, TTextFile& file);

}  // namespace veltrix
