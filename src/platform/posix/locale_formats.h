// The date and time settings of a POSIX locale, from its strftime formats.
#pragma once

#include <string>

#include "platform/platform.h"

namespace veltrix::posix {

// dateFormat and timeFormat as nl_langinfo gives D_FMT and T_FMT; ampmFormat its T_FMT_AMPM.
// Month and day names are left as they are in settings.
void ApplyLocaleFormats(const std::string& dateFormat, const std::string& timeFormat,
                        const std::string& ampmFormat, const std::string& am, const std::string& pm,
                        TLocaleSettings& settings);

// Whether the locale of this name is C, or POSIX, as the C library names them.
bool IsCLocale(const char* name);

// The settings of the locale of LC_TIME: English (United States) for C and POSIX.
TLocaleSettings ReadLocaleSettings();

}  // namespace veltrix::posix
