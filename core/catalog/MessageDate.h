#pragma once

#include <string>

#include "core/base/Timestamp.h"

namespace qm {

// The date and time styles the system formats message dates with.
enum class DateStyle { omitted, abbreviated };
enum class TimeStyle { omitted, shortened };

// A point in time handed to a message, with the styles a renderer formats it with.
struct MessageDate {
    Timestamp date;
    DateStyle dateStyle = DateStyle::abbreviated;
    TimeStyle timeStyle = TimeStyle::shortened;

    bool operator==(const MessageDate&) const = default;
};

// The date formatted with the given styles in the named locale (empty: the process's locale) and
// the process's time zone; "Dec 16, 2026, 4:26 AM" in en_US with both styles.
std::string formatMessageDate(Timestamp date, DateStyle dateStyle, TimeStyle timeStyle,
                              const std::string& localeName = "");

}  // namespace qm
