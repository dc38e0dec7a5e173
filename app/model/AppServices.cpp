#include "app/model/AppServices.h"

#include <thread>

#include "app/model/AppEngineFactory.h"
#include "app/model/CleanupBrakeStoreConnection.h"
#include "app/model/DetachedHelper.h"
#include "app/model/HelperClientConnection.h"
#include "app/model/Localizer.h"
#include "app/model/SyslogSink.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/PutBack.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/VolumeLayout.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/SystemdHelperDaemon.h"
#include "core/providers/DefaultProviders.h"
#include "core/removal/RemovalRecord.h"
#include "core/system/AccessProbe.h"
#include "core/system/LocalAuthenticator.h"
#include "core/system/SystemProcessInspector.h"
#include "core/system/ToolRunner.h"
#include "core/system/UserEnvironment.h"
#include "core/system/UserEnvironmentError.h"
#include "platform/AppQuitRequester.h"

namespace qm::AppServices {

namespace {

constexpr const char* fallbackSubsystem = "dev.norvale.Quillmoor";

std::shared_ptr<HelperConnecting> makeHelper(const std::optional<MainBundle>& bundle, bool substituteHome) {
    if (substituteHome) return std::make_shared<DetachedHelper>();
    // The bundle folder is the parent of Contents; without a bundle the units are looked for
    // beside nothing and the daemon reports itself missing from the bundle.
    std::string bundlePath;
    std::optional<std::string> identifier;
    if (bundle) {
        const std::string& contents = bundle->contentsPath();
        bundlePath = contents.substr(0, contents.rfind('/'));
        identifier = bundle->identifier();
    }
    auto daemon = std::make_shared<SystemdHelperDaemon>(HelperClient::unitsFolder(bundlePath));
    auto client = std::make_shared<HelperClient>(
        daemon, identifier, bundlePath, HelperClient::Options{.socketPath = std::string(HelperIdentity::socketPath)});
    return std::make_shared<HelperClientConnection>(std::move(client));
}

// The Info.plist texts the cleanup brake's store reads: its version and build, and where its
// status document is.
CleanupBrakeHTTP::Info brakeInfo(const std::optional<MainBundle>& bundle) {
    CleanupBrakeHTTP::Info info;
    if (!bundle) return info;
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", "QuillmoorDistributionChannel",
                            "TideWellServiceEnvironment", "TideWellCleanupStatusURL"}) {
        if (auto text = bundle->infoText(key)) info.emplace(key, std::move(*text));
    }
    return info;
}

UserIdentity userFor(const Options& options) {
    UserIdentity user = options.currentUser ? options.currentUser() : UserEnvironment::current();
    if (options.home) {
        if (options.home->empty() || options.home->front() != '/') {
            throw UserEnvironmentError(UserEnvironmentError::InvalidHomeDirectory{*options.home});
        }
        user.homeDirectory = *options.home;
    }
    return user;
}

}  // namespace

std::shared_future<std::shared_ptr<HashCache>> loadHashCache(std::function<std::shared_ptr<HashCache>()> make) {
    auto loaded = std::make_shared<std::promise<std::shared_ptr<HashCache>>>();
    std::shared_future<std::shared_ptr<HashCache>> cache = loaded->get_future().share();
    WorkerFlow::workers().start([loaded, make = std::move(make)] {
        // A file that cannot be used gives an empty cache, but making one can still fail (no
        // memory, no thread for its writer), and a throw on a worker ends the app.
        try {
            loaded->set_value(make());
        } catch (...) {
            loaded->set_value(nullptr);
        }
    });
    return cache;
}

std::string logSubsystem(const std::optional<MainBundle>& bundle) {
    if (bundle) {
        std::string identifier = bundle->identifier();
        if (!identifier.empty()) return identifier;
    }
    return fallbackSubsystem;
}

Dependencies production(const std::optional<MainBundle>& bundle, Options options) {
    Dependencies services;
    services.substituteHome = options.home.has_value();
    services.log = options.log ? options.log : std::make_shared<SyslogSink>(logSubsystem(bundle), "launch");
    services.localizer = options.localizer ? options.localizer : &Localizer::shared();
    services.clock = [] { return std::chrono::system_clock::now(); };
    services.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };

    services.helper = makeHelper(bundle, services.substituteHome);
    services.coordinator = std::make_shared<ScanCoordinator>(ProviderRegistry::defaultProviders(), 2);
    services.ioBudget = std::make_shared<AsyncSemaphore>(2);
    services.processInspector = std::make_shared<SystemProcessInspector>();
    services.tools = std::make_shared<ToolRunner>();
    // A model of a substitute home signals no program of the real session.
    if (!services.substituteHome) services.quitRequester = std::make_shared<AppQuitRequester>(services.sleep);
    Localizer* localizer = services.localizer;
    services.authenticator = std::make_shared<LocalAuthenticator>(
        [localizer](const LocalizedMessage& message) { return localizer->text(message); },
        [prompt = options.passwordPrompt] {
            return std::make_unique<PamAuthenticationContext>(PamAuthenticationContext::currentUser(prompt));
        });

    services.user = userFor(options);
    const std::string home = services.user.homeDirectory;
    services.pluginLocations = PluginLocations{.home = home, .systemRoot = "/"};
    services.dataFolder = SettingsStore::defaultDirectoryCarryingOverLegacy(home);
    // Removals that stop half-way are recorded here and recovered at the next start or run.
    // Without the folder the app still starts; the model refuses permanent removals.
    const std::string records = services.dataFolder + "/" + std::string(removalRecordsFolder);
    try {
        RemovalRecord::useFolder(records);
    } catch (const FileSystemError& error) {
        services.removalRecordsProblem = L::model::planNoteNoRemovalRecords(records, error.message());
    }
    services.settingsStore = std::make_shared<SettingsStore>(services.dataFolder, home);
    services.exclusionStore = std::make_shared<ExclusionStore>(services.dataFolder, home);
    services.hashCache = loadHashCache(
        [path = services.dataFolder + "/duplicate-hashes.json"] { return std::make_shared<HashCache>(path); });
    services.brakeStore = std::make_shared<CleanupBrakeStoreConnection>(std::make_shared<WebsiteCleanupBrakeStore>(
        WebsiteCleanupBrakeStore::production(brakeInfo(bundle), services.dataFolder)));

    // Without a helper to use, a rebuild is refused before anyone is asked for a password.
    services.spotlight = std::make_shared<SpotlightService>(services.tools, services.processInspector,
                                                            services.substituteHome ? nullptr : services.helper);
    services.volumes = [] { return VolumeLayout::mountedVolumes(); };
    services.makeEngine = AppEngineFactory::make({.user = services.user,
                                                  .processes = services.processInspector,
                                                  .tools = services.tools,
                                                  .clock = services.clock,
                                                  .sleep = services.sleep});
    services.probeAccess = [home] { return AccessProbe::probe(home); };
    if (bundle) services.appVersion = bundle->infoText("CFBundleShortVersionString");
    // The Trash folders are looked up at each call: volumes come and go while the app runs.
    const TrashOwner owner{home, services.user.uid};
    services.putBackState = [owner](const TrashedItem& item) {
        return PutBack::state(item, "/", PutBack::userTrashFolders(owner));
    };
    services.putBackMove = [owner](const TrashedItem& item, const std::vector<std::string>& allowedRoots) {
        PutBack::putBack(item, allowedRoots, "/", PutBack::userTrashFolders(owner));
    };
    return services;
}

}  // namespace qm::AppServices
