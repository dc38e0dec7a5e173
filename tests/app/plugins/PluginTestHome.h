#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/plugins/PluginCleanerModel.h"
#include "core/model/Candidate.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginRoot.h"
#include "support/PluginBundleFixture.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm::testing {

// A fixture home with its plug-in folders, and the app model on it with a real Plugin Cleaner
// model. The machine's plug-in folders lie in a "system" folder beside the home.
struct PluginTestHome {
    // `language`: none speaks English. `inventory`: none runs the Plugin Cleaner's own scan.
    explicit PluginTestHome(const std::function<void(Dependencies&)>& adjust = {},
                            std::unique_ptr<Localizer> language = nullptr,
                            PluginCleanerModel::Inventory inventory = {});
    // Waits for the work still running on workers (a scan, a settings save) before the home goes.
    ~PluginTestHome();

    AppModel& model() { return *fixture.model; }
    FixtureTree& tree() { return fixture.tree; }
    // The home's plug-in folder of the format (the machine's for AAX), and its path in the tree.
    PluginRoot root(PluginFormat format);
    std::filesystem::path folder(PluginFormat format);
    // Writes a bundle named `name` (with the format's extension) in the home's plug-in folder.
    std::filesystem::path addBundle(PluginFormat format, const std::string& name,
                                    const PluginBundleFixture& bundle = {});
    // A bundle candidate of the format in its plug-in folder, as a scan reports one that may go:
    // re-creatable, to the Trash, nothing in the way, 1,000 bytes.
    Candidate bundleCandidate(PluginFormat format, const std::string& name);
    // Host choices under which every format may go: manual, no host.
    void releaseEveryFormat();
    // Starts a plug-in scan and handles its events until it has ended; false when it did not.
    bool scanAndWait();

    std::shared_ptr<PluginCleanerModel> cleaner;
    FixtureModel fixture;
};

}  // namespace qm::testing
