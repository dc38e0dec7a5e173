/*
 * Filters the reasons and paths a walk passes in, dropping repeats and whatever comes after the
 * cap, then turns these lists and the plain counters into one list of gaps.
 */
#include "core/measure/DirectoryMeasurerGaps.h"

#include <algorithm>

namespace qm {

void DirectoryMeasurer::Gaps::noteUnreadable(LocalizedMessage reason) {
    // Tested before the search, so a full list costs no comparisons: a sixth distinct reason is
    // dropped, and the first five stay.
    if (unreadable.size() >= maxUnreadable) return;
    if (std::find(unreadable.begin(), unreadable.end(), reason) != unreadable.end()) return;
    unreadable.push_back(std::move(reason));
}

void DirectoryMeasurer::Gaps::noteExcluded(const std::string& path) {
    if (excluded.size() >= maxExcluded) return;
    if (std::find(excluded.begin(), excluded.end(), path) == excluded.end()) excluded.push_back(path);
}

std::vector<InspectionGap> DirectoryMeasurer::Gaps::inspectionGaps() const {
    std::vector<InspectionGap> gaps;
    // A count makes one gap carrying its total, and zero makes none: three denied folders give a
    // single AccessDenied of 3.
    if (denied > 0) gaps.push_back({InspectionGap::AccessDenied{denied}});
    if (entryBudget) gaps.push_back({InspectionGap::EntryBudget{*entryBudget}});
    if (timeBudget) gaps.push_back({InspectionGap::TimeBudget{*timeBudget}});
    if (depth) gaps.push_back({InspectionGap::DepthLimit{*depth}});
    for (const std::string& path : excluded) gaps.push_back({InspectionGap::ExcludedLocation{path}});
    if (cloud > 0) gaps.push_back({InspectionGap::CloudItems{cloud}});
    if (otherVolume > 0) gaps.push_back({InspectionGap::OtherVolume{otherVolume}});
    for (const LocalizedMessage& reason : unreadable) gaps.push_back({InspectionGap::Unreadable{reason}});
    return gaps;
}

}  // namespace qm
