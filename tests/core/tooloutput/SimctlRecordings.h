/*
 * Holds two simctl listings as JSON strings, one of devices grouped by runtime and one of runtimes
 * keyed by their identifier. They are plain constants, so a test that needs real paths has to
 * replace HOME in a copy.
 */
#pragma once

#include <string>

// Output recorded from "xcrun simctl list devices -j" and "xcrun simctl runtime list -j", with the
// home folder written as HOME so a test can put its fixture home in.
namespace qm::testing::SimctlRecordings {

// The raw literal keeps the backslashes before "System", which JSON needs as escapes. The newer
// runtime comes first, so a parser that sorts its groups shows it. The name "Unnamed device" is
// written out here and does not come from the parser's fallback.
inline const std::string devices = R"({
  "devices" : {
    "com.apple.CoreSimulator.SimRuntime.iOS-17-5" : [
      {
        "lastBootedAt" : "2024-06-01T10:00:00Z",
        "dataPath" : "HOME/Library/Developer/CoreSimulator/Devices/AAAA-1111/data",
        "dataPathSize" : 1234567,
        "logPath" : "HOME/Library/Logs/CoreSimulator/AAAA-1111",
        "udid" : "AAAA-1111",
        "isAvailable" : true,
        "deviceTypeIdentifier" : "com.apple.CoreSimulator.SimDeviceType.iPhone-15",
        "state" : "Shutdown",
        "name" : "iPhone 15"
      },
      {
        "dataPath" : "HOME/Library/Developer/CoreSimulator/Devices/BBBB-2222/data",
        "udid" : "BBBB-2222",
        "isAvailable" : true,
        "state" : "Booted",
        "name" : "iPad Air"
      }
    ],
    "com.apple.CoreSimulator.SimRuntime.iOS-16-4" : [
      {
        "dataPath" : "HOME/Library/Developer/CoreSimulator/Devices/CCCC-3333/data",
        "udid" : "CCCC-3333",
        "isAvailable" : false,
        "availabilityError" : "runtime profile not found using \"System\" match policy",
        "state" : "Shutting Down",
        "name" : "Unnamed device"
      }
    ]
  }
})";

// The second entry leaves out runtimeIdentifier and sizeBytes, so both must be optional to a
// reader. The size in the first, 7340032000, does not fit in 32 bits.
inline const std::string runtimes = R"({
  "B1C2D3E4-0000-0000-0000-000000000001" : {
    "build" : "21F79",
    "deletable" : true,
    "identifier" : "B1C2D3E4-0000-0000-0000-000000000001",
    "kind" : "Disk Image",
    "platformIdentifier" : "com.apple.platform.iphonesimulator",
    "runtimeIdentifier" : "com.apple.CoreSimulator.SimRuntime.iOS-17-5",
    "sizeBytes" : 7340032000,
    "state" : "Ready",
    "version" : "17.5"
  },
  "A0000000-0000-0000-0000-000000000002" : {
    "build" : "20E247",
    "platformIdentifier" : "com.apple.platform.iphonesimulator",
    "state" : "Deleting",
    "version" : "16.4"
  }
})";

}  // namespace qm::testing::SimctlRecordings
