#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/brake/BrakeRefreshFlight.h"
#include "app/brake/BrakeTimer.h"
#include "app/brake/CleanupBrakeHTTP.h"
#include "app/brake/CleanupBrakeRule.h"
#include "app/brake/CleanupBrakeSignals.h"
#include "app/brake/CleanupBrakeSnapshot.h"
#include "app/brake/CleanupBrakeTrigger.h"
#include "core/base/Timestamp.h"
#include "core/model/CleanupBrake.h"

namespace qm {

// The app's one holder of the cleanup brake. It keeps the applicable rules of the last accepted
// status document (saved as "cleanup-brake.json" in the data folder), turns them into the brake in
// force, and fetches a new document at launch, periodically with back-off, on wake, on activation,
// when the network returns and before a removal run, never waiting more than 3 seconds for an
// answer. It fails open: without an accepted answer the last known rules (possibly none) decide.
//
// Thread-safe: the brake is read from any thread (the engine's live policy and the helper gate
// read it on workers); fetches run on threads of their own, deadlines and periodic refreshes on
// the timer's thread. `refreshIfStale` blocks, so the GUI thread calls it through a worker.
class WebsiteCleanupBrakeStore {
public:
    using Fetch = std::function<std::string(std::stop_token)>;
    using Clock = std::function<Timestamp()>;

    static constexpr std::chrono::milliseconds timeout{3000};
    static constexpr std::string_view fileName = "cleanup-brake.json";

    // What the store is made of; `production` fills it for the app.
    struct Setup {
        std::string version;     // the app's marketing version
        std::int64_t build = 0;  // the app's build number; 0 when unreadable
        std::string dataFolder;
        std::optional<Fetch> fetch;                    // none: no endpoint, so never any request
        std::shared_ptr<const CleanupBrakeHTTP> http;  // the fetcher behind `fetch`, when it is one
        Clock now;
        std::unique_ptr<BrakeTimer> timer;
        CleanupBrakeSignals::Factory signals;
    };

    // The app's store: version and build from `info` ("CFBundleShortVersionString",
    // "CFBundleVersion"), a fetcher for the endpoint it configures (never with a test trust
    // anchor), the system clock, a boot-time timer and the system's signals.
    static Setup production(const CleanupBrakeHTTP::Info& info, std::string dataFolder);

    // Loads the saved answer; never fails (an unusable file is left as it is and ignored).
    explicit WebsiteCleanupBrakeStore(Setup setup);
    // Stops the signals, the timer and every transfer, and joins their threads.
    ~WebsiteCleanupBrakeStore();
    WebsiteCleanupBrakeStore(const WebsiteCleanupBrakeStore&) = delete;
    WebsiteCleanupBrakeStore& operator=(const WebsiteCleanupBrakeStore&) = delete;

    // Called, without the store's lock, on the thread that accepted an answer whose applicable
    // rules differ from the previous ones.
    void setOnRulesChange(std::function<void()> onRulesChange);

    // Installs the signals and makes the launch attempt, once; nothing without a fetcher.
    void start();
    void trigger(CleanupBrakeTrigger trigger);
    // The attempt in flight, or a new one; none without a fetcher.
    std::shared_ptr<BrakeRefreshFlight> fetchNow();
    // Returns at once when the last answer is under 900 s old; otherwise starts or joins an
    // attempt and returns when it has completed (about 3 s at most).
    void refreshIfStale();

    // The brake in force, or none when nothing is paused: the whole-version reason when an
    // applicable rule pauses everything, else a reason for every source a rule names.
    std::optional<CleanupBrake> brake() const;
    std::vector<CleanupBrakeRule> rules() const;
    std::optional<Timestamp> lastAnswer() const;
    int failures() const;

    // The body's snapshot; throws CleanupBrakeFetchError over 131,072 bytes, else what the
    // strict decoder throws.
    static CleanupBrakeSnapshot decodeBody(std::string_view body);
    // The brake the rules make, and which rule pauses each source (the first that names it).
    static std::optional<CleanupBrake> evaluate(const std::vector<CleanupBrakeRule>& rules);

private:
    using Lock = std::unique_lock<std::mutex>;

    void load();
    std::shared_ptr<BrakeRefreshFlight> fetchNow(Lock& lock);
    void finish(const std::shared_ptr<BrakeRefreshFlight>& flight, std::optional<std::string> body);
    void complete(const std::shared_ptr<BrakeRefreshFlight>& flight, std::optional<std::string> body);
    void schedulePeriodic(Lock& lock);
    void setRules(std::vector<CleanupBrakeRule> rules, Lock& lock);
    bool attemptedWithin(const std::optional<Timestamp>& time, std::chrono::seconds span) const;
    void reapFetchThreads();

    const std::string version_;
    const std::int64_t build_;
    const std::string file_;
    const std::optional<Fetch> fetch_;
    const Clock now_;
    const CleanupBrakeSignals::Factory signalsFactory_;

    mutable std::mutex mutex_;
    std::vector<CleanupBrakeRule> rules_;
    std::optional<CleanupBrake> brake_;
    std::optional<Timestamp> lastAnswer_;
    std::optional<Timestamp> lastAttempt_;
    int failures_ = 0;
    bool retryAfterNetworkReturn_ = false;
    bool started_ = false;
    bool closing_ = false;
    std::shared_ptr<BrakeRefreshFlight> flight_;
    std::optional<BrakeTimer::Id> periodic_;
    std::uint64_t periodicGeneration_ = 0;
    std::function<void()> onRulesChange_;
    std::unique_ptr<CleanupBrakeSignals> signals_;
    struct FetchThread {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::list<FetchThread> fetchThreads_;
    // Declared last so that it is destroyed first, while everything its actions touch still lives.
    std::unique_ptr<BrakeTimer> timer_;
};

}  // namespace qm
