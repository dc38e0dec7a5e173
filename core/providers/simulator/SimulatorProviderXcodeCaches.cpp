/*
 * Offers Xcode's cache folders in the user's home as candidates. A small table holds what differs
 * between them, and the scan loop adds what they share, such as group, evidence, methods and
 * owners. Folders that are missing are passed over without a coverage row.
 */
#include <string>

#include "core/catalog/L.h"
#include "core/providers/simulator/SimulatorCoverage.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"

namespace qm {

namespace {

namespace simulator = L::core::simulator;

// One row of the table. A setting that should differ between caches belongs here; the loop gives
// the others the same value for all.
struct XcodeCache {
    std::string folder;  // below the home folder
    LocalizedMessage name;
    ItemClass itemClass;
    Priority priority;
    LocalizedMessage summary;
    LocalizedMessage consequence;
};

// Rows are filled by position, so the order must match XcodeCache. Device support is the cautious
// one: it is reviewed first and its dependencies checked, while the other two count as
// recreatable.
std::vector<XcodeCache> xcodeCaches() {
    return {
        {"/Library/Developer/Xcode/DerivedData", simulator::derivedDataName(), ItemClass::recreatable,
         Priority::reviewFirst, simulator::derivedDataSummary(), simulator::derivedDataConsequence()},
        {"/Library/Developer/CoreSimulator/Caches/dyld", simulator::dyldName(), ItemClass::recreatable,
         Priority::reviewFirst, simulator::dyldSummary(), simulator::dyldConsequence()},
        {"/Library/Developer/Xcode/iOS DeviceSupport", simulator::deviceSupportName(), ItemClass::reviewFirst,
         Priority::checkDependencies, simulator::deviceSupportSummary(), simulator::deviceSupportConsequence()},
    };
}

}  // namespace

void SimulatorProvider::scanXcodeCaches(const ScanContext& context, const std::vector<ProcessOwner>& owners,
                                        const Emit& emit) const {
    for (const XcodeCache& cache : xcodeCaches()) {
        // Joined without a separator, so each table entry must begin with a slash: "/Users/a" and
        // "/Library/Developer/Xcode/DerivedData" give
        // "/Users/a/Library/Developer/Xcode/DerivedData".
        const std::string folder = context.user.homeDirectory + cache.folder;
        if (!context.exists(folder)) continue;
        CandidateFactory::PathDescription description;
        description.provider = SimulatorCoverage::providerID;
        description.group = "Xcode build caches";
        description.path = folder;
        description.name = cache.name;
        description.owner = LocalizedMessage::verbatim("Xcode");
        description.itemClass = cache.itemClass;
        description.priority = cache.priority;
        description.summary = cache.summary;
        description.consequence = cache.consequence;
        description.recreatability = {Recreatability::Rebuild{simulator::xcodeCacheRecreate()}};
        description.evidence = {{simulator::xcodeCacheEvidence(),
                                 std::nullopt,
                                 {EvidenceSource::Rule{}},
                                 Confidence::high,
                                 ruleIDs::xcodeCache}};
        description.requiredPermission = Permission::none;
        // These are ordinary folders, so they can go to the Trash, unlike devices and runtimes,
        // which are deleted through simctl.
        description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
        description.contentRole = ContentRole::buildOutput;
        // The records made for caches, whose actions differ from those shown for devices.
        description.owners = owners;
        // The factory may return no candidate; that folder is then skipped and the loop goes on.
        if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
}

}  // namespace qm
