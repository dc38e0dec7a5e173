/*
 * Groups whole numbers by locale through ICU and holds the process-wide formatter that callers
 * share. LocaleNumberFormatter builds an ICU format on each call, so an empty name follows the
 * default locale of that moment.
 */
#include "core/catalog/NumberFormatting.h"

#include <atomic>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace qm {

LocaleNumberFormatter::LocaleNumberFormatter(std::string localeName) : localeName_(std::move(localeName)) {}

std::string LocaleNumberFormatter::grouped(std::int64_t value) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localeName_.empty() ? icu::Locale::getDefault() : icu::Locale(localeName_.c_str());
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    // If ICU fails, the number is still written, as plain digits without grouping: 20000 instead
    // of 20,000.
    if (U_FAILURE(status) || !format) {
        return std::to_string(value);
    }
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

namespace {

std::shared_ptr<const NumberFormatter> defaultFormatter() {
    static const auto formatter = std::make_shared<const LocaleNumberFormatter>("");
    return formatter;
}

std::atomic<std::shared_ptr<const NumberFormatter>>& installedFormatter() {
    // Atomic, so it can be replaced while other threads format: a loaded pointer keeps its
    // formatter alive after the swap.
    static std::atomic<std::shared_ptr<const NumberFormatter>> formatter{defaultFormatter()};
    return formatter;
}

}  // namespace

std::shared_ptr<const NumberFormatter> currentNumberFormatter() { return installedFormatter().load(); }

void setCurrentNumberFormatter(std::shared_ptr<const NumberFormatter> formatter) {
    installedFormatter().store(formatter ? std::move(formatter) : defaultFormatter());
}

}  // namespace qm
