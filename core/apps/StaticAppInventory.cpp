/*
 * Answers application lookups from a list held in memory, scanning it in order so that the
 * earliest match wins. A path that matches no listed app falls through to readAppBundle; the other
 * two lookups stay within the list.
 */
#include "core/apps/StaticAppInventory.h"

#include <algorithm>

#include "core/apps/AppBundleReader.h"
#include "core/base/UnicodeText.h"

namespace qm {
namespace {

template <class Predicate>
std::optional<InstalledApp> firstWhere(const std::vector<InstalledApp>& apps, Predicate predicate) {
    const auto found = std::find_if(apps.begin(), apps.end(), predicate);
    if (found == apps.end()) return std::nullopt;
    return *found;
}

}  // namespace

std::optional<InstalledApp> StaticAppInventory::appWithBundleID(std::string_view bundleID) const {
    return firstWhere(apps_, [&](const InstalledApp& app) { return app.bundleID == bundleID; });
}

std::optional<InstalledApp> StaticAppInventory::appNamed(std::string_view name) const {
    // Lowered once, outside the lambda, because it is the same for each candidate; only app.name
    // is lowered per app.
    const auto wanted = lowercased(name);
    return firstWhere(apps_, [&](const InstalledApp& app) { return lowercased(app.name) == wanted; });
}

std::optional<InstalledApp> StaticAppInventory::bundleInfo(std::string_view path) const {
    if (auto app = firstWhere(apps_, [&](const InstalledApp& candidate) { return candidate.path == path; })) return app;
    return readAppBundle(path);
}

}  // namespace qm
