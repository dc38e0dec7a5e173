#pragma once

#include <string>

#include "core/base/Timestamp.h"

namespace qm {

// The day, abbreviated month, hour and minute of a time in the named locale ("Dec 16, 4:26 AM"
// in en_US, with the locale's own order and 12- or 24-hour clock) and the process's time zone.
std::string dayTimeText(Timestamp time, const std::string& localeName);

}  // namespace qm
