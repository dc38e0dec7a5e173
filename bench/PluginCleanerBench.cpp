/*
 * Makes plug-in findings in code, without writing a bundle to disk, and sets up an app model to
 * hold them. The constructor takes the plug-in locations from the production services, and callers
 * pass them to pluginBundle, which builds its paths under those roots. The caller and the model's
 * services share one cleaner.
 */
#include "PluginCleanerBench.h"

#include <map>
#include <string>

#include "app/model/AppServices.h"
#include "core/model/ProviderIDs.h"
#include "core/plugins/PluginFolders.h"
#include "support/qt/AppModelTestAccess.h"

namespace qm::bench {

Candidate pluginBundle(const PluginLocations& locations, int number) {
    // The number must not be negative, since it picks the array entry: 57 gives vst3, "Synth 57"
    // and "Vendor 7".
    const PluginFormat format = homePluginFormats[number % 4];
    // back() needs at least one root for the format.
    const PluginRoot root = PluginFolders::rootsForFormat(locations, format).back();
    const std::string name = (number % 3 == 0 ? "Synth " : "Delay ") + std::to_string(number);
    const std::string path = root.path + "/Vendor " + std::to_string(number % 50) + "/" + name + ".plugin";
    CandidateFields fields;
    fields.providerID = ProviderIDs::pluginCleaner;
    fields.group = displayName(format);
    fields.kind = {CandidateKind::Path{path}};
    fields.name = LocalizedMessage::verbatim(name);
    fields.location = path;
    fields.itemClass = ItemClass::recreatable;
    fields.size = SizeMeasurement{.logical = ByteCount{4096}, .allocated = ByteCount{8192}};
    fields.availableMethods = {{DeletionMethod::MoveToTrash{}}};
    PluginBundleEvidence evidence;
    evidence.format = format;
    evidence.root = root.path;
    evidence.bundle = path;
    fields.pluginBundle = evidence;
    PluginBundleSummary summary;
    summary.format = format;
    summary.root = root.path;
    fields.pluginSummary = summary;
    return Candidate(std::move(fields));
}

PluginCleanerBench::PluginCleanerBench(const std::string& home)
    : localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt),
      cleaner(std::make_shared<PluginCleanerModel>()) {
    // The services get the address of the localizer member, which is declared before the model and
    // so outlives it.
    Dependencies services = AppServices::production(
        std::nullopt,
        AppServices::Options{
            .home = home, .currentUser = {}, .passwordPrompt = {}, .localizer = &localizer, .log = nullptr});
    services.plugins = cleaner;
    // Read before services is moved into the model.
    locations = services.pluginLocations;
    model = std::make_unique<AppModel>(std::move(services));
    AppSettings settings = model->settings();
    // Changes a local copy, which reaches the model through setSettings.
    settings.pluginChoices = PluginChoices{PluginChoiceMode::manual, {}, false, {}};
    testAccess(*model).setSettings(settings);
}

}  // namespace qm::bench
