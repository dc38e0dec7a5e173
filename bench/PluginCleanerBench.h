#pragma once

#include <memory>
#include <string>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/model/Candidate.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginLocations.h"

namespace qm::bench {

// The four formats with a plug-in folder in the home.
inline constexpr PluginFormat homePluginFormats[] = {PluginFormat::vst2, PluginFormat::vst3, PluginFormat::au,
                                                     PluginFormat::clap};

// The bundle numbered `number`, as the plug-in scan reports one: formats in turn, 50 vendor
// folders, "Synth n" or "Delay n", 8 KiB allocated, free to go to the Trash.
Candidate pluginBundle(const PluginLocations& locations, int number);

// The app model on the production services of a fresh home, with a real Plugin Cleaner whose
// host choices let every format go (manual, no host), in English.
struct PluginCleanerBench {
    explicit PluginCleanerBench(const std::string& home);

    Localizer localizer;
    std::shared_ptr<PluginCleanerModel> cleaner;
    PluginLocations locations;
    std::unique_ptr<AppModel> model;
};

}  // namespace qm::bench
