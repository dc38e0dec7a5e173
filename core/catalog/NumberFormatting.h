#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

// Writes whole numbers the way a locale groups their digits ("20,000" in en_US). The few texts
// that show locale-grouped counts go through the process-wide formatter, so tests can pin it.
class NumberFormatter {
public:
    virtual ~NumberFormatter() = default;
    virtual std::string grouped(std::int64_t value) const = 0;
};

// ICU's decimal format of a named locale ("en_US", "ko_KR"); the empty name means the process's
// default locale.
class LocaleNumberFormatter final : public NumberFormatter {
public:
    explicit LocaleNumberFormatter(std::string localeName);
    std::string grouped(std::int64_t value) const override;

private:
    std::string localeName_;
};

std::shared_ptr<const NumberFormatter> currentNumberFormatter();

// Replaces the process-wide formatter; nullptr restores the one of the current locale.
void setCurrentNumberFormatter(std::shared_ptr<const NumberFormatter> formatter);

}  // namespace qm
