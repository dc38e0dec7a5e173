#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "support/FakeTool.h"

namespace qm {
namespace {

using Calls = std::vector<std::vector<std::string>>;
using Device = SimctlParsing::Device;
using Runtime = SimctlParsing::Runtime;

const std::string udid = "5A1B2C3D-0000-4000-8000-00000000000A";
const Calls deviceListing{{"simctl", "list", "devices", "-j"}};

// Reads the fake simctl's listings: {"devices": [...]} and {"runtimes": [...]} with the fields named
// as the records name them. A device uses a runtime when its runtime reads "<platform>-<version>".
class FakeSimctlParsing final : public SimctlParsing {
public:
    Devices parseDevices(std::string_view output) const override {
        const auto document = json::Value::parse(output, nullptr, false);
        if (!document.is_object() || !document.contains("devices")) return LocalizedMessage::verbatim("no devices key");
        std::vector<Device> devices;
        for (const auto& d : document["devices"]) {
            devices.push_back({d["udid"], d["name"], d["runtime"], d["state"], d.value("isAvailable", true),
                               d.contains("dataPath") ? std::optional<std::string>(d["dataPath"]) : std::nullopt});
        }
        return devices;
    }
    Runtimes parseRuntimes(std::string_view output) const override {
        const auto document = json::Value::parse(output, nullptr, false);
        if (!document.is_object() || !document.contains("runtimes")) return LocalizedMessage::verbatim("no runtimes key");
        std::vector<Runtime> runtimes;
        for (const auto& r : document["runtimes"]) {
            runtimes.push_back({r["id"],
                                r.contains("runtimeIdentifier") ? std::optional<std::string>(r["runtimeIdentifier"]) : std::nullopt,
                                r["version"], r["platform"], r["state"]});
        }
        return runtimes;
    }
    bool deviceUsesRuntime(const Device& device, const std::string& version, const std::string& platform) const override {
        return device.runtime == platform + "-" + version;
    }
};

json::Value deviceJSON(const std::string& id, const std::string& state, std::optional<std::string> dataPath,
                       const std::string& runtime = "rt", bool available = true, const std::string& name = "iPhone") {
    json::Value device{{"udid", id}, {"name", name}, {"runtime", runtime}, {"state", state}, {"isAvailable", available}};
    if (dataPath) device["dataPath"] = *dataPath;
    return device;
}

std::string listing(const char* key, std::vector<json::Value> entries) {
    return json::Value{{key, entries}}.dump();
}

// A device folder below the fixture home, an engine whose xcrun is a fake script, and the item as
// it was reviewed.
struct SimulatorFixture {
    testing::EngineFixture engine;
    testing::FakeTool xcrun{engine.tree.path("bin/xcrun")};
    std::string devices = engine.folder("Library/Developer/CoreSimulator/Devices/" + udid, 2);
    PlanItem item = deviceItem(udid);

    SimulatorFixture() { xcrun.recordingCalls(); }

    PlanItem deviceItem(const std::string& folderName) const {
        auto reviewed = engine.reviewedItem("Library/Developer/CoreSimulator/Devices/" + folderName,
                                            DeletionMethod{DeletionMethod::SimulatorDelete{udid}}, "simulators");
        reviewed.kind = CandidateKind{CandidateKind::SimulatorDevice{udid}};
        return reviewed;
    }

    ExecutionEngine makeEngine() {
        xcrun.install();
        auto services = engine.services();
        services.xcrun = ToolPath{xcrun.path().string()};
        services.simctl = std::make_shared<FakeSimctlParsing>();
        return ExecutionEngine(std::move(services));
    }
    ItemOutcome deleteDevice(const PlanItem& device) { return makeEngine().deleteSimulatorDevice(device, udid, engine.options()); }
    ItemOutcome deleteDevice() { return deleteDevice(item); }
    ItemOutcome deleteRuntime(const std::string& id) {
        PlanItem runtime{CandidateID{"sim.runtime:" + id}, ProviderID{"simulators"},
                         CandidateKind{CandidateKind::SimulatorRuntime{id}}, LocalizedMessage::verbatim("iOS"), "",
                         DeletionMethod{DeletionMethod::SimulatorRuntimeDelete{id}}};
        runtime.estimatedBytes = ByteCount{9000};
        return makeEngine().deleteSimulatorRuntime(runtime, id, engine.options());
    }
};

TEST(ExecutionEngineSimulator, DeletesAShutDownDeviceAtTheReviewedFolder) {
    SimulatorFixture fixture;
    fixture.xcrun.replying({"simctl", "list"}, listing("devices", {deviceJSON(udid, "Shutdown", fixture.devices + "/data")}));
    EXPECT_EQ(fixture.deleteDevice(), (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
    EXPECT_EQ(fixture.xcrun.calls(), (Calls{deviceListing[0], {"simctl", "delete", udid}}));
}

TEST(ExecutionEngineSimulator, RefusesDeviceItemsBeforeAskingSimctl) {
    SimulatorFixture fixture;
    auto mismatched = fixture.item;
    mismatched.method = DeletionMethod{DeletionMethod::SimulatorDelete{"OTHER"}};
    auto backup = fixture.item;
    backup.location = fixture.engine.home + "/Library/Application Support/MobileSync/CoreSimulator/Devices/" + udid;
    auto elsewhere = fixture.item;
    elsewhere.location = fixture.engine.home + "/Devices/" + udid;
    auto unidentified = fixture.item;
    unidentified.identity.reset();
    auto unreviewed = fixture.item;
    unreviewed.reviewed.reset();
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
        EXPECT_EQ(fixture.xcrun.calls(), Calls{});
    }
}

TEST(ExecutionEngineSimulator, DeviceListingsThatRefuseTheDeletion) {
    const struct {
        const char* name;
        std::string listed;
        int exitCode;
        LocalizedMessage reason;
    } cases[] = {
        {"listing failed", "", 1, L::exec::reasonSimulatorNoDeviceList()},
        {"not a listing", "[]", 0,
         L::exec::reasonSimulatorUnexpectedFormat(LocalizedMessage::verbatim("no devices key"))},
        {"device gone", listing("devices", {deviceJSON("OTHER", "Shutdown", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceGone()},
        {"booted", listing("devices", {deviceJSON(udid, "Booted", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceNotShutDown("Booted")},
        {"other letter case", listing("devices", {deviceJSON(udid, "shutdown", std::nullopt)}), 0,
         L::exec::reasonSimulatorDeviceNotShutDown("shutdown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorFixture fixture;
        fixture.xcrun.replying({"simctl", "list"}, c.listed, c.exitCode, "");
        EXPECT_EQ(fixture.deleteDevice(), ItemOutcome::skipped(c.reason));
        EXPECT_EQ(fixture.xcrun.calls(), deviceListing);
    }
}

// A device that reports no data folder is tied to the reviewed folder only by that folder's name.
TEST(ExecutionEngineSimulator, TheReportedLocationMustBeTheReviewedFolder) {
    const struct {
        const char* name;
        std::string folderName;  // of the reviewed folder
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
        fixture.engine.folder("Library/Developer/CoreSimulator/Devices/OTHER", 1);
        const auto devices = fixture.engine.home + "/Library/Developer/CoreSimulator/Devices";
        fixture.xcrun.replying({"simctl", "list"}, listing("devices", {deviceJSON(udid, "Shutdown", c.dataPath(devices))}));
        const auto outcome = fixture.deleteDevice(fixture.deviceItem(c.folderName));
        if (c.deleted) {
            EXPECT_EQ(outcome, (ItemOutcome{ItemOutcome::Removed{ByteCount{1000}}}));
        } else {
            EXPECT_EQ(outcome, ItemOutcome::skipped(L::exec::reasonSimulatorLocationDiffers()));
            EXPECT_EQ(fixture.xcrun.calls(), deviceListing);
        }
    }
}

TEST(ExecutionEngineSimulator, AReplacedFolderARunningProgramAndAFailedDeletion) {
    SimulatorFixture replaced;
    replaced.xcrun.replying({"simctl", "list"}, listing("devices", {deviceJSON(udid, "Shutdown", std::nullopt)}));
    const auto keep = replaced.engine.tree.path("keep");
    std::filesystem::rename(replaced.devices, keep);
    replaced.engine.folder("Library/Developer/CoreSimulator/Devices/" + udid, 2);
    EXPECT_EQ(replaced.deleteDevice(), ItemOutcome::skipped(L::exec::reasonSimulatorDeviceFolderChanged()));

    SimulatorFixture running;
    running.xcrun.replying({"simctl", "list"}, listing("devices", {deviceJSON(udid, "Shutdown", std::nullopt)}));
    running.engine.processes->processes = {RunningProcess{4242, 1, 501, "launchd_sim", running.devices + "/bin/launchd_sim"}};
    EXPECT_EQ(running.deleteDevice(), ItemOutcome::skipped(L::exec::reasonRunningFromInside("launchd_sim", std::int32_t{4242})));

    SimulatorFixture failing;
    failing.xcrun.replying({"simctl", "list"}, listing("devices", {deviceJSON(udid, "Shutdown", std::nullopt)}))
        .replying({"simctl", "delete"}, "", 1, "Unable to delete: busy\n");
    EXPECT_EQ(failing.deleteDevice(), ItemOutcome::failed(LocalizedMessage::verbatim("Unable to delete: busy")));
}

TEST(ExecutionEngineSimulator, DeletesAReadyRuntimeThatOnlyUnavailableShutDownDevicesUse) {
    SimulatorFixture fixture;
    fixture.xcrun
        .replying({"simctl", "runtime"},
                   listing("runtimes", {{{"id", "R1"}, {"runtimeIdentifier", "rt"}, {"version", "17.2"}, {"platform", "iOS"},
                                         {"state", "Ready"}}}))
        .replying({"simctl", "list"}, listing("devices", {deviceJSON("A", "Shutdown", std::nullopt, "rt", false),
                                                          deviceJSON("B", "Booted", std::nullopt, "other")}));
    EXPECT_EQ(fixture.deleteRuntime("R1"), (ItemOutcome{ItemOutcome::Removed{ByteCount{9000}}}));
    EXPECT_EQ(fixture.xcrun.calls(), (Calls{{"simctl", "runtime", "list", "-j"}, deviceListing[0],
                                            {"simctl", "runtime", "delete", "R1"}}));
}

TEST(ExecutionEngineSimulator, RuntimesThatAreNotReadyOrInUseAreKept) {
    const auto runtime = [](const char* state, bool withIdentifier) {
        json::Value entry{{"id", "R1"}, {"version", "17.2"}, {"platform", "iOS"}, {"state", state}};
        if (withIdentifier) entry["runtimeIdentifier"] = "rt";
        return listing("runtimes", {entry});
    };
    std::vector<json::Value> five;
    for (const char* name : {"One", "Unnamed device", "Three", "Four", "Five"}) {
        five.push_back(deviceJSON(name, "Shutdown", std::nullopt, "rt", true, name));
    }
    const auto unnamedNames = LocalizedMessage::joined(
        {LocalizedMessage::verbatim("One"), L::core::simulator::deviceUnnamed(), LocalizedMessage::verbatim("Three")}, ", ");
    const struct {
        const char* name;
        std::string runtimes;
        std::string devices;
        LocalizedMessage reason;
    } cases[] = {
        {"updating", runtime("Updating", true), listing("devices", {}), L::exec::reasonSimulatorRuntimeNotReady("Updating")},
        {"gone", listing("runtimes", {}), listing("devices", {}), L::exec::reasonSimulatorRuntimeGone()},
        {"unreadable runtimes", "[]", listing("devices", {}), L::exec::reasonSimulatorRuntimesUnexpectedFormat()},
        {"unreadable devices", runtime("Ready", true), "[]", L::exec::reasonSimulatorDevicesUnexpectedFormat()},
        {"five devices", runtime("Ready", true), listing("devices", five),
         L::exec::reasonSimulatorRuntimeInUse(5, unnamedNames)},
        {"matched by version and platform", runtime("Ready", false),
         listing("devices", {deviceJSON("A", "Booted", std::nullopt, "iOS-17.2", false, "Old")}),
         L::exec::reasonSimulatorRuntimeInUse(1, LocalizedMessage::verbatim("Old"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorFixture fixture;
        fixture.xcrun.replying({"simctl", "runtime"}, c.runtimes).replying({"simctl", "list"}, c.devices);
        EXPECT_EQ(fixture.deleteRuntime("R1"), ItemOutcome::skipped(c.reason));
        for (const auto& call : fixture.xcrun.calls()) EXPECT_NE(call, (std::vector<std::string>{"simctl", "runtime", "delete", "R1"}));
    }
    EXPECT_EQ(L::exec::reasonSimulatorRuntimeInUse(5, unnamedNames).english,
              "5 devices now use this runtime (One, Unnamed device, Three).");
}

}  // namespace
}  // namespace qm
