/*
 * Runs the simulator provider against a temporary home folder and canned simctl output, and checks
 * the candidates and coverage rows it emits. A test adjusts the folders, processes and command
 * answers first, then scans; building the context turns the answers into fake executables, so
 * later changes to them have no effect on that context. The scan's events are collected both by
 * kind and in arrival order, which lets tests check the sequence devices, runtimes, Xcode caches.
 * The commands that were run are logged too, so a test can show that a step was skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/scan/ScanTestSupport.h"
#include "tests/core/tooloutput/SimctlRecordings.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;

// The simulator tool at its injected path, answering each command with its own fake: the
// provider runs the path it was given, and the run goes to the fake for those arguments.
class SimctlStandIn final : public ToolRunning {
public:
    SimctlStandIn(ToolPath expected, std::map<Strings, ToolPath> fakes)
        : expected_(std::move(expected)), fakes_(std::move(fakes)) {}
    // Each command is one string joined with spaces, in the order run, so a test can compare it
    // with text such as "simctl list devices -j".
    Strings ranCommands;

    ToolResult run(const ToolPath& tool, const Strings& arguments, double timeout) override {
        // These checks do not stop the run: a wrong path or timeout fails the test, but the
        // command still gets its answer.
        EXPECT_EQ(tool, expected_);
        EXPECT_EQ(timeout, 60);
        // Logged before the run, so a command shows up here even when it fails or has no fake.
        ranCommands.push_back(joinedText(arguments, " "));
        // A command without a registered answer makes at() throw std::out_of_range, so an
        // unexpected simctl call cannot pass unnoticed as empty output.
        return ToolRunner().run(fakes_.at(arguments), arguments, timeout);
    }

private:
    ToolPath expected_;
    std::map<Strings, ToolPath> fakes_;
};

const Strings deviceCommand{"simctl", "list", "devices", "-j"};
const Strings runtimeCommand{"simctl", "runtime", "list", "-j"};

struct SimulatorRun {
    testing::FixtureTree tree;
    std::vector<RunningProcess> processes;
    std::shared_ptr<SimctlStandIn> tools;
    std::vector<Candidate> candidates;
    std::vector<LocationCoverage> coverage;
    Strings order;  // candidate ids and coverage paths as they came

    std::string home() const { return tree.path("home").string(); }
    std::string devices() const { return home() + "/Library/Developer/CoreSimulator/Devices"; }
    ToolPath xcrun() const { return {tree.path("bin/xcrun").string()}; }

    SimulatorRun() {
        tree.folder("home/Library/Developer/CoreSimulator/Devices");
        // These are the identifiers in the recorded device list, so each listed device has a real
        // folder with something to measure.
        for (const char* udid : {"AAAA-1111", "BBBB-2222", "CCCC-3333"}) {
            tree.file(std::string("home/Library/Developer/CoreSimulator/Devices/") + udid + "/data/app.db", 100);
        }
        // Its output is never used, because SimctlStandIn sends each command to another fake. It
        // puts a tool at the path the provider is given.
        testing::FakeTool(tree.path("bin/xcrun")).install();
        // The recorded data paths start with HOME; pointing them at this tree makes them fall
        // inside its Devices folder.
        answer(deviceCommand, replacingAll(testing::SimctlRecordings::devices, "HOME", home()));
        answer(runtimeCommand, testing::SimctlRecordings::runtimes);
    }

    std::map<Strings, std::string> outputs;
    std::map<Strings, int> exitCodes;
    // Replaces an earlier answer to the same command, which is how tests override the recordings
    // set up in the constructor. Call it before context(), where the fakes are written.
    void answer(const Strings& command, std::string output, int exitCode = 0) {
        outputs[command] = std::move(output);
        exitCodes[command] = exitCode;
    }

    ScanContext context() {
        std::map<Strings, ToolPath> fakes;
        for (const auto& [command, output] : outputs) {
            // The fake is named after the second word, "list" or "runtime", which keeps the two
            // commands apart. Two commands sharing that word would overwrite each other's file.
            const auto path = tree.path("fakes/" + command[1]);
            testing::FakeTool(path).withStdout(output).withExitCode(exitCodes[command]).install();
            fakes[command] = {path.string()};
        }
        tools = std::make_shared<SimctlStandIn>(xcrun(), fakes);
        // The process list is handed over here, so a test has to fill it before it builds the
        // context.
        ScanContextFields fields = testing::contextFields(home(), {}, processes);
        fields.tools = tools;
        return ScanContext(std::move(fields));
    }

    // Results are appended and never cleared, so scan once per SimulatorRun unless the test wants
    // the events of several scans together.
    void scan(const ScanContext& context, SimulatorProvider::Locations locations) {
        SimulatorProvider(std::move(locations)).scan(context, [this](ScanEvent event) {
            if (auto* found = std::get_if<ScanEvent::Candidate>(&event.value)) {
                order.push_back(found->candidate.id.rawValue);
                candidates.push_back(found->candidate);
            } else {
                // An event that is neither a candidate nor a coverage row makes std::get throw,
                // which fails the test.
                const auto& row = std::get<ScanEvent::Coverage>(event.value).coverage;
                order.push_back(row.path);
                coverage.push_back(row);
            }
        });
    }
    // The Xcode path lies inside the tree and does not exist by default, so an Xcode installed on
    // the machine cannot change the result.
    void scan(const ScanContext& context) { scan(context, {xcrun(), tree.path("Applications/Xcode.app").string()}); }
    void scan() { scan(context()); }

    const Candidate& candidate(const std::string& id) const {
        for (const auto& found : candidates) {
            if (found.id.rawValue == id) return found;
        }
        // Throwing with the missing id ends the test with a useful message. The reference returned
        // above points into candidates and is valid only until another scan appends to it.
        throw std::out_of_range(id);
    }
};

LocationStatus notScanned(const LocalizedMessage& reason) { return {LocationStatus::NotScanned{reason}}; }
LocationStatus scanned(std::int64_t items, ByteCount bytes = ByteCount{0}) {
    return {LocationStatus::Scanned{items, bytes}};
}
// What the devices the run offered were measured at.
ByteCount deviceBytes(const SimulatorRun& run) {
    // Expected totals are summed from the candidates because the space a 100-byte file takes up
    // depends on the file system. Unmeasured devices add zero, and runtimes are left out since the
    // devices row does not cover them.
    ByteCount bytes{};
    for (const Candidate& candidate : run.candidates) {
        if (std::holds_alternative<CandidateKind::SimulatorDevice>(candidate.kind.value)) {
            bytes += candidate.size.preferredBytes().value_or(ByteCount{});
        }
    }
    return bytes;
}

TEST(SimulatorProviderTest, DescriptorIsTheRegistrysEntry) {
    EXPECT_EQ(SimulatorProvider().descriptor(), ProviderRegistry::descriptor("simulators"));
}

TEST(SimulatorProviderTest, WithoutTheToolOrXcodeOnlyNotPresentIsReported) {
    {
        SimulatorRun run;
        // The device folders exist in this tree, yet without the tool they are neither listed nor
        // offered.
        run.scan(run.context(), {ToolPath{run.tree.path("bin/missing").string()}, "/nonexistent/Xcode.app"});
        ASSERT_EQ(run.coverage.size(), 1u);
        EXPECT_EQ(run.coverage[0], (LocationCoverage{"Simulators", "simulators", {LocationStatus::NotPresent{}}, 0}));
        // Reading tools is valid because run.context() above has already created it.
        EXPECT_TRUE(run.tools->ranCommands.empty());
    }
    {
        // The tool alone, with neither Xcode nor a CoreSimulator folder.
        testing::FixtureTree tree;
        testing::FakeTool(tree.path("bin/xcrun")).install();
        tree.folder("home");
        std::vector<LocationCoverage> rows;
        SimulatorProvider({{tree.path("bin/xcrun").string()}, tree.path("Applications/Xcode.app").string()})
            .scan(testing::makeContext(tree.path("home").string()),
                  [&](ScanEvent event) { rows.push_back(std::get<ScanEvent::Coverage>(event.value).coverage); });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].path, "Simulators");
    }
}

TEST(SimulatorProviderTest, ScansDevicesThenRuntimesThenXcodeCaches) {
    SimulatorRun run;
    run.tree.file("home/Library/Developer/Xcode/DerivedData/App-abc/Build/x.o", 50);
    run.scan();
    EXPECT_EQ(run.tools->ranCommands, (Strings{"simctl list devices -j", "simctl runtime list -j"}));
    const std::string derivedData = run.home() + "/Library/Developer/Xcode/DerivedData";
    // The reader yields groups by key, so iOS 16.4's device comes first.
    EXPECT_EQ(run.order,
              (Strings{"simulator.device:CCCC-3333", "simulator.device:AAAA-1111", "simulator.device:BBBB-2222",
                       run.devices(), "simulator.runtime:A0000000-0000-0000-0000-000000000002",
                       "simulator.runtime:B1C2D3E4-0000-0000-0000-000000000001", "path:" + derivedData}));
    // Without this, the comparison below would also hold if nothing had been measured and both
    // totals were zero.
    EXPECT_GT(deviceBytes(run), ByteCount{0});
    EXPECT_EQ(run.coverage[0], (LocationCoverage{run.devices(), "simulators", scanned(3, deviceBytes(run)), 0}));

    const Candidate& shutdown = run.candidate("simulator.device:AAAA-1111");
    EXPECT_EQ(shutdown.kind, (CandidateKind{CandidateKind::SimulatorDevice{"AAAA-1111"}}));
    EXPECT_EQ(shutdown.location, run.devices() + "/AAAA-1111");
    // The part in brackets comes from the runtime identifier: its ending iOS-17-5 is shown as iOS
    // 17.5.
    EXPECT_EQ(shutdown.name.english, "iPhone 15 (iOS 17.5)");
    EXPECT_EQ(shutdown.group, "Simulator devices");
    EXPECT_EQ(shutdown.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(shutdown.priority, Priority::checkDependencies);
    EXPECT_EQ(shutdown.summary.key, "core.simulator.device.summary.available");
    EXPECT_EQ(shutdown.availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::SimulatorDelete{"AAAA-1111"}}}));
    EXPECT_EQ(shutdown.requiredPermission, Permission::developerTools);
    EXPECT_TRUE(shutdown.restrictions().empty());
    EXPECT_FALSE(shutdown.isRecommended);
    EXPECT_TRUE(shutdown.isSelectable());
    // Owners are recorded even though no process is running; they turn into restrictions only when
    // one is.
    EXPECT_EQ(shutdown.owners().size(), 2u);
    ASSERT_EQ(shutdown.evidence.size(), 1u);
    EXPECT_EQ(shutdown.evidence[0].title.english, "simctl device AAAA-1111");
    EXPECT_EQ(shutdown.evidence[0].detail->english, "runtime iOS 17.5 · state Shutdown");
    EXPECT_EQ(shutdown.evidence[0].source, (EvidenceSource{EvidenceSource::Tool{"simctl"}}));
    EXPECT_EQ(shutdown.evidence[0].ruleID, RuleID("G1"));
    EXPECT_EQ(shutdown.uncertainty(), (std::vector<LocalizedMessage>{L::core::simulator::deviceUncertainty()}));
    EXPECT_GT(shutdown.size.allocated.value_or(ByteCount{0}).bytes, 0u);

    const Candidate& booted = run.candidate("simulator.device:BBBB-2222");
    // A booted device is still listed, but this restriction makes it impossible to select, unlike
    // the running-process ones tested further down.
    EXPECT_EQ(booted.restrictions(), (std::vector<Restriction>{{Restriction::BootedSimulator{"BBBB-2222"}}}));
    EXPECT_FALSE(booted.isSelectable());

    const Candidate& unavailable = run.candidate("simulator.device:CCCC-3333");
    EXPECT_EQ(unavailable.name.english, "Unnamed device (iOS 16.4)");
    // The name is put together from parts, so it carries the shared joined key and not a key of
    // its own.
    EXPECT_EQ(unavailable.name.key, LocalizedMessage::joinedKey);
    EXPECT_EQ(unavailable.summary.key, "core.simulator.device.summary.unavailable");
    EXPECT_TRUE(unavailable.uncertainty().empty());
    // An available device has one piece of evidence; an unavailable one gets a second that gives
    // simctl's reason.
    ASSERT_EQ(unavailable.evidence.size(), 2u);
    EXPECT_EQ(unavailable.evidence[1].title.english,
              "Unavailable: runtime profile not found using \"System\" match policy");
    // "Shutting Down" is neither Shutdown nor Booted, so the device is held for manual review with
    // the state quoted.
    EXPECT_EQ(unavailable.restrictions(), (std::vector<Restriction>{{Restriction::ManualReview{
                                              L::core::simulator::deviceRestrictionState("Shutting Down")}}}));

    const Candidate& ready = run.candidate("simulator.runtime:B1C2D3E4-0000-0000-0000-000000000001");
    EXPECT_EQ(ready.name.english, "iphonesimulator 17.5 (21F79)");
    // A runtime is deleted by its identifier through simctl, so its location is a label and not a
    // file path.
    EXPECT_EQ(ready.location, "simctl runtime B1C2D3E4-0000-0000-0000-000000000001");
    EXPECT_EQ(ready.group, "Simulator runtimes");
    // Both figures are the tool's own number, not a measurement: 7340032000 bytes is 7000 × 1024 ×
    // 1024.
    EXPECT_EQ(ready.size, SizeMeasurement::reportedByTool(7340032000, 7340032000));
    EXPECT_EQ(ready.summary.english, "A simulator runtime (the OS image simulators boot). 2 devices use it.");
    // AAAA-1111 and BBBB-2222 both run iOS 17.5, which gives the count of 2. A booted device
    // counts just as a shut down one does.
    EXPECT_EQ(
        ready.restrictions(),
        (std::vector<Restriction>{{Restriction::Dependency{L::core::simulator::runtimeRestrictionDevicesDepend(2)}}}));
    EXPECT_EQ(ready.restrictions()[0].message().english, "2 available devices depend on this runtime.");
    EXPECT_EQ(ready.availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::SimulatorRuntimeDelete{
                                          "B1C2D3E4-0000-0000-0000-000000000001"}}}));
    EXPECT_EQ(ready.discoveredAt, testing::fixedNow);
    EXPECT_EQ(ready.evidence[0].title.english, "simctl runtime Ready");

    // Its only device is unavailable, so nothing depends on it; its state holds it back.
    const Candidate& deleting = run.candidate("simulator.runtime:A0000000-0000-0000-0000-000000000002");
    EXPECT_EQ(deleting.size.basis, SizeBasis::reportedByTool);
    // A size the tool does not give stays nullopt instead of becoming zero, while the basis still
    // says where it would have come from.
    EXPECT_EQ(deleting.size.allocated, std::nullopt);
    EXPECT_EQ(deleting.summary.english, "A simulator runtime (the OS image simulators boot). 0 devices use it.");
    EXPECT_EQ(deleting.restrictions(), (std::vector<Restriction>{{Restriction::ManualReview{
                                           L::core::simulator::runtimeRestrictionState("Deleting")}}}));

    const Candidate& cache = run.candidate("path:" + derivedData);
    EXPECT_EQ(cache.group, "Xcode build caches");
    EXPECT_EQ(cache.itemClass, ItemClass::recreatable);
    // Caches are plain files, so they can go to the Trash or be deleted outright, whereas devices
    // and runtimes offer only their simctl method.
    EXPECT_EQ(cache.availableMethods,
              (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));
    EXPECT_EQ(cache.evidence[0].ruleID, RuleID("G3"));
}

TEST(SimulatorProviderTest, DeviceFoldersOutsideTheDevicesFolderGiveNothingButStillCount) {
    SimulatorRun run;
    // The target really exists, so the entries that lead here are turned down for where they point
    // and not because nothing is there.
    run.tree.file("home/Elsewhere/data/keep.txt", 10);
    run.tree.file("home/Library/Application Support/MobileSync/Backup/X/data/Manifest.db", 10);
    run.tree.symlink("home/Library/Developer/CoreSimulator/Devices/LINK-0001", run.home() + "/Elsewhere");
    const std::string devices = run.devices();
    // Each entry leaves the Devices folder in its own way or names something that is not a device
    // folder. DOTS climbs four levels, past CoreSimulator, Developer and Library, back to home and
    // into Elsewhere; LINK passes through the symlink; ROOT would make the Devices folder itself
    // the device; RELA is not an absolute path.
    const std::vector<std::pair<std::string, std::string>> strays{
        {"DOTS-0001", devices + "/../../../../Elsewhere/data"},
        {"LINK-0001", devices + "/LINK-0001/data"},
        {"ROOT-0001", devices + "/data"},
        {"AWAY-0001", run.home() + "/Elsewhere/data"},
        {"SYNC-0001", devices + "/MobileSync/data"},
        {"RELA-0001", "Elsewhere/data"},
    };
    std::string list = R"({"devices":{"com.apple.CoreSimulator.SimRuntime.iOS-17-5":[)";
    for (const auto& [udid, dataPath] : strays) {
        // The trailing comma is fine because the AAAA-1111 entry always closes the array.
        list += R"({"udid":")" + udid + R"(","state":"Shutdown","isAvailable":true,"dataPath":")" + dataPath + R"("},)";
    }
    // This entry has no dataPath, so its location falls back to the Devices folder plus its udid,
    // as checked below.
    list += R"({"udid":"AAAA-1111","state":"Shutdown","isAvailable":true}]}})";
    run.answer(deviceCommand, list);
    run.scan();
    // One device, the devices row and the two recorded runtimes make four events.
    ASSERT_EQ(run.order.size(), 4u);
    EXPECT_EQ(run.order[0], "simulator.device:AAAA-1111");
    EXPECT_EQ(run.candidates[0].location, devices + "/AAAA-1111");
    // The count is of listed devices, six strays plus one, but the bytes cover only the one that
    // was offered.
    EXPECT_EQ(run.coverage[0].status, scanned(7, deviceBytes(run)));
    // Every listed device still counts for the runtime.
    EXPECT_EQ(run.candidate("simulator.runtime:B1C2D3E4-0000-0000-0000-000000000001").summary.english,
              "A simulator runtime (the OS image simulators boot). 7 devices use it.");
}

TEST(SimulatorProviderTest, AnUnusableDeviceListIsReportedAndTheCachesStillOffered) {
    struct Case {
        std::string output;
        int exitCode;
        LocalizedMessage reason;
    };
    // The first case fails by exit code. The other two exit with 0 and fail in parsing, so the
    // parser's own message is wrapped in the reason; a single device without a state is enough to
    // reject the whole list.
    const std::vector<Case> cases{
        {"", 1, L::core::simulator::coverageNoDeviceList()},
        {"{\"devices\":", 0, L::core::simulator::coverageUnexpectedDeviceFormat(L::core::simulator::parserNotJSON())},
        {R"({"devices":{"r":[{"udid":"U","isAvailable":true}]}})", 0,
         L::core::simulator::coverageUnexpectedDeviceFormat(L::core::simulator::parserDeviceNoState("U"))},
    };
    for (const auto& testCase : cases) {
        SimulatorRun run;
        run.tree.folder("home/Library/Developer/Xcode/iOS DeviceSupport/17.5 (21F79)/Symbols");
        run.tree.file("home/Library/Developer/Xcode/iOS DeviceSupport/17.5 (21F79)/Symbols/dyld", 10);
        run.answer(deviceCommand, testCase.output, testCase.exitCode);
        run.scan();
        const std::string support = run.home() + "/Library/Developer/Xcode/iOS DeviceSupport";
        // The row for the unreadable list comes first and the cache after it, with no runtimes in
        // between.
        EXPECT_EQ(run.order, (Strings{run.devices(), "path:" + support})) << testCase.output;
        EXPECT_EQ(run.coverage[0].status, notScanned(testCase.reason)) << testCase.output;
        // Once the device list fails, the runtime list is not requested, as the number of devices
        // using each runtime could not be known.
        EXPECT_EQ(run.tools->ranCommands, (Strings{"simctl list devices -j"}));
        // Device support files are marked for review first, unlike DerivedData, which counts as
        // recreatable.
        EXPECT_EQ(run.candidates[0].itemClass, ItemClass::reviewFirst);
        EXPECT_EQ(run.candidates[0].priority, Priority::checkDependencies);
    }
}

TEST(SimulatorProviderTest, AnUnusableRuntimeListIsReportedAfterTheDevices) {
    // The first case has valid JSON but exit code 70, which shows that the exit code is checked
    // before the output is read. For runtimes, a missing version and broken JSON give the same
    // reason, without the parser's detail.
    const std::vector<std::tuple<std::string, int, LocalizedMessage>> cases{
        {"{}", 70, L::core::simulator::coverageNoRuntimeList()},
        {R"({"R":{"state":"Ready"}})", 0, L::core::simulator::coverageUnexpectedRuntimeFormat()},
        {"not json", 0, L::core::simulator::coverageUnexpectedRuntimeFormat()},
    };
    for (const auto& [output, exitCode, reason] : cases) {
        SimulatorRun run;
        run.answer(runtimeCommand, output, exitCode);
        run.scan();
        ASSERT_EQ(run.coverage.size(), 2u) << output;
        // The failure gets its own row, so the devices already found keep theirs and stay on
        // offer.
        EXPECT_EQ(run.coverage[0].status, scanned(3, deviceBytes(run)));
        EXPECT_EQ(run.coverage[1], (LocationCoverage{"Simulator runtimes", "simulators", notScanned(reason), 0}));
        EXPECT_EQ(run.candidates.size(), 3u);
    }
}

TEST(SimulatorProviderTest, RunningXcodeOrSimulatorSoftensCachesAndDevices) {
    SimulatorRun run;
    run.tree.file("home/Library/Developer/CoreSimulator/Caches/dyld/21F79/cache", 10);
    // The ids 400 and 401 reappear in the restrictions below, in the same order.
    run.processes = {testing::process(400, "Xcode", "/Applications/Xcode.app/Contents/MacOS/Xcode"),
                     testing::process(401, "Simulator", "/Applications/Xcode.app/Contents/Developer/Simulator")};
    run.scan();
    const Candidate& cache = run.candidate("path:" + run.home() + "/Library/Developer/CoreSimulator/Caches/dyld");
    EXPECT_EQ(cache.restrictions(),
              (std::vector<Restriction>{
                  {Restriction::RunningProcess{"Xcode", 400, ScanContext::quitAction("Xcode")}},
                  {Restriction::RunningProcess{"Simulator", 401, L::core::simulator::ownerActionXcodeCaches()}}}));
    // A running app adds a warning to the cache but does not prevent selecting it.
    EXPECT_TRUE(cache.isSelectable());
    const Candidate& device = run.candidate("simulator.device:AAAA-1111");
    // For a device both apps carry the same advice, while for the cache Xcode gets the general
    // advice to quit.
    EXPECT_EQ(device.restrictions(),
              (std::vector<Restriction>{
                  {Restriction::RunningProcess{"Xcode", 400, L::core::simulator::ownerActionNoTestUsesDevice()}},
                  {Restriction::RunningProcess{"Simulator", 401, L::core::simulator::ownerActionNoTestUsesDevice()}}}));
}

TEST(SimulatorProviderTest, XcodeInApplicationsIsEnoughToListAndCancellingStopsBeforeTheCount) {
    SimulatorRun run;
    // With CoreSimulator gone, the Xcode folder is the only sign that simulators are in use. The
    // tool alone was not enough in the earlier test.
    std::filesystem::remove_all(run.tree.path("home/Library/Developer/CoreSimulator"));
    run.tree.folder("Applications/Xcode.app");
    run.answer(deviceCommand, R"({"devices":{}})");
    const ScanContext context = run.context();
    run.scan(context);
    // An empty but valid list counts as scanned with 0 items, not as a failure.
    EXPECT_EQ(run.coverage[0].status, scanned(0));
    EXPECT_EQ(run.candidates.size(), 2u);  // the two runtimes

    SimulatorRun cancelled;
    // The context is built separately so that its control can be cancelled before the scan starts.
    const ScanContext cancelledContext = cancelled.context();
    cancelledContext.control->cancel();
    testing::thrown<CancellationError>([&] { cancelled.scan(cancelledContext); });
    // Cancellation takes effect after the device list command has run and before any event is
    // sent, so there is no partial devices row.
    EXPECT_TRUE(cancelled.order.empty());
    EXPECT_EQ(cancelled.tools->ranCommands, (Strings{"simctl list devices -j"}));
}

TEST(SimulatorProviderTest, RuntimeDisplayNames) {
    // The prefix up to the last dot is dropped if present. For a known platform the first dash
    // becomes a space and the rest become dots, so watchOS-10-5 gives watchOS 10.5, and xrOS is
    // shown as visionOS. An unknown name such as Custom-Thing-1 has all its dashes turned into
    // dots, and an empty identifier stays empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"com.apple.CoreSimulator.SimRuntime.iOS-17-5", "iOS 17.5"},
        {"com.apple.CoreSimulator.SimRuntime.watchOS-10-5", "watchOS 10.5"},
        {"com.apple.CoreSimulator.SimRuntime.tvOS-17-0", "tvOS 17.0"},
        {"com.apple.CoreSimulator.SimRuntime.xrOS-1-2", "visionOS 1.2"},
        {"iOS-18-0", "iOS 18.0"},
        {"com.apple.CoreSimulator.SimRuntime.Custom-Thing-1", "Custom.Thing.1"},
        {"", ""},
    };
    for (const auto& [identifier, name] : cases) EXPECT_EQ(SimulatorProvider::runtimeDisplayName(identifier), name);
}

}  // namespace
}  // namespace qm
