/*
 * Turns simctl's runtime list into candidates. For each runtime it counts the devices that depend
 * on it, using the device list the caller has already parsed, and that count shapes both the
 * summary and the restrictions. A list that cannot be had or parsed ends in a coverage row instead
 * of candidates. Sizes come from the tool's report, and removal goes through the tool as well.
 */
#include <algorithm>
#include <limits>

#include "core/catalog/L.h"
#include "core/providers/simulator/SimulatorCoverage.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

namespace simulator = L::core::simulator;

// Fills the candidate directly instead of going through CandidateFactory, because a runtime is
// known here by its simctl id and not by a folder to measure.
Candidate runtimeCandidate(const SimctlParser::RuntimeEntry& entry, std::int64_t dependents,
                           const ScanContext& context) {
    std::vector<Restriction> restrictions;
    // The two restrictions are independent: a runtime that is not ready and still has devices
    // carries both.
    if (dependents > 0) {
        restrictions.push_back({Restriction::Dependency{simulator::runtimeRestrictionDevicesDepend(dependents)}});
    }
    if (entry.state != "Ready") {
        restrictions.push_back({Restriction::ManualReview{simulator::runtimeRestrictionState(entry.state)}});
    }
    // Stays empty when the tool reports no size, so unknown is not shown as zero bytes.
    std::optional<std::int64_t> size;
    if (entry.sizeBytes) {
        // The report is unsigned and the field signed. A value of 2^63 or more is cut to
        // 9223372036854775807; a plain cast could make it negative.
        size = static_cast<std::int64_t>(
            std::min<std::uint64_t>(*entry.sizeBytes, std::numeric_limits<std::int64_t>::max()));
    }

    CandidateFields fields;
    fields.providerID = SimulatorCoverage::providerID;
    fields.group = "Simulator runtimes";
    fields.kind = {CandidateKind::SimulatorRuntime{entry.id}};
    // Platform "iOS", version "17.5" and build "21F79" give "iOS 17.5 (21F79)".
    fields.name = LocalizedMessage::verbatim(entry.platform + " " + entry.version + " (" + entry.build + ")");
    // A label, not a path. The same id goes into the kind and the deletion method, so all three
    // name one runtime.
    fields.location = "simctl runtime " + entry.id;
    fields.owner = LocalizedMessage::verbatim("Xcode");
    fields.itemClass = ItemClass::reviewFirst;
    fields.priority = Priority::checkDependencies;
    fields.size = SizeMeasurement::reportedByTool(size, size);
    fields.summary = simulator::runtimeSummary(dependents);
    fields.evidence = {{simulator::runtimeEvidence(entry.state),
                        std::nullopt,
                        {EvidenceSource::Tool{"simctl"}},
                        Confidence::high,
                        ruleIDs::simulatorRuntime}};
    fields.uncertainty = {simulator::runtimeUncertainty()};
    fields.consequence = simulator::runtimeConsequence();
    fields.recreatability = {Recreatability::Redownload{simulator::runtimeRecreate()}};
    fields.restrictions = std::move(restrictions);
    fields.requiredPermission = Permission::developerTools;
    fields.availableMethods = {{DeletionMethod::SimulatorRuntimeDelete{entry.id}}};
    fields.isRecommended = false;
    fields.discoveredAt = context.now();
    return Candidate(std::move(fields));
}

}  // namespace

// The caller gets here only with a parsed device list. Without one every count would be 0, and
// runtimes still in use would appear to have no dependents.
void SimulatorProvider::scanRuntimes(const ScanContext& context, const std::vector<Device>& devices,
                                     const Emit& emit) const {
    const ToolResult listed =
        context.tools->run(locations_.simulatorTool, {"simctl", "runtime", "list", "-j"}, listTimeout);
    if (!listed.succeeded()) {
        // Said rather than left silent, so an empty runtime group is never taken for "none installed".
        SimulatorCoverage::emit(emit, SimulatorCoverage::runtimesLabel,
                                {LocationStatus::NotScanned{simulator::coverageNoRuntimeList()}});
        return;
    }
    const SimctlParser::Runtimes parsed = SimctlParser::parseRuntimes(listed.stdout_);
    if (std::holds_alternative<SimctlParser::Failure>(parsed)) {
        SimulatorCoverage::emit(emit, SimulatorCoverage::runtimesLabel,
                                {LocationStatus::NotScanned{simulator::coverageUnexpectedRuntimeFormat()}});
        return;
    }
    // An empty list emits nothing, which here does mean that the tool listed no runtimes.
    for (const auto& entry : std::get<std::vector<SimctlParser::RuntimeEntry>>(parsed)) {
        // Counts over the full device list, including devices that gave no candidate of their own,
        // for example because their folder was refused.
        const auto dependents = std::count_if(devices.begin(), devices.end(), [&entry](const Device& device) {
            return SimctlParser::deviceUsesRuntime(device, entry.runtimeIdentifier.value_or(""), entry.version,
                                                   entry.platform);
        });
        emit(ScanEvent{ScanEvent::Candidate{runtimeCandidate(entry, dependents, context)}});
    }
}

}  // namespace qm
