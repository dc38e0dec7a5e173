/*
 * Checks how simctl's JSON listings become device and runtime records, and how a device is matched
 * to a runtime. Small helpers hand a JSON text to the parser and unpack one side of the variant it
 * returns, the list or the Failure; getting the other side fails the test and prints the JSON. The
 * parsing tests then compare records, or the English text of a failure and its key. The matching
 * tests skip the JSON and pass hand-made devices or runtime identifiers straight to the matching
 * functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tooloutput/SimctlParser.h"
#include "tests/core/tooloutput/SimctlRecordings.h"

namespace qm {
namespace {

using SimctlParser::Failure;
using SimctlParser::RuntimeEntry;

// The span is a view that copies nothing, so `text` must outlive every use of it. The helpers
// below parse within the call, while their argument is still alive.
std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A value-returning function cannot use the ASSERT macros, so a wrong result is recorded with
// EXPECT and an empty list goes back. An empty list therefore means "parsed to nothing" only when
// this check passed.
std::vector<SimulatorDevice> devices(const std::string& json) {
    auto parsed = SimctlParser::parseDevices(bytes(json));
    EXPECT_TRUE(std::holds_alternative<std::vector<SimulatorDevice>>(parsed)) << json;
    if (auto* list = std::get_if<std::vector<SimulatorDevice>>(&parsed)) return *list;
    return {};
}

// The reverse of `devices`: a successful parse is the error here, and yields a default message
// that the caller's comparisons then run against.
LocalizedMessage deviceFailure(const std::string& json) {
    auto parsed = SimctlParser::parseDevices(bytes(json));
    EXPECT_TRUE(std::holds_alternative<Failure>(parsed)) << json;
    if (auto* failure = std::get_if<Failure>(&parsed)) return failure->message();
    return {};
}

std::vector<RuntimeEntry> runtimes(const std::string& json) {
    auto parsed = SimctlParser::parseRuntimes(bytes(json));
    EXPECT_TRUE(std::holds_alternative<std::vector<RuntimeEntry>>(parsed)) << json;
    if (auto* list = std::get_if<std::vector<RuntimeEntry>>(&parsed)) return *list;
    return {};
}

LocalizedMessage runtimeFailure(const std::string& json) {
    auto parsed = SimctlParser::parseRuntimes(bytes(json));
    EXPECT_TRUE(std::holds_alternative<Failure>(parsed)) << json;
    if (auto* failure = std::get_if<Failure>(&parsed)) return failure->message();
    return {};
}

// Serves both as the group key in the JSON and as the runtime identifier expected in each device.
// The version is spelled with dashes at its end, 17-5, which the matching by version has to
// bridge.
const std::string ios175 = "com.apple.CoreSimulator.SimRuntime.iOS-17-5";

TEST(SimctlParserTest, ReadsEveryDeviceFieldAndIgnoresOthers) {
    // The three devices differ in what they leave out: B2 has no name and gets the fallback
    // "Unnamed device", while C3 has an empty name, which is kept as it is. The unknown device
    // fields and the extra top-level key must not disturb the parse.
    const auto list = devices(R"({"devices":{")" + ios175 + R"(":[
        {"udid":"A1","name":"iPhone 15","state":"Shutdown","isAvailable":true,
         "dataPath":"/h/Devices/A1/data","deviceTypeIdentifier":"x","logPath":"/l"},
        {"udid":"B2","state":"Booted","isAvailable":false,"availabilityError":"runtime profile not found"},
        {"udid":"C3","name":"","state":"Shutdown","isAvailable":true}]},
        "extra":[1,2]})");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0],
              (SimulatorDevice{"A1", "iPhone 15", ios175, "Shutdown", true, std::nullopt, "/h/Devices/A1/data"}));
    EXPECT_EQ(list[1], (SimulatorDevice{"B2", "Unnamed device", ios175, "Booted", false, "runtime profile not found",
                                        std::nullopt}));
    EXPECT_EQ(list[2].name, "");
}

TEST(SimctlParserTest, EmptyDeviceGroupsParseToNothing) {
    EXPECT_TRUE(devices(R"({"devices":{}})").empty());
    EXPECT_TRUE(devices(R"({"devices":{"r":[]}})").empty());
}

TEST(SimctlParserTest, MalformedDeviceListsGiveTheFirstProblem) {
    struct Case {
        std::string json;
        std::string english;
        std::string key;
    };
    // The rows go from the outside in: the text, the device list, the group, then the fields of a
    // device. A field of the wrong type counts as missing, such as the number 7 as udid or the
    // string "true" as isAvailable. The row with an empty udid also lacks a state, yet the
    // identifier is reported, so that check has to come first.
    const std::vector<Case> cases{
        {"", "not JSON", "core.simulator.parser.notJSON"},
        {"[]", "not JSON", "core.simulator.parser.notJSON"},
        {"{\"devices\":", "not JSON", "core.simulator.parser.notJSON"},
        {"\"devices\"", "not JSON", "core.simulator.parser.notJSON"},
        {"{\"devices\":{\"r\":[]}} trailing", "not JSON", "core.simulator.parser.notJSON"},
        {"{\"devices\":\"\xff\"}", "not JSON", "core.simulator.parser.notJSON"},
        {"{}", "no device list", "core.simulator.parser.noDeviceList"},
        {R"({"devices":[]})", "no device list", "core.simulator.parser.noDeviceList"},
        {R"({"devices":{"r":{}}})", "unexpected device group", "core.simulator.parser.unexpectedDeviceGroup"},
        {R"({"devices":{"r":["text"]}})", "unexpected device group", "core.simulator.parser.unexpectedDeviceGroup"},
        {R"({"devices":{"r":[{"udid":"","isAvailable":true}]}})", "a device without an identifier",
         "core.simulator.parser.deviceWithoutIdentifier"},
        {R"({"devices":{"r":[{"udid":7,"state":"Shutdown","isAvailable":true}]}})", "a device without an identifier",
         "core.simulator.parser.deviceWithoutIdentifier"},
        {R"({"devices":{"r":[{"udid":"U","state":"","isAvailable":true}]}})", "device U has no state",
         "core.simulator.parser.deviceNoState"},
        {R"({"devices":{"r":[{"udid":"U","state":"Shutdown","isAvailable":"true"}]}})", "device U has no availability",
         "core.simulator.parser.deviceNoAvailability"},
        // The first bad device ends the parse even after good ones.
        {R"({"devices":{"r":[{"udid":"A","state":"Shutdown","isAvailable":true},{"udid":"B","isAvailable":true}]}})",
         "device B has no state", "core.simulator.parser.deviceNoState"},
    };
    for (const auto& testCase : cases) {
        // The key is compared as well as the English text, since a change to either one alone
        // would otherwise go unnoticed.
        const LocalizedMessage message = deviceFailure(testCase.json);
        EXPECT_EQ(message.english, testCase.english) << testCase.json;
        EXPECT_EQ(message.key, testCase.key) << testCase.json;
    }
}

TEST(SimctlParserTest, DeeplyNestedOrHugeInputIsRefusedWithoutHarm) {
    // Balanced brackets, so depth is the only thing unusual about the text. Its root is an array,
    // which gives "not JSON" just as the short "[]" does.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(deviceFailure(deep).english, "not JSON");
    // Here the root is a proper object and the depth sits where a device should be. The expected
    // text shows that the parser gets through the nesting and then rejects the group because its
    // element is an array.
    const std::string deepObject = R"({"devices":{"r":[)" + std::string(50000, '[') + std::string(50000, ']') + "]}}";
    EXPECT_EQ(deviceFailure(deepObject).english, "unexpected device group");
}

TEST(SimctlParserTest, ReadsRuntimesSortedByIdentifier) {
    // The keys stand in the order Z, A, M, N and must come back as A, M, N, Z. Sizes that are a
    // string or negative become nullopt, 12.75 is cut to 12, and 8000000000 needs more than 32
    // bits. The platform keeps just the part after the last dot.
    const auto list = runtimes(R"({
        "Z-ID":{"version":"18.0","state":"Ready","build":"22A","platformIdentifier":"com.apple.platform.iphonesimulator",
                "runtimeIdentifier":"com.apple.CoreSimulator.SimRuntime.iOS-18-0","sizeBytes":8000000000},
        "A-ID":{"version":"10.5","state":"Deleting","sizeBytes":"12"},
        "M-ID":{"version":"1.0","state":"Ready","sizeBytes":-5},
        "N-ID":{"version":"1.0","state":"Ready","sizeBytes":12.75}})");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (RuntimeEntry{"A-ID", std::nullopt, "10.5", "", "", "Deleting", std::nullopt}));
    EXPECT_EQ(list[1].sizeBytes, std::nullopt);
    EXPECT_EQ(list[2].sizeBytes, 12u);
    EXPECT_EQ(list[3], (RuntimeEntry{"Z-ID", "com.apple.CoreSimulator.SimRuntime.iOS-18-0", "18.0", "22A",
                                     "iphonesimulator", "Ready", 8000000000u}));
}

TEST(SimctlParserTest, MalformedRuntimeListsGiveVerbatimTexts) {
    // The entry `{}` lacks both version and state and is reported for its version, so that check
    // runs first. An empty version counts as missing, and so does a state that is a number.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "not JSON"},
        {"[]", "not JSON"},
        {R"({"R":[]})", "unexpected runtime entry"},
        {R"({"R":{}})", "runtime R has no version"},
        {R"({"R":{"version":"","state":"Ready"}})", "runtime R has no version"},
        {R"({"R":{"version":"17.5"}})", "runtime R has no state"},
        {R"({"R":{"version":"17.5","state":5}})", "runtime R has no state"},
    };
    for (const auto& [json, english] : cases) {
        const LocalizedMessage message = runtimeFailure(json);
        EXPECT_EQ(message.english, english) << json;
        // Unlike the device failures, these carry plain text without a localization key.
        EXPECT_TRUE(message.key.empty()) << json;
    }
}

TEST(SimctlParserTest, DeviceUsesRuntimeByIdentifierOrByVersion) {
    const SimulatorDevice device{"U", "n", ios175, "Shutdown", true, std::nullopt, std::nullopt};
    SimulatorDevice unavailable = device;
    unavailable.isAvailable = false;
    struct Case {
        // A reference, so `device` and `unavailable` must stay in scope as long as the table does.
        const SimulatorDevice& device;
        std::string identifier;
        std::string version;
        std::string platform;
        bool uses;
    };
    // A given identifier decides alone: iOS-18-0 is refused although version 17.5 would fit.
    // Without one, the version is compared by its first two parts, so 17.5.1 fits iOS-17-5. Parts
    // must match whole: 7.5 is refused even though "17-5" ends in "7-5". A known other platform
    // rules the device out, an unknown one does not, and an unavailable device never matches in
    // these rows.
    const std::vector<Case> cases{
        {device, ios175, "", "", true},
        {device, "com.apple.CoreSimulator.SimRuntime.iOS-18-0", "17.5", "iphonesimulator", false},
        {device, "", "17.5.1", "iphonesimulator", true},
        {device, "", "17.5", "iphonesimulator", true},
        {unavailable, "", "17.5.1", "iphonesimulator", false},
        {unavailable, ios175, "", "", false},
        {device, "", "", "iphonesimulator", false},
        {device, "", "...", "iphonesimulator", false},
        {device, "", "17.5", "watchsimulator", false},
        {device, "", "17.5", "unknownsimulator", true},
        {device, "", "7.5", "", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(
            SimctlParser::deviceUsesRuntime(testCase.device, testCase.identifier, testCase.version, testCase.platform),
            testCase.uses)
            << testCase.identifier << " " << testCase.version << " " << testCase.platform;
    }
}

TEST(SimctlParserTest, ReadsRecordedListings) {
    const std::string home = "HOME/Library/Developer/CoreSimulator/Devices/";
    // The recording lists iOS-17-5 first, but the groups come back ordered by runtime identifier,
    // so the iOS-16-4 device leads. Within a group the recorded order stays: AAAA-1111 before
    // BBBB-2222.
    EXPECT_EQ(devices(testing::SimctlRecordings::devices),
              (std::vector<SimulatorDevice>{
                  {"CCCC-3333", "Unnamed device", "com.apple.CoreSimulator.SimRuntime.iOS-16-4", "Shutting Down", false,
                   "runtime profile not found using \"System\" match policy", home + "CCCC-3333/data"},
                  {"AAAA-1111", "iPhone 15", ios175, "Shutdown", true, std::nullopt, home + "AAAA-1111/data"},
                  {"BBBB-2222", "iPad Air", ios175, "Booted", true, std::nullopt, home + "BBBB-2222/data"},
              }));
    const auto listed = runtimes(testing::SimctlRecordings::runtimes);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "A0000000-0000-0000-0000-000000000002");
    // The recorded entry has no runtimeIdentifier, which must give nullopt and not fail the parse.
    EXPECT_EQ(listed[0].runtimeIdentifier, std::nullopt);
    EXPECT_EQ(listed[0].version, "16.4");
    EXPECT_EQ(listed[0].platform, "iphonesimulator");
    EXPECT_EQ(listed[0].state, "Deleting");
    EXPECT_EQ(listed[1].id, "B1C2D3E4-0000-0000-0000-000000000001");
    EXPECT_EQ(listed[1].runtimeIdentifier, ios175);
    EXPECT_EQ(listed[1].state, "Ready");
}

// The removal of a runtime counts unavailable devices as its users too.
TEST(SimctlParserTest, RuntimeNamesMatchWhateverTheDevicesAvailability) {
    const std::string ios164 = "com.apple.CoreSimulator.SimRuntime.iOS-16-4";
    // No device is passed, so availability cannot play a part. The third version part is ignored:
    // 16.4.1 fits iOS-16-4.
    EXPECT_TRUE(SimctlParser::runtimeNameMatches(ios164, "16.4.1", "iphonesimulator"));
    EXPECT_FALSE(SimctlParser::runtimeNameMatches(ios164, "17.5", "iphonesimulator"));
    EXPECT_FALSE(SimctlParser::runtimeNameMatches(ios164, "16.4", "watchsimulator"));
}

}  // namespace
}  // namespace qm
