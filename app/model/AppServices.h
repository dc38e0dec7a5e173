#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/Dependencies.h"
#include "app/model/MainBundle.h"
#include "core/model/UserIdentity.h"
#include "platform/PamAuthenticationContext.h"

// The real services of the app, wired together for its one model.
namespace qm::AppServices {

struct Options {
    // A substitute home (tests, a development run): the data folder, the Trash and the roots put
    // back may write into all lie inside it, and the helper is never contacted. None: the
    // current user's own home.
    std::optional<std::string> home;
    // Who runs the app; throws UserEnvironmentError when it cannot be told.
    std::function<UserIdentity()> currentUser;
    // Asks for the user's password (the screens' dialog); empty: nobody can be asked.
    PamAuthenticationContext::Prompt passwordPrompt;
    // The app's localizer; none: the shared one.
    Localizer* localizer = nullptr;
    // Where start-up lines go; none: the system log under the bundle's identifier.
    std::shared_ptr<LogSink> log;
};

// The folder in the data folder that keeps the records of removals in progress.
inline constexpr std::string_view removalRecordsFolder = "removal-records";

// The subsystem of the app's log lines: the bundle's identifier, or the app's own when the bundle
// has none (or there is no bundle).
std::string logSubsystem(const std::optional<MainBundle>& bundle);

// The hash cache `make` makes, on a worker; none when it cannot be made: the cache only saves work,
// and a scan goes on without it.
std::shared_future<std::shared_ptr<HashCache>> loadHashCache(std::function<std::shared_ptr<HashCache>()> make);

// Builds the services in their fixed order: helper, coordinator of the fifteen sources (two at a
// time), I/O budget, the user, the data folder (carrying an older one over), the settings and
// Always keep stores, the hash cache and the rest; the records of removals in progress are kept
// in the data folder's `removalRecordsFolder` (RemovalRecord::useFolder), and when that folder
// cannot be made the services say why (`removalRecordsProblem`). Reads the stores' files; the
// hash cache's is read on a worker.
// Throws UserEnvironmentError when the user cannot be told, or the error of creating the data
// folder; what was done to the folders before stays.
Dependencies production(const std::optional<MainBundle>& bundle, Options options);

}  // namespace qm::AppServices
