/*
 * Checks how simctl's JSON listings become device and runtime records, first with the parser alone
 * and then through the deletion engine. The parser tests compare whole records, error messages and
 * the match between a device and a runtime. The engine tests use a fixture whose xcrun is a fake
 * that replies with the recorded listings and logs its calls, so they check both the outcome and
 * the exact commands that led to it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/providers/simulator/SimctlListingParser.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/providers/simulator/SimctlRecordings.h"
#include "support/FakeTool.h"

namespace qm {
namespace {

using Calls = std::vector<std::vector<std::string>>;
using Device = SimctlParsing::Device;
using Runtime = SimctlParsing::Runtime;

const SimctlListingParser parser;

TEST(SimctlListingParser, ReadsRecordedListingsAsTheEngineNeedsThem) {
    const auto devices = std::get<std::vector<Device>>(parser.parseDevices(testing::SimctlRecordings::devices));
    // The recording has the word HOME in its data paths and the parser hands it through unchanged;
    // only the engine tests below swap in a real folder.
    const std::string home = "HOME/Library/Developer/CoreSimulator/Devices/";
    EXPECT_EQ(devices, (std::vector<Device>{
                           {"CCCC-3333", "Unnamed device", "com.apple.CoreSimulator.SimRuntime.iOS-16-4", "Shutting Down",
                            false, home + "CCCC-3333/data"},
                           {"AAAA-1111", "iPhone 15", "com.apple.CoreSimulator.SimRuntime.iOS-17-5", "Shutdown", true,
                            home + "AAAA-1111/data"},
                           {"BBBB-2222", "iPad Air", "com.apple.CoreSimulator.SimRuntime.iOS-17-5", "Booted", true,
                            home + "BBBB-2222/data"},
                       }));
    const auto runtimes = std::get<std::vector<Runtime>>(parser.parseRuntimes(testing::SimctlRecordings::runtimes));
    // The runtime without an identifier is kept with nullopt instead of being dropped, so a caller
    // has to match it by version and platform.
    EXPECT_EQ(runtimes, (std::vector<Runtime>{
                            {"A0000000-0000-0000-0000-000000000002", std::nullopt, "16.4", "iphonesimulator", "Deleting"},
                            {"B1C2D3E4-0000-0000-0000-000000000001", "com.apple.CoreSimulator.SimRuntime.iOS-17-5", "17.5",
                             "iphonesimulator", "Ready"},
                        }));
}

TEST(SimctlListingParser, PassesTheParsersReasonOn) {
    const auto devices = parser.parseDevices("{\"devices\": [");
    ASSERT_TRUE(std::holds_alternative<LocalizedMessage>(devices));
    EXPECT_EQ(std::get<LocalizedMessage>(devices), L::core::simulator::parserNotJSON());
    // Valid JSON that lacks a required field also fails, and the message names the entry by its
    // key, here R.
    const auto runtimes = parser.parseRuntimes("{\"R\": {\"state\": \"Ready\"}}");
    ASSERT_TRUE(std::holds_alternative<LocalizedMessage>(runtimes));
    EXPECT_EQ(std::get<LocalizedMessage>(runtimes).english, "runtime R has no version");
}

TEST(SimctlListingParser, UnavailableDevicesStillMatchTheirRuntime) {
    const Device unavailable{"C", "Old", "com.apple.CoreSimulator.SimRuntime.iOS-16-4", "Booted", false, std::nullopt};
    // Availability plays no part in the match, and the patch number is ignored: iOS-16-4 in the
    // identifier matches version 16.4.1. The next two calls change the version and then the
    // platform, and either difference is enough to refuse.
    EXPECT_TRUE(parser.deviceUsesRuntime(unavailable, "16.4.1", "iphonesimulator"));
    EXPECT_FALSE(parser.deviceUsesRuntime(unavailable, "17.5", "iphonesimulator"));
    EXPECT_FALSE(parser.deviceUsesRuntime(unavailable, "16.4", "watchsimulator"));
}

// The engine with the real parsers, fed the recorded listings by a fake xcrun.
struct RecordedSimulators {
    testing::EngineFixture engine;
    // Built from engine.tree, so it must stay declared after engine: members are initialised in
    // declaration order.
    testing::FakeTool xcrun{engine.tree.path("bin/xcrun")};

    explicit RecordedSimulators(const std::string& runtimes = testing::SimctlRecordings::runtimes) {
        const auto devices = std::regex_replace(testing::SimctlRecordings::devices, std::regex("HOME"), engine.home);
        // The replies are registered under the leading words only, while the engine's real calls
        // go on with further arguments.
        xcrun.recordingCalls().replying({"simctl", "list"}, devices).replying({"simctl", "runtime", "list"}, runtimes);
        xcrun.install();
    }
    ExecutionEngine makeEngine() {
        auto services = engine.services();
        services.xcrun = ToolPath{xcrun.path().string()};
        services.simctl = std::make_shared<SimctlListingParser>();
        return ExecutionEngine(std::move(services));
    }
};

TEST(SimctlListingParser, LetsTheEngineDeleteAShutDownDevice) {
    RecordedSimulators simulators;
    simulators.engine.folder("Library/Developer/CoreSimulator/Devices/AAAA-1111", 2);
    auto item = simulators.engine.reviewedItem("Library/Developer/CoreSimulator/Devices/AAAA-1111",
                                               DeletionMethod{DeletionMethod::SimulatorDelete{"AAAA-1111"}}, "simulators");
    item.kind = CandidateKind{CandidateKind::SimulatorDevice{"AAAA-1111"}};
    EXPECT_EQ(simulators.makeEngine().deleteSimulatorDevice(item, "AAAA-1111", simulators.engine.options()),
              (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
    // The listing comes before the delete, so the engine has the device's current state, Shutdown
    // in the recording, when it acts.
    EXPECT_EQ(simulators.xcrun.calls(), (Calls{{"simctl", "list", "devices", "-j"}, {"simctl", "delete", "AAAA-1111"}}));
}

TEST(SimctlListingParser, KeepsARuntimeThatAnUnavailableDeviceStillRuns) {
    // The 16.4 runtime has no identifier, so its users are found by version and platform; the only
    // one is unavailable but not shut down.
    const auto ready = std::regex_replace(testing::SimctlRecordings::runtimes, std::regex("Deleting"), "Ready");
    // The state is changed from Deleting to Ready so that the outcome rests on the device check,
    // not on the runtime's own state.
    RecordedSimulators simulators(ready);
    const std::string id = "A0000000-0000-0000-0000-000000000002";
    PlanItem runtime{CandidateID{"sim.runtime:" + id}, ProviderID{"simulators"}, CandidateKind{CandidateKind::SimulatorRuntime{id}},
                     LocalizedMessage::verbatim("iOS 16.4"), "", DeletionMethod{DeletionMethod::SimulatorRuntimeDelete{id}}};
    EXPECT_EQ(simulators.makeEngine().deleteSimulatorRuntime(runtime, id, simulators.engine.options()),
              ItemOutcome::skipped(L::exec::reasonSimulatorRuntimeInUse(1, L::core::simulator::deviceUnnamed())));
    // No delete command may follow. The runtime listing is read first, since it supplies the
    // version and platform that devices are matched against.
    EXPECT_EQ(simulators.xcrun.calls(),
              (Calls{{"simctl", "runtime", "list", "-j"}, {"simctl", "list", "devices", "-j"}}));
}

}  // namespace
}  // namespace qm
