#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/apps/StaticAppInventory.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm::testing {

// The listing tools at injected paths: a run of the fixed pkgutil or bsdtar path goes to its
// stand-in, and every run's arguments are recorded.
class ListingToolStandIn final : public ToolRunning {
public:
    ListingToolStandIn(ToolPath pkgutil, ToolPath bsdtar) : pkgutil_(std::move(pkgutil)), bsdtar_(std::move(bsdtar)) {}
    std::vector<std::vector<std::string>> runs;

    ToolResult run(const ToolPath& tool, const std::vector<std::string>& arguments, double timeout) override {
        const bool packageTool = tool == ToolPath::pkgutil;
        EXPECT_TRUE(packageTool || tool == ToolPath::bsdtar) << tool.path;
        EXPECT_EQ(timeout, packageTool ? 60 : 30);
        runs.push_back(arguments);
        return ToolRunner().run(packageTool ? pkgutil_ : bsdtar_, arguments, timeout);
    }

private:
    ToolPath pkgutil_;
    ToolPath bsdtar_;
};

// A fixture home for the installer source, with its installed applications, a fake pkgutil and
// the place of bsdtar, where a test puts a fake or a link to the real tool.
struct InstallerFixtureHome {
    FixtureTree tree;
    std::vector<InstalledApp> apps;
    FakeTool pkgutil{tree.path("bin/pkgutil")};
    std::filesystem::path bsdtar = tree.path("bin/bsdtar");
    std::shared_ptr<ListingToolStandIn> tools =
        std::make_shared<ListingToolStandIn>(ToolPath{pkgutil.path().string()}, ToolPath{bsdtar.string()});

    std::string home() const { return tree.path("home").string(); }
    std::string at(const std::string& relative) const { return home() + "/" + relative; }

    InstalledApp& install(const std::string& name, std::optional<std::string> version,
                          std::optional<std::string> bundleID = std::nullopt) {
        return apps.emplace_back(InstalledApp{std::move(bundleID), name, std::move(version), std::nullopt,
                                              "/Applications/" + name + ".app"});
    }

    ScanContext context() const {
        ScanContextFields fields = contextFields(home());
        fields.apps = std::make_shared<StaticAppInventory>(apps);
        fields.tools = tools;
        return ScanContext(std::move(fields));
    }

    // What one pass (or the whole scan) emits.
    ProviderEvents run(void (*pass)(const ScanContext&, const CandidateProvider::Emit&)) const {
        ProviderEvents events;
        pass(context(), events.emit());
        return events;
    }
};

// The titles of the source's own evidence: the first `count` entries (the candidate factory
// appends its own after them).
inline std::vector<std::string> leadingTitles(const std::vector<Evidence>& evidence, std::size_t count) {
    std::vector<std::string> titles;
    for (const Evidence& entry : evidence) {
        if (titles.size() == count) break;
        titles.push_back(entry.title.english);
    }
    return titles;
}

}  // namespace qm::testing
