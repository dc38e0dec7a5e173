/*
 * Drives the engine's simulator deletions against a scripted xcrun inside a fixture home, so a
 * test decides what simctl reports and then checks the outcome, and often the exact commands that
 * were run. The JSON builders make the listings, SimulatorFixture supplies a reviewed device
 * folder or a runtime item, and RecordedSimulators feeds recorded listings instead. Replies must
 * be scripted before a delete helper of SimulatorFixture is called, since that call installs the
 * script and builds the engine. A refusal shows as a skipped outcome without a delete command,
 * while a delete command that fails gives a failed outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "support/FakeTool.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/tooloutput/SimctlRecordings.h"

namespace qm {
namespace {

using Calls = std::vector<std::vector<std::string>>;
// Folder name, listed device and delete command must all carry this one id. Tests that need a
// mismatch use another string, such as "OTHER", in just one of those places.
const std::string udid = "5A1B2C3D-0000-4000-8000-00000000000A";
// A complete call log with one entry. Compared as a whole it proves that nothing ran after the
// listing; element 0 serves as a building block in longer logs.
const Calls deviceListing{{"simctl", "list", "devices", "-j"}};

// One device of "simctl list devices -j"; devicesJSON groups it under its "runtime".
json::Value deviceJSON(const std::string& id, const std::string& state, std::optional<std::string> dataPath,
                       const std::string& runtime = "rt", bool available = true, const std::string& name = "iPhone") {
    json::Value device{
        {"udid", id}, {"name", name}, {"runtime", runtime}, {"state", state}, {"isAvailable", available}};
    // The key is left out rather than set to null, which is how a device that reports no data
    // folder is represented.
    if (dataPath) device["dataPath"] = *dataPath;
    return device;
}

// Devices A in "rt" and B in "other" become {"devices": {"rt": [A], "other": [B]}}. The groups
// start as an explicit object, so an empty list still gives {"devices": {}}, a readable listing
// without devices.
std::string devicesJSON(const std::vector<json::Value>& devices) {
    json::Value groups = json::Value::object();
    for (const auto& device : devices) groups[device["runtime"].get<std::string>()].push_back(device);
    return json::Value{{"devices", groups}}.dump();
}

// One runtime of "simctl runtime list -j", keyed by its id.
json::Value runtimeJSON(const std::string& id, const std::string& state, std::optional<std::string> identifier,
                        const std::string& version = "17.2") {
    json::Value runtime{{"id", id},
                        {"version", version},
                        {"platformIdentifier", "com.apple.platform.iphonesimulator"},
                        {"state", state}};
    // Without this key the engine has to find the runtime's devices by version and platform; the
    // default version 17.2 then corresponds to a device runtime ending in "iOS-17-2".
    if (identifier) runtime["runtimeIdentifier"] = *identifier;
    return runtime;
}

// An empty list gives "{}", a valid listing in which the runtime is gone, as opposed to the "[]"
// that tests use for an unreadable one. Two runtimes with the same id would collapse into the
// last.
std::string runtimesJSON(const std::vector<json::Value>& runtimes) {
    json::Value listed = json::Value::object();
    for (const auto& runtime : runtimes) listed[runtime["id"].get<std::string>()] = runtime;
    return listed.dump();
}

// A device folder below the fixture home, an engine whose xcrun is a fake script, and the item as
// it was reviewed.
struct SimulatorFixture {
    // Declaration order matters here: the initializers of the members below use the engine, and
    // the item is built after the device folder exists.
    testing::EngineFixture engine;
    testing::FakeTool xcrun{engine.tree.path("bin/xcrun")};
    std::string devices = engine.folder("Library/Developer/CoreSimulator/Devices/" + udid, 2);
    PlanItem item = deviceItem(udid);

    SimulatorFixture() { xcrun.recordingCalls(); }

    // Only the folder varies; method and kind keep naming udid. deviceItem("OTHER") therefore asks
    // for the deletion of one device while pointing at the folder of another.
    PlanItem deviceItem(const std::string& folderName) const {
        auto reviewed = engine.reviewedItem("Library/Developer/CoreSimulator/Devices/" + folderName,
                                            DeletionMethod{DeletionMethod::SimulatorDelete{udid}}, "simulators");
        reviewed.kind = CandidateKind{CandidateKind::SimulatorDevice{udid}};
        return reviewed;
    }

    // Installs the fake tool on each call, after the test has scripted its replies, and puts its
    // path into the services so that the engine runs the script in place of the real xcrun.
    ExecutionEngine makeEngine() {
        xcrun.install();
        auto services = engine.services();
        services.xcrun = ToolPath{xcrun.path().string()};
        return ExecutionEngine(std::move(services));
    }
    // The id handed to the engine is udid whatever the item says, which lets a test create a
    // disagreement by changing the item alone.
    ItemOutcome deleteDevice(const PlanItem& device) {
        return makeEngine().deleteSimulatorDevice(device, udid, engine.options());
    }
    ItemOutcome deleteDevice() { return deleteDevice(item); }
    // Builds the item by hand because a runtime has no reviewed folder in these tests; the id
    // appears alike in the candidate, the kind, the method and the call.
    ItemOutcome deleteRuntime(const std::string& id) {
        PlanItem runtime{CandidateID{"sim.runtime:" + id},
                         ProviderID{"simulators"},
                         CandidateKind{CandidateKind::SimulatorRuntime{id}},
                         LocalizedMessage::verbatim("iOS"),
                         "",
                         DeletionMethod{DeletionMethod::SimulatorRuntimeDelete{id}}};
        // With no folder to measure, this estimate is the size the engine reports: the successful
        // runtime test expects Removed with exactly 9000 bytes.
        runtime.estimatedBytes = ByteCount{9000};
        return makeEngine().deleteSimulatorRuntime(runtime, id, engine.options());
    }
};

TEST(ExecutionEngineSimulator, DeletesAShutDownDeviceAtTheReviewedFolder) {
    SimulatorFixture fixture;
    // The data folder is a direct child of the reviewed folder, so the locations agree. No reply
    // is scripted for the delete command, and the test relies on the fake tool succeeding without
    // one.
    fixture.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", fixture.devices + "/data")}));
    EXPECT_EQ(fixture.deleteDevice(), (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
    EXPECT_EQ(fixture.xcrun.calls(), (Calls{deviceListing[0], {"simctl", "delete", udid}}));
}

// Each variant spoils one aspect of an otherwise acceptable item. The empty call log shows that
// these checks need only the item and come before any question to simctl.
TEST(ExecutionEngineSimulator, RefusesDeviceItemsBeforeAskingSimctl) {
    SimulatorFixture fixture;
    auto mismatched = fixture.item;
    // The item now names "OTHER" while the helper still passes udid, so the two ids disagree.
    mismatched.method = DeletionMethod{DeletionMethod::SimulatorDelete{"OTHER"}};
    auto backup = fixture.item;
    // This path also ends in CoreSimulator/Devices/ and the udid, but below a MobileSync folder.
    // It would pass a check that looked at the ending alone.
    backup.location = fixture.engine.home + "/Library/Application Support/MobileSync/CoreSimulator/Devices/" + udid;
    auto elsewhere = fixture.item;
    elsewhere.location = fixture.engine.home + "/Devices/" + udid;
    auto unidentified = fixture.item;
    // Identity and reviewed contents are both required, and dropping either one leads to the same
    // reason.
    unidentified.identity.reset();
    auto unreviewed = fixture.item;
    unreviewed.reviewed.reset();
    // The cases hold references, so the item variants above must outlive this array.
    const struct {
        const PlanItem& item;
        LocalizedMessage reason;
    } cases[] = {
        {mismatched, L::exec::reasonSimulatorMethodMismatchDevice()},
        {backup, L::exec::reasonSimulatorNotDevicePath()},
        {elsewhere, L::exec::reasonSimulatorNotDevicePath()},
        {unidentified, L::exec::reasonSimulatorReviewedContentsMissing()},
        {unreviewed, L::exec::reasonSimulatorReviewedContentsMissing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.english);
        EXPECT_EQ(fixture.deleteDevice(c.item), ItemOutcome::skipped(c.reason));
        // The fixture is shared by the whole loop, so a command started by an earlier case would
        // still show up here.
        EXPECT_EQ(fixture.xcrun.calls(), Calls{});
    }
}

TEST(ExecutionEngineSimulator, DeviceListingsThatRefuseTheDeletion) {
    // A nonzero exit refuses before the text matters, and "[]" is valid JSON yet not the expected
    // shape. The state is compared exactly: "shutdown" is refused although "Shutdown" is accepted,
    // and the reason quotes the state as it was reported.
    const struct {
        const char* name;
        std::string listed;
        int exitCode;
        LocalizedMessage reason;
    } cases[] = {
        {"listing failed", "", 1, L::exec::reasonSimulatorNoDeviceList()},
        {"not a listing", "[]", 0, L::exec::reasonSimulatorUnexpectedFormat(L::core::simulator::parserNotJSON())},
        {"device gone", devicesJSON({deviceJSON("OTHER", "Shutdown", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceGone()},
        {"booted", devicesJSON({deviceJSON(udid, "Booted", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceNotShutDown("Booted")},
        {"other letter case", devicesJSON({deviceJSON(udid, "shutdown", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceNotShutDown("shutdown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the call log down to this case's single listing.
        SimulatorFixture fixture;
        fixture.xcrun.replying({"simctl", "list"}, c.listed, c.exitCode, "");
        EXPECT_EQ(fixture.deleteDevice(), ItemOutcome::skipped(c.reason));
        EXPECT_EQ(fixture.xcrun.calls(), deviceListing);
    }
}

// A device that reports no data folder is tied to the reviewed folder only by that folder's name.
TEST(ExecutionEngineSimulator, TheReportedLocationMustBeTheReviewedFolder) {
    // A reported data folder must lie directly inside the reviewed folder. For a reviewed folder
    // D, "D/data" is accepted, whereas "D/data/x" has "D/data" as its parent and is refused.
    const struct {
        const char* name;
        std::string folderName;  // of the reviewed folder
        // A function rather than a string, because the fixture home that the path starts with is
        // not known until the loop has built the fixture.
        std::function<std::optional<std::string>(const std::string& devices)> dataPath;
        bool deleted;
    } cases[] = {
        {"data folder inside it", udid, [](const std::string& d) { return d + "/" + udid + "/data"; }, true},
        {"data folder elsewhere", udid, [](const std::string& d) { return d + "/OTHER/data"; }, false},
        {"data folder two levels down", udid, [](const std::string& d) { return d + "/" + udid + "/data/x"; }, false},
        {"no data folder, folder named by the udid", udid, [](const std::string&) { return std::nullopt; }, true},
        {"no data folder, another device's folder", "OTHER", [](const std::string&) { return std::nullopt; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorFixture fixture;
        // The second device folder has to exist so that the case reviewing "OTHER" has something
        // to review.
        fixture.engine.folder("Library/Developer/CoreSimulator/Devices/OTHER", 1);
        const auto devices = fixture.engine.home + "/Library/Developer/CoreSimulator/Devices";
        fixture.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", c.dataPath(devices))}));
        const auto outcome = fixture.deleteDevice(fixture.deviceItem(c.folderName));
        if (c.deleted) {
            EXPECT_EQ(outcome, (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
        } else {
            EXPECT_EQ(outcome, ItemOutcome::skipped(L::exec::reasonSimulatorLocationDiffers()));
            // The mismatch can only be found after simctl has answered, so the listing is expected
            // in the log but no delete command.
            EXPECT_EQ(fixture.xcrun.calls(), deviceListing);
        }
    }
}

TEST(ExecutionEngineSimulator, AReplacedFolderARunningProgramAndAFailedDeletion) {
    SimulatorFixture replaced;
    replaced.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", std::nullopt)}));
    const auto keep = replaced.engine.tree.path("keep");
    // Moving the old folder aside instead of removing it keeps its inode in use, so the new folder
    // at the same path is certain to be a different one. Path and name alone would not reveal the
    // exchange.
    std::filesystem::rename(replaced.devices, keep);
    replaced.engine.folder("Library/Developer/CoreSimulator/Devices/" + udid, 2);
    EXPECT_EQ(replaced.deleteDevice(), ItemOutcome::skipped(L::exec::reasonSimulatorDeviceFolderChanged()));

    SimulatorFixture running;
    running.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", std::nullopt)}));
    // The program's path lies below the device folder, which is enough to refuse although simctl
    // reports the device as shut down. The reason carries the program's name and pid.
    running.engine.processes->processes = {
        RunningProcess{4242, 1, 501, "launchd_sim", running.devices + "/bin/launchd_sim"}};
    EXPECT_EQ(running.deleteDevice(),
              ItemOutcome::skipped(L::exec::reasonRunningFromInside("launchd_sim", std::int32_t{4242})));

    SimulatorFixture failing;
    // Replies are chosen by the leading arguments, so {"simctl", "delete"} answers the full
    // command that also carries the udid.
    failing.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", std::nullopt)}))
        .replying({"simctl", "delete"}, "", 1, "Unable to delete: busy\n");
    // The tool's own error text becomes the reason, with the trailing newline removed. The outcome
    // is failed rather than skipped because the deletion was actually attempted.
    EXPECT_EQ(failing.deleteDevice(), ItemOutcome::failed(LocalizedMessage::verbatim("Unable to delete: busy")));

    // A tool that fails without a word still leaves a reason.
    SimulatorFixture silent;
    // The error text " \n" is empty once trimmed, so the reason is built from the tool's name and
    // its exit code 3.
    silent.xcrun.replying({"simctl", "list"}, devicesJSON({deviceJSON(udid, "Shutdown", std::nullopt)}))
        .replying({"simctl", "delete"}, "", 3, " \n");
    EXPECT_EQ(silent.deleteDevice(), ItemOutcome::failed(L::exec::reasonToolFailedSilently("simctl", std::int64_t{3})));
}

TEST(ExecutionEngineSimulator, DeletesAReadyRuntimeThatOnlyUnavailableShutDownDevicesUse) {
    SimulatorFixture fixture;
    // Neither device holds the runtime: A uses "rt" but is both unavailable and shut down, and B
    // is booted but belongs to "other". The {"simctl", "runtime"} reply covers the list command
    // and the later delete command alike.
    fixture.xcrun.replying({"simctl", "runtime"}, runtimesJSON({runtimeJSON("R1", "Ready", "rt")}))
        .replying({"simctl", "list"}, devicesJSON({deviceJSON("A", "Shutdown", std::nullopt, "rt", false),
                                                   deviceJSON("B", "Booted", std::nullopt, "other")}));
    EXPECT_EQ(fixture.deleteRuntime("R1"), (ItemOutcome{ItemOutcome::Removed{ByteCount{9000}}}));
    // The order is part of the check: the runtime is looked up first, then its devices, and the
    // deletion comes last.
    EXPECT_EQ(fixture.xcrun.calls(),
              (Calls{{"simctl", "runtime", "list", "-j"}, deviceListing[0], {"simctl", "runtime", "delete", "R1"}}));
}

TEST(ExecutionEngineSimulator, RuntimesThatAreNotReadyOrInUseAreKept) {
    const auto runtime = [](const char* state, bool withIdentifier) {
        const auto identifier = withIdentifier ? std::optional<std::string>("rt") : std::nullopt;
        return runtimesJSON({runtimeJSON("R1", state, identifier)});
    };
    // These devices are shut down but available, and that alone keeps the runtime. Being shut down
    // frees it only when the device is unavailable too.
    std::vector<json::Value> five;
    for (const char* name : {"One", "Unnamed device", "Three", "Four", "Five"}) {
        five.push_back(deviceJSON(name, "Shutdown", std::nullopt, "rt", true, name));
    }
    // The reason names the first three devices, so "Four" and "Five" appear only in the count of
    // 5. The second device's name equals the English text of the unnamed-device message, and that
    // message is expected in its place.
    const auto unnamedNames = LocalizedMessage::joined(
        {LocalizedMessage::verbatim("One"), L::core::simulator::deviceUnnamed(), LocalizedMessage::verbatim("Three")},
        ", ");
    // The last case leaves out the runtime identifier, so version 17.2 and the simulator platform
    // must lead to "iOS-17-2". Its device is unavailable but booted, and so still counts as a
    // user.
    const struct {
        const char* name;
        std::string runtimes;
        std::string devices;
        LocalizedMessage reason;
    } cases[] = {
        {"updating", runtime("Updating", true), devicesJSON({}), L::exec::reasonSimulatorRuntimeNotReady("Updating")},
        {"gone", runtimesJSON({}), devicesJSON({}), L::exec::reasonSimulatorRuntimeGone()},
        {"unreadable runtimes", "[]", devicesJSON({}), L::exec::reasonSimulatorRuntimesUnexpectedFormat()},
        {"unreadable devices", runtime("Ready", true), "[]", L::exec::reasonSimulatorDevicesUnexpectedFormat()},
        {"five devices", runtime("Ready", true), devicesJSON(five),
         L::exec::reasonSimulatorRuntimeInUse(5, unnamedNames)},
        {"matched by version and platform", runtime("Ready", false),
         devicesJSON(
             {deviceJSON("A", "Booted", std::nullopt, "com.apple.CoreSimulator.SimRuntime.iOS-17-2", false, "Old")}),
         L::exec::reasonSimulatorRuntimeInUse(1, LocalizedMessage::verbatim("Old"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorFixture fixture;
        fixture.xcrun.replying({"simctl", "runtime"}, c.runtimes).replying({"simctl", "list"}, c.devices);
        EXPECT_EQ(fixture.deleteRuntime("R1"), ItemOutcome::skipped(c.reason));
        // Only the delete command is ruled out here; which listings were requested before each
        // refusal is left open.
        for (const auto& call : fixture.xcrun.calls())
            EXPECT_NE(call, (std::vector<std::string>{"simctl", "runtime", "delete", "R1"}));
    }
    EXPECT_EQ(L::exec::reasonSimulatorRuntimeInUse(5, unnamedNames).english,
              "5 devices now use this runtime (One, Unnamed device, Three).");
}

// The engine fed the recorded listings by a fake xcrun.
struct RecordedSimulators {
    // Must stay ahead of the fake tool, whose path is taken from this fixture's tree.
    testing::EngineFixture engine;
    testing::FakeTool xcrun{engine.tree.path("bin/xcrun")};

    explicit RecordedSimulators(const std::string& runtimes = testing::SimctlRecordings::runtimes) {
        // The recorded text has the word HOME where a home folder belongs. Putting in the
        // fixture's home lets recorded paths match folders that the tests create.
        const auto devices = std::regex_replace(testing::SimctlRecordings::devices, std::regex("HOME"), engine.home);
        // Listings are the only scripted replies. The device test still expects its delete command
        // to succeed, so it depends on the fake tool's behaviour for commands without a reply.
        xcrun.recordingCalls().replying({"simctl", "list"}, devices).replying({"simctl", "runtime", "list"}, runtimes);
        xcrun.install();
    }
    ExecutionEngine makeEngine() {
        auto services = engine.services();
        services.xcrun = ToolPath{xcrun.path().string()};
        return ExecutionEngine(std::move(services));
    }
};

TEST(ExecutionEngineSimulator, LetsTheEngineDeleteAShutDownDevice) {
    RecordedSimulators simulators;
    // The folder has to be created before reviewedItem is called, since the item records the
    // folder as it is at that moment.
    simulators.engine.folder("Library/Developer/CoreSimulator/Devices/AAAA-1111", 2);
    auto item =
        simulators.engine.reviewedItem("Library/Developer/CoreSimulator/Devices/AAAA-1111",
                                       DeletionMethod{DeletionMethod::SimulatorDelete{"AAAA-1111"}}, "simulators");
    item.kind = CandidateKind{CandidateKind::SimulatorDevice{"AAAA-1111"}};
    EXPECT_EQ(simulators.makeEngine().deleteSimulatorDevice(item, "AAAA-1111", simulators.engine.options()),
              (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
    EXPECT_EQ(simulators.xcrun.calls(),
              (Calls{{"simctl", "list", "devices", "-j"}, {"simctl", "delete", "AAAA-1111"}}));
}

TEST(ExecutionEngineSimulator, KeepsARuntimeThatAnUnavailableDeviceStillRuns) {
    // The 16.4 runtime has no identifier, so its users are found by version and platform; the only
    // one is unavailable but not shut down.
    const auto ready = std::regex_replace(testing::SimctlRecordings::runtimes, std::regex("Deleting"), "Ready");
    RecordedSimulators simulators(ready);
    const std::string id = "A0000000-0000-0000-0000-000000000002";
    PlanItem runtime{CandidateID{"sim.runtime:" + id},
                     ProviderID{"simulators"},
                     CandidateKind{CandidateKind::SimulatorRuntime{id}},
                     LocalizedMessage::verbatim("iOS 16.4"),
                     "",
                     DeletionMethod{DeletionMethod::SimulatorRuntimeDelete{id}}};
    EXPECT_EQ(simulators.makeEngine().deleteSimulatorRuntime(runtime, id, simulators.engine.options()),
              ItemOutcome::skipped(L::exec::reasonSimulatorRuntimeInUse(1, L::core::simulator::deviceUnnamed())));
    // Both listings were read and the log ends there, so the refusal came from the devices and no
    // deletion was started.
    EXPECT_EQ(simulators.xcrun.calls(),
              (Calls{{"simctl", "runtime", "list", "-j"}, {"simctl", "list", "devices", "-j"}}));
}

}  // namespace
}  // namespace qm
