/*
 * Builds the status pill's messages from the scan's results. progressText counts finished sources
 * and found items and names one running source, which currentSource picks. summaryText starts with
 * the outcome and adds a part for each kind of problem that occurred.
 */
#include "app/model/ScanPillText.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QString>

#include "app/model/Localizer.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

// Plain code-point order after canonical normalisation; of equal titles the first found stays.
std::optional<LocalizedMessage> currentSource(const ScanResults& results, const std::vector<ProviderInfo>& providers,
                                              const Localizer& localizer) {
    std::optional<QString> first;
    std::optional<LocalizedMessage> chosen;
    for (const ProviderInfo& provider : providers) {
        // Iterating over the known providers means that a running id without a provider is passed
        // over.
        if (!results.running.contains(provider.id)) continue;
        const std::string title = localizer.text(provider.title);
        // Decomposing makes a precomposed "é" and an "e" with a combining accent the same key, so
        // equal-looking titles sort alike.
        const QString key = QString::fromStdString(title).normalized(QString::NormalizationForm_D);
        // UCS-4 is compared because QString's UTF-16 units would put characters above U+FFFF,
        // stored as surrogates from 0xD800, before those at U+E000 to U+FFFF. The strict
        // comparison keeps the earlier provider on a tie.
        if (!first || key.toUcs4() < first->toUcs4()) {
            first = key;
            chosen = provider.title;
        }
    }
    return chosen;
}

}  // namespace

LocalizedMessage ScanPillText::progressText(ModelScanState state, const ScanResults& results,
                                            const std::vector<ProviderInfo>& providers, std::int64_t enabledSources,
                                            const Localizer& localizer) {
    const auto done = static_cast<std::int64_t>(results.completed.size());
    const auto items = static_cast<std::int64_t>(results.candidates.size());
    const std::optional<LocalizedMessage> source = currentSource(results, providers, localizer);
    // Any state other than paused gets the scanning wording, so callers use this only while a scan
    // is under way.
    if (state == ModelScanState::paused) {
        return source ? L::roomfind::statusPausedSource(*source, done, enabledSources, items)
                      : L::roomfind::statusPaused(done, enabledSources, items);
    }
    return source ? L::roomfind::statusScanningSource(*source, done, enabledSources, items)
                  : L::roomfind::statusScanning(done, enabledSources, items);
}

LocalizedMessage ScanPillText::summaryText(ModelScanState state, const ScanResults& results) {
    const auto items = static_cast<std::int64_t>(results.candidates.size());
    // Only a cancelled scan is worded differently; every other state reads as complete.
    std::vector<LocalizedMessage> parts{state == ModelScanState::cancelled ? L::roomfind::statusCancelled(items)
                                                                           : L::roomfind::statusComplete(items)};
    const auto needAccess = std::count_if(results.coverage.begin(), results.coverage.end(), [](const auto& record) {
        return std::holds_alternative<LocationStatus::AccessRequired>(record.status.value);
    });
    // Zero counts add no part. With 120 items, 2 locations needing access and 1 failed source,
    // three parts are joined; without problems the first stands alone.
    if (needAccess > 0) parts.push_back(L::roomfind::statusLocationsNeedAccess(static_cast<std::int64_t>(needAccess)));
    if (!results.failed.empty()) {
        parts.push_back(L::roomfind::statusSourcesFailed(static_cast<std::int64_t>(results.failed.size())));
    }
    return LocalizedMessage::joined(parts, " · ");
}

}  // namespace qm
