#include <string>

#include "core/catalog/L.h"
#include "core/providers/simulator/SimulatorCoverage.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/scan/CandidateFactory.h"

namespace qm {

namespace {

namespace simulator = L::core::simulator;

struct XcodeCache {
    std::string folder;  // below the home folder
    LocalizedMessage name;
    ItemClass itemClass;
    Priority priority;
    LocalizedMessage summary;
    LocalizedMessage consequence;
};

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
        const std::string folder = context.user.homeDirectory + cache.folder;
        if (!context.exists(folder)) continue;
        CandidateFactory::PathSpec spec;
        spec.provider = SimulatorCoverage::providerID;
        spec.group = "Xcode build caches";
        spec.path = folder;
        spec.name = cache.name;
        spec.owner = LocalizedMessage::verbatim("Xcode");
        spec.itemClass = cache.itemClass;
        spec.priority = cache.priority;
        spec.summary = cache.summary;
        spec.consequence = cache.consequence;
        spec.recreatability = {Recreatability::Rebuild{simulator::xcodeCacheRecreate()}};
        spec.evidence = {{simulator::xcodeCacheEvidence(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high,
                          RuleID("G3")}};
        spec.requiredPermission = Permission::none;
        spec.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
        spec.contentRole = ContentRole::buildOutput;
        spec.owners = owners;
        if (auto candidate = CandidateFactory::makePathCandidate(spec, context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
}

}  // namespace qm
