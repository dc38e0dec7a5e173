/*
 * Turns the model's cleanup brake into one warning sentence and hides the notice when there is
 * none to give. The constructor listens for brake and language changes, then refreshes once by
 * itself. Each refresh reads the model anew, so no text is kept here between calls.
 */
#include "app/ui/review/CleanupBrakeBanner.h"

#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

std::optional<LocalizedMessage> bannerText(const std::optional<CleanupBrake>& brake,
                                           const std::vector<ProviderInfo>& providers) {
    if (!brake) return std::nullopt;
    // The whole-version wording wins even when the brake also lists sources.
    if (brake->wholeVersion) return L::cleanupBrake::bannerWhole();
    if (brake->sources.empty()) return std::nullopt;
    if (brake->sources.size() > 1) return L::cleanupBrake::bannerSources();
    const ProviderID& paused = brake->sources.begin()->first;
    const auto known = std::find_if(providers.begin(), providers.end(),
                                    [&paused](const ProviderInfo& provider) { return provider.id == paused; });
    // A paused source missing from the model's list has no title to show, so the unnamed wording
    // stands in.
    if (known == providers.end()) return L::cleanupBrake::bannerSources();
    return L::cleanupBrake::bannerSource(known->title);
}

}  // namespace

CleanupBrakeBanner::CleanupBrakeBanner(AppModel& model, QWidget* parent) : WarningNotice(parent), model_(model) {
    connect(&model_, &AppModel::cleanupBrakeChanged, this, &CleanupBrakeBanner::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &CleanupBrakeBanner::refresh);
    refresh();
}

void CleanupBrakeBanner::refresh() {
    const auto text = bannerText(model_.cleanupBrake(), model_.providers());
    setVisible(text.has_value());
    if (text) present(model_.localizer().qtext(*text), {});
}

}  // namespace qm
