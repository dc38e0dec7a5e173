#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/rules/CleanupUnit.h"

// The name grammar by which the verified cleanup rules recognise their units. Every comparison is
// exact and case-sensitive; callers pass names in canonical (NFC) form.
namespace qm::CleanupRules {

// What the name of a prebuilt Node.js download says.
struct NodeBinaryName {
    std::string version;       // "20.11.1"
    std::string architecture;  // "arm64" or "x64"
    bool operator==(const NodeBinaryName&) const = default;
};

// Whether the text is `minimumParts` to `maximumParts` dot-separated parts, each 1 to 9 ASCII
// digits (no signs, no other digits, no empty part).
bool isNumericVersion(std::string_view text, std::size_t minimumParts, std::size_t maximumParts);

// "node-v" + a three-part version + "-darwin-" + "arm64" or "x64"; none otherwise.
std::optional<NodeBinaryName> nodeBinaryName(std::string_view name);

// "node-v" + a three-part version: the version; none otherwise.
std::optional<std::string> nodeSourceVersion(std::string_view name);

// "maestro-" + lower-case ASCII letters, digits and "-" (at least one) + "-driver-build".
bool isMaestroDriverBuildName(std::string_view name);

// A DerivedData folder name under a Maestro driver build: not empty, no leading ".", only ASCII
// letters, digits, ".", "_" and "-".
bool isMaestroDerivedDataName(std::string_view name);

// One of the four Xcode cache folders a Maestro driver build keeps.
bool isMaestroCacheName(std::string_view name);

// The shape a name in the Firebase emulator folder has (JAR, ZIP, unpacked ZIP or program);
// none for any other name. The first matching form wins.
std::optional<CleanupUnit::Shape> firebaseShape(std::string_view name);

// "chromedriver", "geckodriver" or "msedgedriver".
bool isSeleniumDriverName(std::string_view name);

// "mac-arm64" or "mac-x64".
bool isSeleniumPlatformName(std::string_view name);

}  // namespace qm::CleanupRules
