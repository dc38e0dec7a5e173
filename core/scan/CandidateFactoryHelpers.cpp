/*
 * Turns scan findings into the parts of a candidate or location record: running processes become
 * restrictions, a measurement becomes a coverage status, and review findings are trimmed once a
 * rule has settled them. The functions keep no state of their own; the set of reported names
 * passed to runningOwnerRestrictions is the caller's and carries over between calls. Re-inspection
 * recognises the message from ownerRunningMessage by its key and last argument, so the two must
 * change together.
 */
#include <algorithm>
#include <type_traits>

#include "core/catalog/L.h"
#include "core/scan/CandidateFactory.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm::CandidateFactory {

// An empty list passes too, since no entry contradicts it.
bool allEvidenceHigh(const std::vector<Evidence>& evidence) {
    return std::ranges::all_of(evidence, [](const Evidence& entry) { return entry.confidence == Confidence::high; });
}

ContentInspection withoutSettledReviews(const ContentInspection& inspection, const std::set<std::string>& settled) {
    if (settled.empty()) return inspection;
    ContentInspection result = inspection;
    const auto removed =
        erase_if(result.reviewExamples, [&](const ProtectedMatch& match) { return settled.contains(match.path); });
    // Only examples actually erased lower the count: with a count of 5, three examples and two of
    // them settled, 3 remain. The floor of zero covers a count smaller than the examples erased.
    result.reviewCount = std::max<std::int64_t>(0, result.reviewCount - static_cast<std::int64_t>(removed));
    return result;
}

LocalizedMessage protectedExampleMessage(const ProtectedMatch& match, const ScanContext& context) {
    return LocalizedMessage::joined({LocalizedMessage::verbatim(context.display(match.path)), match.reason}, " — ");
}

std::vector<Restriction> runningOwnerRestrictions(const std::vector<RunningProcess>& processes,
                                                  const ProcessOwner& owner, std::set<std::string>& reportedNames) {
    std::vector<Restriction> restrictions;
    for (const auto& process : processes) {
        const std::string name = displayName(owner, process);
        // A name already in the set is skipped, so several processes with one display name give
        // one restriction, carrying the pid of the first one met.
        if (!reportedNames.insert(name).second) continue;
        if (owner.blocksRemoval) {
            restrictions.push_back({Restriction::Dependency{ownerRunningMessage(name, process.pid, owner.action)}});
        } else {
            restrictions.push_back({Restriction::RunningProcess{name, process.pid, owner.action}});
        }
    }
    return restrictions;
}

// The action goes last because isRecomputedDependency compares the last argument with an owner's
// action.
LocalizedMessage ownerRunningMessage(const std::string& name, std::int32_t pid, const LocalizedMessage& action) {
    return L::core::system::processOwnerRunning(name, std::to_string(pid), action);
}

LocationCoverage coverage(const std::string& path, const ProviderID& provider,
                          const std::optional<MeasurementResult>& result, double duration) {
    // NotPresent stands when there is no measurement at all; a measurement without an allocated
    // size still counts as scanned or partial, with zero bytes.
    LocationCoverage record{path, provider, {LocationStatus::NotPresent{}}, duration};
    if (!result) return record;
    const SizeMeasurement& size = result->size;
    const ByteCount bytes = size.allocated.value_or(ByteCount{});
    switch (size.basis) {
        case SizeBasis::measured:
        case SizeBasis::reportedByTool:
            record.status = {LocationStatus::Scanned{size.fileCount, bytes}};
            break;
        case SizeBasis::partial:
            record.status = {LocationStatus::Partial{size.fileCount, bytes, size.deniedCount()}};
            break;
        case SizeBasis::unavailable:
            record.status = {LocationStatus::AccessRequired{Permission::fullDiskAccess}};
            break;
    }
    return record;
}

ProcessOwner appOwner(const ScanContext& context, const std::string& appName,
                      const std::vector<std::string>& executableFragments) {
    return ProcessOwner{appName,
                        {},
                        executableFragments,
                        std::nullopt,
                        std::nullopt,
                        context.user.uid,
                        false,
                        ScanContext::quitAction(appName)};
}

std::vector<std::string> exampleNames(std::span<const ProtectedMatch> matches) {
    std::vector<std::string> names;
    names.reserve(matches.size());
    for (const auto& match : matches) {
        std::string_view path = match.path;
        // One trailing slash is dropped before the last component is cut out, so "/a/b/" gives "b"
        // instead of an empty name.
        if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
        const auto slash = path.rfind('/');
        names.emplace_back(slash == std::string_view::npos ? path : path.substr(slash + 1));
    }
    return names;
}

}  // namespace qm::CandidateFactory
