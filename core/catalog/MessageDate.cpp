/*
 * Turns a time point into localized UTF-8 text through ICU, building a formatter for the requested
 * styles and locale on each call.
 */
#include "core/catalog/MessageDate.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qm {

namespace {

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    return style == DateStyle::omitted ? icu::DateFormat::kNone : icu::DateFormat::kMedium;
}

icu::DateFormat::EStyle icuStyle(TimeStyle style) {
    return style == TimeStyle::omitted ? icu::DateFormat::kNone : icu::DateFormat::kShort;
}

}  // namespace

std::string formatMessageDate(Timestamp date, DateStyle dateStyle, TimeStyle timeStyle, const std::string& localeName) {
    if (dateStyle == DateStyle::omitted && timeStyle == TimeStyle::omitted) {
        return "";
    }
    const icu::Locale locale = localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // ICU returns null when it cannot make the formatter; the caller then gets an empty text, the
    // same as for two omitted styles.
    if (!format) {
        return "";
    }
    // UDate is a double of milliseconds, so any finer part of the timestamp is dropped here.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millis), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace qm
