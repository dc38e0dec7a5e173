#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "core/privileged/HelperRequestValidator.h"
#include "core/scan/FakeRuleChecking.h"
#include "support/FixtureTree.h"

namespace qm::testing {

// A fixture home for the regular uids 1000 and 1001 ("/home" inside a fresh tree), with the
// validator the helper would build for it: "/" and "/Volumes/Data" mounted, plug-in rules that
// refuse nothing until a test sets them.
struct HelperFixture {
    FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::shared_ptr<FakePluginRules> pluginRules = std::make_shared<FakePluginRules>();
    HelperRequestValidator validator{[] {
                                         return std::vector<std::string>{"/", "/Volumes/Data"};
                                     },
                                     [this](std::uint32_t) { return home; }, pluginRules};

    // A path inside the home's caches, made as a folder with one file when `make` is set.
    std::string cache(const std::string& name, bool make = true) {
        if (make) tree.file("home/Library/Caches/" + name + "/file", 10);
        return home + "/Library/Caches/" + name;
    }
};

}  // namespace qm::testing
