/*
 * Deletes simulator devices and runtimes through simctl instead of removing their files directly.
 * Both methods first match the plan's method to the item, then read a new simctl listing, check
 * state and use, ask the live brake, and run the delete command last. A doubt before that command
 * skips the item, while a failed command or an exception marks it as failed. Nothing is stored
 * between calls, so each item is judged by its own listing.
 */
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/ToolFailureReason.h"
#include "core/fs/FileIdentityReading.h"
#include "core/system/ProcessOwnerMatching.h"
#include "core/tooloutput/SimctlParser.h"

namespace qm {

namespace {

using Outcome = ItemOutcome;
using Device = SimulatorDevice;

const std::vector<std::string> deviceListing{"simctl", "list", "devices", "-j"};
const std::vector<std::string> runtimeListing{"simctl", "runtime", "list", "-j"};
constexpr double listingTimeout = 60;
constexpr double deletionTimeout = 300;

// "/a/b/data" gives "/a/b". A path without a slash gives an empty string, as does "/data".
std::string dataFolderParent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Whether simctl's device is the one at the folder reviewed. A device that reports its data folder
// must have it directly inside that folder; one that reports none is tied to the folder only by
// the folder's own name being its udid, so another device's folder can never stand in for it.
bool isAtReviewedFolder(const Device& device, const std::string& udid, const std::string& location) {
    // For a reviewed folder "/d/U1", a reported data path "/d/U1/data" passes and "/d/U2/data"
    // does not. With no data path, the folder passes only for the udid "U1".
    if (device.dataPath) return dataFolderParent(*device.dataPath) == location;
    return lastPathComponent(location) == udid;
}

// The names of the first three devices, joined with ", ".
LocalizedMessage deviceNames(const std::vector<Device>& devices) {
    std::vector<LocalizedMessage> names;
    for (const auto& device : devices) {
        // The limit shortens the names alone; the caller passes the full count beside them, so
        // five devices show as 5 with three names.
        if (names.size() == 3) break;
        names.push_back(device.name == "Unnamed device" ? L::core::simulator::deviceUnnamed()
                                                        : LocalizedMessage::verbatim(device.name));
    }
    return LocalizedMessage::joined(names, ", ");
}

}  // namespace

ItemOutcome ExecutionEngine::deleteSimulatorDevice(const PlanItem& item, const std::string& udid,
                                                   const ExecutionOptions& options) {
    const auto* method = std::get_if<DeletionMethod::SimulatorDelete>(&item.method.value);
    // The udid is held both in the candidate and in its deletion method. They must agree, or the
    // checks could cover one device and the command delete another.
    if (!method || method->udid != udid) return Outcome::skipped(L::exec::reasonSimulatorMethodMismatchDevice());
    const auto& location = item.location;
    // A test on the path text alone, made before any tool starts: the location must contain the
    // devices folder and must not mention MobileSync.
    if (location.find("/CoreSimulator/Devices/") == std::string::npos ||
        location.find("MobileSync") != std::string::npos) {
        return Outcome::skipped(L::exec::reasonSimulatorNotDevicePath());
    }
    if (!item.reviewed || !item.identity) return Outcome::skipped(L::exec::reasonSimulatorReviewedContentsMissing());
    try {
        const auto listing = services_.tools->run(services_.xcrun, deviceListing, listingTimeout);
        if (!listing.succeeded()) return Outcome::skipped(L::exec::reasonSimulatorNoDeviceList());
        const auto parsed = SimctlParser::parseDevices(listing.stdout_);
        if (const auto* failure = std::get_if<SimctlParser::Failure>(&parsed)) {
            return Outcome::skipped(L::exec::reasonSimulatorUnexpectedFormat(failure->message()));
        }
        const auto& devices = std::get<std::vector<Device>>(parsed);
        // The device is looked up by udid in the listing just read, so one deleted since the
        // review is skipped as gone.
        const auto device =
            std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.udid == udid; });
        if (device == devices.end()) return Outcome::skipped(L::exec::reasonSimulatorDeviceGone());
        // Only the exact state "Shutdown" passes. Any other, such as "Booted", is refused and
        // named in the reason.
        if (device->state != "Shutdown")
            return Outcome::skipped(L::exec::reasonSimulatorDeviceNotShutDown(device->state));
        if (!isAtReviewedFolder(*device, udid, location))
            return Outcome::skipped(L::exec::reasonSimulatorLocationDiffers());
        // simctl knows the device by udid, not by the folder's identity, so a folder replaced at
        // the same path is caught here. A missing folder gets the same reason as a changed one.
        const auto folder = lstatIdentityIfPresent(location);
        if (!folder || !folder->matches(*item.identity))
            return Outcome::skipped(L::exec::reasonSimulatorDeviceFolderChanged());
        if (const auto process =
                processRunningFrom(location, services_.processes->processesExecutableWithin(location))) {
            return Outcome::skipped(L::exec::reasonRunningFromInside(process->name, process->pid));
        }
        // Only the verdict matters here. The manifest is not passed on, because simctl does the
        // deleting and takes nothing but the udid.
        const auto verification = verifyContents(location, *item.reviewed, options);
        if (const auto* refused = std::get_if<Verification::Refused>(&verification.value)) {
            return Outcome::skipped(refused->reason);
        }
        // Asked after the slow content check and right before the command, so a brake set in the
        // meantime still holds.
        if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
        const auto deletion = services_.tools->run(services_.xcrun, {"simctl", "delete", udid}, deletionTimeout);
        if (!deletion.succeeded()) return Outcome::failed(toolFailureReason("simctl", deletion));
        // simctl gives no byte count that is used here, so the outcome carries the plan's
        // estimate, which may be absent.
        return Outcome{Outcome::Removed{item.estimatedBytes}};
    } catch (const std::exception& error) {
        return Outcome::failed(errorMessage(error));
    }
}

ItemOutcome ExecutionEngine::deleteSimulatorRuntime(const PlanItem& item, const std::string& identifier,
                                                    const ExecutionOptions& options) {
    const auto* method = std::get_if<DeletionMethod::SimulatorRuntimeDelete>(&item.method.value);
    if (!method || method->id != identifier) return Outcome::skipped(L::exec::reasonSimulatorMethodMismatchRuntime());
    try {
        const auto runtimeList = services_.tools->run(services_.xcrun, runtimeListing, listingTimeout);
        // A failed command and output that cannot be parsed share one reason: either way the
        // runtime's state is unknown and nothing is deleted.
        if (!runtimeList.succeeded()) return Outcome::skipped(L::exec::reasonSimulatorRuntimesUnexpectedFormat());
        const auto runtimes = SimctlParser::parseRuntimes(runtimeList.stdout_);
        if (std::holds_alternative<SimctlParser::Failure>(runtimes)) {
            return Outcome::skipped(L::exec::reasonSimulatorRuntimesUnexpectedFormat());
        }
        const auto& entries = std::get<std::vector<SimctlRuntimeEntry>>(runtimes);
        const auto runtime = std::find_if(entries.begin(), entries.end(),
                                          [&](const SimctlRuntimeEntry& entry) { return entry.id == identifier; });
        if (runtime == entries.end()) return Outcome::skipped(L::exec::reasonSimulatorRuntimeGone());
        if (runtime->state != "Ready") return Outcome::skipped(L::exec::reasonSimulatorRuntimeNotReady(runtime->state));

        // The devices are needed to tell whether the runtime is in use. Without a readable list
        // that cannot be ruled out, so the runtime is kept.
        const auto deviceList = services_.tools->run(services_.xcrun, deviceListing, listingTimeout);
        if (!deviceList.succeeded()) return Outcome::skipped(L::exec::reasonSimulatorDevicesUnexpectedFormat());
        const auto devices = SimctlParser::parseDevices(deviceList.stdout_);
        if (std::holds_alternative<SimctlParser::Failure>(devices)) {
            return Outcome::skipped(L::exec::reasonSimulatorDevicesUnexpectedFormat());
        }
        std::vector<Device> users;
        for (const auto& device : std::get<std::vector<Device>>(devices)) {
            // Unavailable devices are matched too: only one that is shut down goes with its runtime.
            const auto& named = runtime->runtimeIdentifier;
            // A non-empty runtime identifier is compared exactly. Only when it is absent or empty
            // does the match fall back to version and platform.
            const bool uses = named && !named->empty() ? *named == device.runtime
                                                       : SimctlParser::runtimeNameMatches(
                                                             device.runtime, runtime->version, runtime->platform);
            // An available device counts as a user even when shut down. An unavailable one counts
            // only in another state, so unavailable and "Booted" blocks the deletion while
            // unavailable and "Shutdown" does not.
            if (uses && (device.isAvailable || device.state != "Shutdown")) users.push_back(device);
        }
        if (!users.empty()) {
            return Outcome::skipped(
                L::exec::reasonSimulatorRuntimeInUse(static_cast<std::int64_t>(users.size()), deviceNames(users)));
        }
        // Both listings can take a while, so the live policy is asked after them, directly before
        // the runtime is deleted.
        if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
        const auto deletion =
            services_.tools->run(services_.xcrun, {"simctl", "runtime", "delete", identifier}, deletionTimeout);
        if (!deletion.succeeded()) return Outcome::failed(toolFailureReason("simctl", deletion));
        return Outcome{Outcome::Removed{item.estimatedBytes}};
    } catch (const std::exception& error) {
        return Outcome::failed(errorMessage(error));
    }
}

}  // namespace qm
