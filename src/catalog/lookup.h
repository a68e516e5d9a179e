// Which medium holds a file: the catalog's files whose source path holds a text.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/catalog_text.h"
#include "platform/locale_settings.h"
#include "util/textfile.h"

namespace veltrix {

// Lists on the console every file of catalog whose source path holds text (letter case ignored
// where foldCase), the newest first, each with its medium's label, its size and its time. Returns
// the exit code: 0 when it found any, 1 when none.
int32_t LookUpFiles(const TCatalogText& catalog, std::string_view text, bool foldCase,
                    const TLocaleSettings& dates, TTextFile& console);

}  // namespace veltrix
