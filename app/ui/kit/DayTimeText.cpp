/*
 * Formats a time through ICU: the locale turns a list of wanted fields into a pattern, and the
 * pattern formats the time. A failure at either step gives an empty string.
 */
#include "app/ui/kit/DayTimeText.h"

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace qm {

std::string dayTimeText(Timestamp time, const std::string& localeName) {
    const icu::Locale locale(localeName.c_str());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> patterns(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return "";
    // "j" is the locale's own hour: with an abbreviated day period where the locale uses one.
    const icu::UnicodeString pattern = patterns->getBestPattern(icu::UnicodeString("dMMMjmm"), status);
    // An ICU call given a failed status does nothing, so the one check below covers the pattern
    // and the format.
    const icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return "";
    // ICU counts dates in milliseconds since the epoch, so finer parts are dropped.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(millis), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace qm
