#include "app/ui/kit/DayTimeText.h"

#include <map>
#include <memory>
#include <string>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace qm {

namespace {

// The locale's format of a day and a time, made once per locale: making the pattern generator
// reads the locale's data and takes a millisecond, and a list of rows shows many times at once.
// None when the locale has none.
icu::SimpleDateFormat* dayTimeFormat(const std::string& localeName) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const auto known = formats.find(localeName);
    if (known != formats.end()) return known->second.get();
    const icu::Locale locale(localeName.c_str());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> patterns(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::unique_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status)) {
        // "j" is the locale's own hour: with an abbreviated day period where the locale uses one.
        const icu::UnicodeString pattern = patterns->getBestPattern(icu::UnicodeString("dMMMjmm"), status);
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) format.reset();
    }
    return formats.emplace(localeName, std::move(format)).first->second.get();
}

}  // namespace

std::string dayTimeText(Timestamp time, const std::string& localeName) {
    icu::SimpleDateFormat* format = dayTimeFormat(localeName);
    if (!format) return "";
    // The zone of now, which the format would otherwise keep from when it was made.
    format->adoptTimeZone(icu::TimeZone::createDefault());
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millis), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace qm
