#include <optional>
#include <string>

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "core/providers/simulator/SimulatorCoverage.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/SourceListing.h"

namespace qm {

namespace {

namespace simulator = L::core::simulator;

// The folder that holds the device's data: its data path without the last component, or the
// devices folder and its udid. None when that folder is not inside the devices folder, names a
// device backup, or is reached through ".." or a symbolic link below the devices folder, so a
// list that points elsewhere can never make another folder a device.
std::optional<std::string> deviceFolder(const SimulatorDevice& device, const std::string& devicesFolder) {
    std::optional<std::string> folder;
    if (device.dataPath) {
        const auto dataPath = PathPolicy::normalized(*device.dataPath);
        if (dataPath) folder = dataPath->substr(0, dataPath->rfind('/'));
    } else {
        folder = PathPolicy::normalized(devicesFolder + "/" + device.udid);
    }
    if (!folder || !folder->starts_with(devicesFolder + "/") || folder->find("MobileSync") != std::string::npos) {
        return std::nullopt;
    }
    try {
        if (PathPolicy::symlinkedComponent(*folder, devicesFolder)) return std::nullopt;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
    return folder;
}

CandidateFactory::PathDescription deviceDescription(const SimulatorDevice& device, const std::string& folder,
                                                    const std::vector<ProcessOwner>& owners) {
    const std::string runtimeName = SimulatorProvider::runtimeDisplayName(device.runtime);
    const LocalizedMessage shownName =
        device.name == "Unnamed device" ? simulator::deviceUnnamed() : LocalizedMessage::verbatim(device.name);

    // Room for both at once: GCC 12 takes the growth of a one-element list for an overrun.
    std::vector<Evidence> evidence;
    evidence.reserve(2);
    evidence.push_back({simulator::deviceEvidenceTitle(device.udid),
                        simulator::deviceEvidenceDetail(runtimeName, device.state),
                        {EvidenceSource::Tool{"simctl"}},
                        Confidence::high,
                        ruleIDs::simulatorDevice});
    if (!device.isAvailable) {
        evidence.push_back({device.availabilityError ? simulator::deviceEvidenceUnavailable(*device.availabilityError)
                                                     : simulator::deviceEvidenceUnavailableNoRuntime(),
                            std::nullopt,
                            {EvidenceSource::Tool{"simctl"}},
                            Confidence::high,
                            std::nullopt});
    }
    std::vector<Restriction> restrictions;
    if (lowercased(device.state) == "booted") {
        restrictions.push_back({Restriction::BootedSimulator{device.udid}});
    } else if (device.state != "Shutdown") {
        restrictions.push_back({Restriction::ManualReview{simulator::deviceRestrictionState(device.state)}});
    }

    CandidateFactory::PathDescription description;
    description.provider = SimulatorCoverage::providerID;
    description.group = "Simulator devices";
    description.path = folder;
    description.name = LocalizedMessage::joined({shownName, LocalizedMessage::verbatim(" (" + runtimeName + ")")}, "");
    description.owner = LocalizedMessage::verbatim("Xcode");
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.summary =
        device.isAvailable ? simulator::deviceSummaryAvailable() : simulator::deviceSummaryUnavailable();
    description.consequence = simulator::deviceConsequence();
    description.recreatability = {Recreatability::Rebuild{simulator::deviceRecreate()}};
    description.evidence = std::move(evidence);
    if (device.isAvailable) description.uncertainty = {simulator::deviceUncertainty()};
    description.restrictions = std::move(restrictions);
    description.requiredPermission = Permission::developerTools;
    description.methods = {{DeletionMethod::SimulatorDelete{device.udid}}};
    description.protectionExemptions = {ProtectionCategory::video};
    description.contentRole = ContentRole::generic;
    description.owners = owners;
    return description;
}

}  // namespace

void SimulatorProvider::scanDevicesAndRuntimes(const ScanContext& context, const std::vector<ProcessOwner>& owners,
                                               const Emit& emit) const {
    const std::string devicesFolder = context.user.homeDirectory + "/Library/Developer/CoreSimulator/Devices";
    const ToolResult listed =
        context.tools->run(locations_.simulatorTool, {"simctl", "list", "devices", "-j"}, listTimeout);
    if (!listed.succeeded()) {
        SimulatorCoverage::emit(emit, devicesFolder, {LocationStatus::NotScanned{simulator::coverageNoDeviceList()}});
        return;
    }
    const SimctlParser::Devices parsed = SimctlParser::parseDevices(listed.stdout_);
    if (const auto* failure = std::get_if<SimctlParser::Failure>(&parsed)) {
        SimulatorCoverage::emit(
            emit, devicesFolder,
            {LocationStatus::NotScanned{simulator::coverageUnexpectedDeviceFormat(failure->message())}});
        return;
    }
    const auto& devices = std::get<std::vector<Device>>(parsed);
    // A devices folder that is there but cannot be read hides every device: its row says so
    // instead of counting devices none of which could be looked at.
    if (context.exists(devicesFolder) &&
        !SourceListing::listOrReport(devicesFolder, SimulatorCoverage::providerID, emit)) {
        scanRuntimes(context, devices, emit);
        return;
    }
    // The coverage counts the bytes the devices were measured at, as the review shows them.
    ByteCount measured{};
    for (const Device& device : devices) {
        context.control->checkpoint();
        const auto folder = deviceFolder(device, devicesFolder);
        if (!folder) continue;
        const auto made = CandidateFactory::makePathCandidate(deviceDescription(device, *folder, owners), context);
        if (!made) continue;
        measured += made->size.preferredBytes().value_or(ByteCount{});
        emit(ScanEvent{
            ScanEvent::Candidate{made->withKind({CandidateKind::SimulatorDevice{device.udid}}, *folder, false)}});
    }
    SimulatorCoverage::emit(emit, devicesFolder,
                            {LocationStatus::Scanned{static_cast<std::int64_t>(devices.size()), measured}});
    scanRuntimes(context, devices, emit);
}

}  // namespace qm
