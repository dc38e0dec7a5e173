#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/CleanupBrakeStoring.h"
#include "app/model/FolderChoosing.h"
#include "app/model/HelperConnecting.h"
#include "app/model/LanguageFile.h"
#include "app/model/LogSink.h"
#include "app/model/PathPresence.h"
#include "app/model/PluginCleanerModeling.h"
#include "core/base/Timestamp.h"
#include "core/concurrency/AsyncSemaphore.h"
#include "core/duplicates/HashCache.h"
#include "core/execution/AppQuitRequesting.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"
#include "core/fs/VolumeInfo.h"
#include "core/model/UserIdentity.h"
#include "core/plugins/PluginLocations.h"
#include "core/privileged/SpotlightService.h"
#include "core/protection/ProtectionEngine.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ScanCoordinator.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/SettingsStore.h"
#include "core/system/Authenticating.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/ProtectedLocationAccess.h"
#include "core/system/ToolRunning.h"

namespace qm {

class Localizer;

// Everything the app model works with, made before it and owned by it for its life: the real
// services (AppServices::production) or a test's fakes. The model reaches the system only through
// these.
struct Dependencies {
    // Makes the engine of one removal run, with the protection in force and the run's journal;
    // called on a worker.
    using EngineFactory =
        std::function<std::shared_ptr<ExecutionEngine>(ProtectionEngine protection, std::shared_ptr<ExecutionJournal>)>;

    UserIdentity user;  // its homeDirectory is the home the model works in
    std::string dataFolder;
    // Why removals in progress cannot be recorded (the records folder could not be made); none
    // when they can. Without records a removal killed half-way could not be recovered, so
    // permanent removals are refused then.
    std::optional<LocalizedMessage> removalRecordsProblem;
    // A model made for a given home (tests, a development run) keeps to that home and never
    // contacts the helper.
    bool substituteHome = false;
    std::function<Timestamp()> clock;
    std::function<void(std::chrono::milliseconds)> sleep;

    std::shared_ptr<ScanCoordinator> coordinator;
    std::shared_ptr<AsyncSemaphore> ioBudget;
    // Loaded on a worker: a full cache file takes seconds to read, and start-up must not wait.
    std::shared_future<std::shared_ptr<HashCache>> hashCache;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<ExclusionStore> exclusionStore;
    std::shared_ptr<HelperConnecting> helper;
    // How long launch and a scan wait for the service manager's word on the helper: its bus may
    // accept and never answer. Past it they go on as if no helper were installed.
    std::chrono::milliseconds helperAnswerWait{5'000};
    // None: no brake is known.
    std::shared_ptr<CleanupBrakeStoring> brakeStore;
    std::shared_ptr<Authenticating> authenticator;
    std::shared_ptr<const ProcessInspecting> processInspector;
    // Asks a running program to quit before its files go; none: owners are never asked to quit.
    std::shared_ptr<AppQuitRequesting> quitRequester;
    // Looks at a selected candidate again before it is planned; called on a worker.
    std::function<Candidate(const Candidate&, const ScanContext&)> reinspect = CandidateFactory::reinspect;
    std::shared_ptr<ToolRunning> tools;
    EngineFactory makeEngine;
    std::shared_ptr<SpotlightService> spotlight;
    // The mounted volumes, in the mount table's order.
    std::function<std::vector<VolumeInfo>()> volumes;
    // None until the screens supply one.
    std::shared_ptr<FolderChoosing> folderChooser;
    // The Plugin Cleaner's model (app/plugins); none: the app has no Plugin Cleaner.
    std::shared_ptr<PluginCleanerModeling> plugins;
    PluginLocations pluginLocations;
    // The protected locations' access as the probe finds it now.
    std::function<std::vector<ProtectedLocationAccess>()> probeAccess;
    // Whether nothing is at a path now (PathPresence::isAbsent); called on a worker.
    std::function<bool(const std::string&)> pathIsAbsent = PathPresence::isAbsent;
    Localizer* localizer = nullptr;
    // Keeps the interface language's choice in its file for the next start; called on a worker.
    std::function<void(const std::string& path, LanguageChoice choice)> saveLanguage = LanguageFile::write;
    std::shared_ptr<LogSink> log;

    // The app's version for the reports of removal runs; none: "dev".
    std::optional<std::string> appVersion;
    // Whether a trashed item can go back now, and the move that puts it back within the allowed
    // roots (throws PutBackError or FileSystemError). Callable from any thread.
    std::function<PutBackState(const TrashedItem&)> putBackState;
    std::function<void(const TrashedItem&, const std::vector<std::string>& allowedRoots)> putBackMove;
};

}  // namespace qm
