/*
 * Joins an app model and a Plugin Cleaner model on one temporary home, and supplies bundles in two
 * ways: real folders for a scan to find, or ready candidates that a test hands to the model
 * itself. Both take their place from root(), so the same name and format give the same path either
 * way. Scans and saves run on shared workers, which is why a scan is waited for with the event
 * loop running and the workers are drained before the home goes.
 */
#include "tests/app/plugins/PluginTestHome.h"

#include <QTest>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/model/ProviderIDs.h"
#include "core/plugins/PluginFolders.h"
#include "support/qt/AppModelTestAccess.h"

namespace qm::testing {

// The cleaner comes first because the callback for the fixture's services puts it among them; the
// members are declared in that order. `adjust` runs last in the callback, so a test can replace
// what was set before it.
PluginTestHome::PluginTestHome(const std::function<void(Dependencies&)>& adjust, std::unique_ptr<Localizer> language,
                               PluginCleanerModel::Inventory inventory)
    : cleaner(std::make_shared<PluginCleanerModel>(
          MachineDescription{.isAppleSilicon = true, .osVersion = "14.4.1", .systemName = {}, .processor = {}}, nullptr,
          std::move(inventory))),
      fixture(std::move(language), [&](Dependencies& services) {
          services.plugins = cleaner;
          const std::filesystem::path home = services.user.homeDirectory;
          services.pluginLocations.systemRoot = (home.parent_path() / "system").string();
          if (adjust) adjust(services);
      }) {}

// Reads the first or last root unchecked, so the format must have at least one.
PluginRoot PluginTestHome::root(PluginFormat format) {
    const auto roots = PluginFolders::rootsForFormat(model().pluginLocations(), format);
    return format == PluginFormat::aax ? roots.front() : roots.back();  // the home's, else the machine's
}

// A destructor's body runs before its members are destroyed, so the cleaner, the model and the
// tree are still there while the last jobs finish.
PluginTestHome::~PluginTestHome() { WorkerFlow::workers().waitForDone(); }

std::filesystem::path PluginTestHome::folder(PluginFormat format) {
    return std::filesystem::path(root(format).path).lexically_relative(tree().path());
}

std::filesystem::path PluginTestHome::addBundle(PluginFormat format, const std::string& name,
                                                const PluginBundleFixture& bundle) {
    // The fixture writes by paths relative to the tree, hence folder() and not root(). "One" as
    // CLAP becomes "One.clap" in the CLAP folder.
    return bundle.write(tree(), folder(format) / (name + "." + std::string(PluginFolders::bundleExtension(format))));
}

// Writes nothing to disk. The evidence names the same root the path lies in; with another root the
// model would keep the bundle as lying outside the app's folders.
Candidate PluginTestHome::bundleCandidate(PluginFormat format, const std::string& name) {
    const PluginRoot root = this->root(format);
    const std::string path = root.path + "/" + name + "." + std::string(PluginFolders::bundleExtension(format));
    PluginBundleEvidence evidence;
    evidence.format = format;
    evidence.scope = root.scope;
    evidence.root = root.path;
    evidence.bundle = path;
    return Candidate(CandidateFields{
        .providerID = ProviderIDs::pluginCleaner,
        .group = displayName(format),
        .kind = CandidateKind{CandidateKind::Path{path}},
        .name = LocalizedMessage::verbatim(name),
        .location = path,
        .itemClass = ItemClass::recreatable,
        .size = SizeMeasurement{.logical = ByteCount{1000}, .allocated = ByteCount{1000}},
        .availableMethods = {DeletionMethod{DeletionMethod::MoveToTrash{}}},
        .pluginBundle = evidence,
    });
}

void PluginTestHome::releaseEveryFormat() {
    // Starts from the current settings, so that only the plug-in choices change.
    AppSettings settings = model().settings();
    PluginChoices manual;
    manual.mode = PluginChoiceMode::manual;
    settings.pluginChoices = manual;
    testAccess(model()).setSettings(std::move(settings));
}

// Relies on scan() turning isScanning() on before it returns; otherwise the wait would end at
// once. The wait gives up after 60 seconds.
bool PluginTestHome::scanAndWait() {
    cleaner->scan();
    return QTest::qWaitFor([this] { return !cleaner->isScanning(); }, 60'000);
}

}  // namespace qm::testing
