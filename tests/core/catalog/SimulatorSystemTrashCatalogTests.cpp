/*
 * Checks message builders of the simulator, system and trash catalogs against fixed expectations.
 * Each row pairs a built message with its key, its English text and its argument list, and
 * expectEntries receives the rows of a test as one batch. Key, wording and arguments are listed
 * separately, so a change to one of them in the catalog has to be repeated in its row here. The
 * first test covers fixed and filled-in texts, the second covers texts whose grammar depends on a
 * count.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

// Two rows can share an English text and still be different messages: runtimeEvidence and
// runtimeLocation both read "simctl runtime ready" for "ready", so only the key tells them apart.
TEST(SimulatorSystemTrashCatalog, StaticAndParametricTexts) {
    // This message is itself an argument of another one. It appears in the outer text as "device
    // ABC-1 has no state", and the row expects it back as Argument::message(why), not as flattened
    // text.
    const auto why = L::core::simulator::parserDeviceNoState("ABC-1");
    const auto action = L::core::simulator::ownerActionXcodeCaches();
    // Numbers are expected as text arguments: the pid 301 is stored as "301" and the uid 0 as "0".
    // Messages without parameters expect an empty list.
    expectEntries({
        {L::core::simulator::coverageSimulators(), "core.simulator.coverage.simulators", "Simulators", {}},
        {L::core::simulator::deviceRecreate(),
         "core.simulator.device.recreate",
         "Yes — Xcode or `simctl create` makes a fresh device.",
         {}},
        {L::core::simulator::coverageUnexpectedDeviceFormat(why),
         "core.simulator.coverage.unexpectedDeviceFormat",
         "simctl output was not in the expected format (device ABC-1 has no state); nothing is offered.",
         {Argument::message(why)}},
        {L::core::simulator::deviceEvidenceDetail("com.apple.CoreSimulator.SimRuntime.iOS-18-2", "Shutdown"),
         "core.simulator.device.evidence.detail",
         "runtime com.apple.CoreSimulator.SimRuntime.iOS-18-2 · state Shutdown",
         {Argument::text("com.apple.CoreSimulator.SimRuntime.iOS-18-2"), Argument::text("Shutdown")}},
        {L::core::simulator::deviceRestrictionState("Booted"),
         "core.simulator.device.restriction.state",
         "Simulator state is 'Booted'; only a shut-down device is deleted.",
         {Argument::text("Booted")}},
        {L::core::simulator::runtimeEvidence("ready"),
         "core.simulator.runtime.evidence",
         "simctl runtime ready",
         {Argument::text("ready")}},
        {L::core::simulator::runtimeLocation("ready"),
         "core.simulator.runtime.location",
         "simctl runtime ready",
         {Argument::text("ready")}},
        {L::core::system::appUnknownVersion(), "core.system.app.unknownVersion", "unknown version", {}},
        {L::core::system::toolLaunchFailed("/usr/bin/xcrun", "permission denied"),
         "core.system.tool.launchFailed",
         "Could not launch /usr/bin/xcrun: permission denied",
         {Argument::text("/usr/bin/xcrun"), Argument::text("permission denied")}},
        {L::core::system::processOpenFilesUnreadable("Finder", std::int32_t{301}),
         "core.system.process.openFilesUnreadable",
         "which files Finder (pid 301) has open cannot be read",
         {Argument::text("Finder"), Argument::text("301")}},
        {L::core::system::processOwnerRunning("Xcode", std::int32_t{88}, action),
         "core.system.process.ownerRunning",
         "Xcode (pid 88) is running. It uses Xcode's caches; quit it or let it finish before removal.",
         {Argument::text("Xcode"), Argument::text("88"), Argument::message(action)}},
        {L::core::trash::rootItemOwnerUid(std::uint32_t{0}),
         "core.trash.rootItem.owner.uid",
         "uid 0",
         {Argument::text("0")}},
        {L::core::trash::sourceTitle(), "core.trash.source.title", "Trash", {}},
    });
}

// The count picks the wording: 1 gives "1 device uses it", while 0 takes the plural, "0 devices
// use it". The singular rows still expect the argument "1", so a form that wrote the number into
// its text without storing it would not match.
TEST(SimulatorSystemTrashCatalog, CountedRuntimeTextsStoreTheCountInEveryForm) {
    expectEntries({
        {L::core::simulator::runtimeSummary(1),
         "core.simulator.runtime.summary",
         "A simulator runtime (the OS image simulators boot). 1 device uses it.",
         {Argument::text("1")}},
        {L::core::simulator::runtimeSummary(0),
         "core.simulator.runtime.summary",
         "A simulator runtime (the OS image simulators boot). 0 devices use it.",
         {Argument::text("0")}},
        {L::core::simulator::runtimeRestrictionDevicesDepend(2),
         "core.simulator.runtime.restriction.devicesDepend",
         "2 available devices depend on this runtime.",
         {Argument::text("2")}},
        {L::core::simulator::runtimeRestrictionDevicesDepend(1),
         "core.simulator.runtime.restriction.devicesDepend",
         "1 available device depends on this runtime.",
         {Argument::text("1")}},
    });
}

}  // namespace
}  // namespace qm
