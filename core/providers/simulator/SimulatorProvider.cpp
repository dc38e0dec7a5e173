/*
 * Decides whether Xcode's simulators are present at all and, if so, runs the two halves of the
 * scan. Devices and runtimes go first, then the build caches, each with its own owner records so
 * that a running Xcode is explained in fitting words. It also turns runtime identifiers into the
 * names shown to the user.
 */
#include "core/providers/simulator/SimulatorProvider.h"

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/providers/simulator/SimulatorCoverage.h"
#include "core/scan/ProviderRegistry.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

// The two programs that use simulators and Xcode's caches: Xcode itself, and the simulator app
// or a command-line build. Neither blocks removal; the factory turns a running one into a soft
// restriction with the action of its record.
std::vector<ProcessOwner> xcodeOwners(const ScanContext& context, const LocalizedMessage& xcodeAction,
                                      const LocalizedMessage& toolAction) {
    ProcessOwner xcode;
    xcode.name = "Xcode";
    xcode.pathFragments = {"Xcode.app/Contents/MacOS/"};
    xcode.userID = context.user.uid;
    xcode.action = xcodeAction;
    ProcessOwner tools;
    tools.processNames = {"Simulator", "xcodebuild"};
    tools.userID = context.user.uid;
    tools.action = toolAction;
    return {std::move(xcode), std::move(tools)};
}

}  // namespace

ProviderDescriptor SimulatorProvider::descriptor() const {
    // value() throws when the registry has no entry for this identifier, so the two must be kept
    // in step.
    return ProviderRegistry::descriptor(SimulatorCoverage::providerID).value();
}

void SimulatorProvider::scan(const ScanContext& context, const Emit& emit) const {
    // The tool alone is not enough: either the app or the user's CoreSimulator folder must exist
    // too. The folder covers an Xcode that is installed somewhere else.
    const bool xcodePresent = locations_.simulatorTool.isExecutableFile() &&
                              (context.exists(locations_.xcodeApp) ||
                               context.exists(context.user.homeDirectory + "/Library/Developer/CoreSimulator"));
    // One row stands for the whole source here, and the build caches are not looked at either.
    if (!xcodePresent) {
        SimulatorCoverage::emit(emit, SimulatorCoverage::simulatorsLabel, {LocationStatus::NotPresent{}});
        return;
    }
    namespace simulator = L::core::simulator;
    const LocalizedMessage deviceAction = simulator::ownerActionNoTestUsesDevice();
    // Both programs get the same advice for devices, while the caches need a separate one for
    // each.
    const auto deviceOwners = xcodeOwners(context, deviceAction, deviceAction);
    const auto cacheOwners =
        xcodeOwners(context, ScanContext::quitAction("Xcode"), simulator::ownerActionXcodeCaches());
    scanDevicesAndRuntimes(context, deviceOwners, emit);
    scanXcodeCaches(context, cacheOwners, emit);
}

std::string SimulatorProvider::runtimeDisplayName(std::string_view runtimeIdentifier) {
    const std::string spaced =
        replacingAll(replacingAll(runtimeIdentifier, "com.apple.CoreSimulator.SimRuntime.", ""), "-", " ");
    // Dashes are already spaces here, so "iOS-17-5" has become "iOS 17 5". Joining the pieces
    // gives "iOS.17.5", and the replacements below turn the first dot back into a space: "iOS
    // 17.5".
    std::string name = joinedText(nonEmptyPieceStrings(spaced, ' '), ".");
    name = replacingAll(name, "iOS.", "iOS ");
    name = replacingAll(name, "watchOS.", "watchOS ");
    name = replacingAll(name, "tvOS.", "tvOS ");
    return replacingAll(name, "xrOS.", "visionOS ");
}

}  // namespace qm
