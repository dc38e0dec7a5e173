#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/FixtureTree.h"
#include "support/InfoPlist.h"

namespace qm::testing {

// A plug-in bundle folder: Contents/Info.plist and the program Contents/MacOS/<CFBundleExecutable>
// (a thin arm64 bundle header unless `program` says otherwise). A test changes only what it bends.
struct PluginBundleFixture {
    std::map<std::string, std::string> texts{{"CFBundleExecutable", "Synth"},
                                             {"CFBundleIdentifier", "com.example.synth"}};
    std::optional<int> audioComponents;
    bool binaryPlist = false;
    std::optional<std::string> program;  // none: a thin arm64 header

    // Writes the bundle at `rel` in the tree and returns its absolute path.
    std::filesystem::path write(FixtureTree& tree, const std::filesystem::path& rel) const;
};

}  // namespace qm::testing
