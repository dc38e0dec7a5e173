/*
 * Keeps the cleanup brake that applies to this app version, starting from the answer saved on disk
 * and replacing it with each accepted fetch. A trigger or refreshIfStale leads to fetchNow, which
 * starts one flight; the fetch thread and the deadline both call finish, and the first of them
 * goes on to complete. complete saves the body, updates the rules and failure count, and then
 * retries or schedules the next periodic fetch. A failed attempt leaves the rules in force
 * untouched. One mutex guards the state, and a Lock& parameter marks the methods that need it
 * held; fetching, disk writes, the change callback and waiting happen without it.
 */
#include "app/brake/WebsiteCleanupBrakeStore.h"

#include <charconv>

#include "app/brake/BoottimeTimer.h"
#include "app/brake/BrakeBase64.h"
#include "app/brake/CleanupBrakeFetchError.h"
#include "app/brake/SystemCleanupBrakeSignals.h"
#include "core/catalog/L.h"
#include "core/fs/AtomicFile.h"
#include "core/settings/DataFileLoading.h"

namespace qm {

namespace {

// A decimal integer with an optional sign, in signed 64-bit range; 0 otherwise.
std::int64_t brakeBuildNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view digits = *text;
    // from_chars reads a minus but no plus, so one plus is removed. "+42" gives 42; "+-5" keeps
    // its plus and gives 0, as does "42a", which is not read to its end.
    if (digits.starts_with('+') && !digits.starts_with("+-")) digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() ? value : 0;
}

}  // namespace

WebsiteCleanupBrakeStore::Setup WebsiteCleanupBrakeStore::production(const CleanupBrakeHTTP::Info& info,
                                                                     std::string dataFolder) {
    Setup setup;
    setup.version = CleanupBrakeHTTP::infoText(info, "CFBundleShortVersionString").value_or("");
    setup.build = brakeBuildNumber(CleanupBrakeHTTP::infoText(info, "CFBundleVersion"));
    setup.dataFolder = std::move(dataFolder);
    // Without an endpoint `fetch` stays empty: start does nothing and fetchNow returns null, but a
    // saved answer is still loaded.
    if (const auto endpoint = CleanupBrakeHTTP::makeEndpoint(info)) {
        auto http = std::make_shared<const CleanupBrakeHTTP>(*endpoint);
        setup.fetch = [http](std::stop_token stop) { return http->fetch(std::move(stop)); };
        setup.http = std::move(http);
    }
    setup.now = [] { return std::chrono::system_clock::now(); };
    setup.timer = std::make_unique<BoottimeTimer>();
    setup.signals = [](CleanupBrakeSignals::Handler handler) {
        return std::make_unique<SystemCleanupBrakeSignals>(std::move(handler));
    };
    return setup;
}

WebsiteCleanupBrakeStore::WebsiteCleanupBrakeStore(Setup setup)
    : version_(std::move(setup.version)),
      build_(setup.build),
      file_(setup.dataFolder + "/" + std::string(fileName)),
      fetch_(std::move(setup.fetch)),
      now_(std::move(setup.now)),
      signalsFactory_(std::move(setup.signals)),
      timer_(std::move(setup.timer)) {
    load();
}

// closing_ is set first, so no new fetch starts and fetchThreads_ no longer changes when it is
// cleared without the lock.
WebsiteCleanupBrakeStore::~WebsiteCleanupBrakeStore() {
    std::unique_ptr<CleanupBrakeSignals> signals;
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        if (periodic_) timer_->cancel(*periodic_);
        if (flight_) flight_->stop();
        signals = std::move(signals_);
    }
    // Destroyed outside the lock, because this joins threads whose handler may be waiting for the
    // mutex in trigger.
    signals.reset();
    // A fetch that ends now finds the store closing and changes nothing; each thread is joined as
    // it goes, before the timer its fetch may use.
    fetchThreads_.clear();
}

void WebsiteCleanupBrakeStore::load() {
    try {
        const auto contents = readDataFile(file_);
        if (!contents.bytes) return;
        auto decoder = json::Decoder::plain();
        const auto saved = json::parse(*contents.bytes, decoder);
        if (!saved.is_object()) return;
        const auto receivedAt = json::readField<Timestamp>(saved, "receivedAt", decoder);
        const auto body = BrakeBase64::decode(json::readField<std::string>(saved, "body", decoder));
        if (!body) return;
        const auto snapshot = decodeBody(*body);
        Lock lock(mutex_);
        // The whole body is saved and filtered here against the running version, so after an app
        // update the same file can give other rules. Everything that can be refused was decoded
        // before this point, so a bad file changes no state.
        setRules(CleanupBrakeSnapshot::applicableRules(version_, build_, snapshot.rules), lock);
        lastAnswer_ = receivedAt;
    } catch (const std::exception&) {
        // An unusable saved answer is ignored and left where it is; the next answer replaces it.
    }
}

// The callback runs without the mutex on the thread that completes a fetch, so it may call brake()
// or rules(). Loading the saved answer does not call it.
void WebsiteCleanupBrakeStore::setOnRulesChange(std::function<void()> onRulesChange) {
    const std::lock_guard lock(mutex_);
    onRulesChange_ = std::move(onRulesChange);
}

void WebsiteCleanupBrakeStore::start() {
    {
        const std::lock_guard lock(mutex_);
        if (started_ || !fetch_ || closing_) return;
        started_ = true;
    }
    // Made without the lock, so a signal arriving during construction can get through trigger.
    auto signals = signalsFactory_ ? signalsFactory_([this](CleanupBrakeTrigger which) { trigger(which); }) : nullptr;
    {
        const std::lock_guard lock(mutex_);
        signals_ = std::move(signals);
    }
    trigger(CleanupBrakeTrigger::launch);
}

// Launch and periodic go straight to fetchNow; wake and activation are dropped when an attempt
// began recently. After an attempt at 12:00:00, a wake at 12:00:10 is ignored and one at 12:00:15
// fetches.
void WebsiteCleanupBrakeStore::trigger(CleanupBrakeTrigger which) {
    Lock lock(mutex_);
    if (closing_) return;
    switch (which) {
        case CleanupBrakeTrigger::launch:
        case CleanupBrakeTrigger::periodic:
            break;
        case CleanupBrakeTrigger::wake:
            if (attemptedWithin(lastAttempt_, std::chrono::seconds(15))) return;
            break;
        case CleanupBrakeTrigger::activation:
            if (attemptedWithin(lastAttempt_, std::chrono::seconds(900))) return;
            break;
        case CleanupBrakeTrigger::networkReturn:
            if (flight_) {
                // The running attempt may have begun without a network, so complete is asked to
                // try again if it fails.
                retryAfterNetworkReturn_ = true;
                return;
            }
            break;
    }
    fetchNow(lock);
}

std::shared_ptr<BrakeRefreshFlight> WebsiteCleanupBrakeStore::fetchNow() {
    Lock lock(mutex_);
    return fetchNow(lock);
}

// Joins the running attempt if there is one, so two never overlap. Null means there is no fetch or
// the store is closing.
std::shared_ptr<BrakeRefreshFlight> WebsiteCleanupBrakeStore::fetchNow(Lock&) {
    if (flight_) return flight_;
    if (!fetch_ || closing_) return nullptr;
    // Set at the start, so failed attempts hold back wake and activation too.
    lastAttempt_ = now_();
    auto flight = std::make_shared<BrakeRefreshFlight>();
    flight_ = flight;
    // complete needs the mutex held here, so even a deadline that fires at once cannot finish the
    // flight before this method is done.
    flight->setDeadline(timer_->schedule(timeout, [this, flight] { finish(flight, std::nullopt); }));
    reapFetchThreads();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([this, flight, done] {
        std::optional<std::string> body;
        try {
            body = (*fetch_)(flight->stopToken());
        } catch (const std::exception&) {
            // Every failure of a fetch counts alike: one failed attempt.
        }
        finish(flight, std::move(body));
        // Set only after finish returns. finish can start a retry, whose reapFetchThreads runs on
        // this very thread and would join it to itself if the flag were already set.
        done->store(true);
    });
    fetchThreads_.push_back({std::move(done), std::move(thread)});
    return flight;
}

void WebsiteCleanupBrakeStore::reapFetchThreads() {
    for (auto fetching = fetchThreads_.begin(); fetching != fetchThreads_.end();) {
        if (fetching->done->load()) {
            // Going joins it, at once: its fetch has ended.
            fetching = fetchThreads_.erase(fetching);
        } else {
            ++fetching;
        }
    }
}

// Called by both the deadline and the fetch thread; decide lets only the first through. A body
// that arrives after the deadline is dropped.
void WebsiteCleanupBrakeStore::finish(const std::shared_ptr<BrakeRefreshFlight>& flight,
                                      std::optional<std::string> body) {
    std::optional<BrakeTimer::Id> deadline;
    if (!flight->decide(deadline)) return;
    // If the deadline itself won, its id is already gone from the timer and the cancel does
    // nothing.
    if (deadline) timer_->cancel(*deadline);
    complete(flight, std::move(body));
}

void WebsiteCleanupBrakeStore::complete(const std::shared_ptr<BrakeRefreshFlight>& flight,
                                        std::optional<std::string> body) {
    std::optional<CleanupBrakeSnapshot> snapshot;
    if (body) {
        try {
            snapshot = decodeBody(*body);
        } catch (const std::exception&) {
            // A refused body counts as a failed attempt below.
        }
    }
    // Attempts never overlap, so the file is written outside the lock without racing another
    // answer, and readers of the brake never wait for the disk.
    const Timestamp receivedAt = now_();
    // Only a body that decoded is saved, so a refused one never replaces a good file. Its exact
    // bytes are kept as Base64, and load puts them through the same decodeBody.
    if (snapshot) {
        try {
            json::Value saved = json::Value::object();
            saved["receivedAt"] = json::encode(receivedAt, json::Encoder::plain());
            saved["body"] = BrakeBase64::encode(*body);
            AtomicFile::write(file_, json::Encoder::plain().serialize(saved));
        } catch (const std::exception&) {
            // The answer holds in memory; the next start reads whatever file is left.
        }
    }
    Lock lock(mutex_);
    if (closing_) {
        lock.unlock();
        // Waiters in refreshIfStale must be released even when the result is discarded.
        flight->markCompleted();
        return;
    }
    std::function<void()> changed;
    if (snapshot) {
        lastAnswer_ = receivedAt;
        auto applicable = CleanupBrakeSnapshot::applicableRules(version_, build_, snapshot->rules);
        // An answer that leads to the same rules counts as a success but does not call the
        // callback.
        if (applicable != rules_) {
            setRules(std::move(applicable), lock);
            changed = onRulesChange_;
        }
        failures_ = 0;
    } else {
        // Five is enough, since the delay in schedulePeriodic has reached its one-hour cap by
        // then.
        failures_ = std::min(failures_ + 1, 5);
    }
    // Cleared before the retry, or fetchNow would hand back this finished flight.
    flight_.reset();
    bool retry = false;
    if (retryAfterNetworkReturn_) {
        retryAfterNetworkReturn_ = false;
        // A success has just set failures_ to 0, so this retries only when the attempt failed. The
        // retry's own completion then schedules the periodic fetch.
        retry = failures_ > 0;
    }
    if (retry) {
        fetchNow(lock);
    } else if (started_) {
        schedulePeriodic(lock);
    }
    lock.unlock();
    // Told before the flight ends: whoever waits on the refresh finds the change already reported.
    if (changed) changed();
    flight->markCompleted();
}

void WebsiteCleanupBrakeStore::schedulePeriodic(Lock&) {
    if (periodic_) timer_->cancel(*periodic_);
    // One hour after a success. After one to five failures in a row the wait is 300, 600, 1200,
    // 2400 and then 3600 seconds, the last cut down from 4800.
    const auto delay = failures_ == 0
                           ? std::chrono::seconds(3600)
                           : std::min(std::chrono::seconds(300) * (1 << (failures_ - 1)), std::chrono::seconds(3600));
    const auto generation = ++periodicGeneration_;
    periodic_ = timer_->schedule(delay, [this, generation] {
        {
            const std::lock_guard lock(mutex_);
            // A timer re-armed since, or cancelled while this action was on its way, is stale.
            if (generation != periodicGeneration_ || closing_) return;
            periodic_.reset();
        }
        // Outside the block above, because trigger takes the mutex itself.
        trigger(CleanupBrakeTrigger::periodic);
    });
}

// Blocks until the attempt, new or already running, has been completed. It looks at the last
// answer rather than the last attempt, so a recent failure does not count as fresh.
void WebsiteCleanupBrakeStore::refreshIfStale() {
    std::shared_ptr<BrakeRefreshFlight> flight;
    {
        Lock lock(mutex_);
        if (attemptedWithin(lastAnswer_, std::chrono::seconds(900))) return;
        flight = fetchNow(lock);
    }
    // Waits without the mutex, which complete needs to finish the flight.
    if (flight) flight->waitUntilCompleted();
}

bool WebsiteCleanupBrakeStore::attemptedWithin(const std::optional<Timestamp>& time, std::chrono::seconds span) const {
    if (!time) return false;
    const auto elapsed = now_() - *time;
    // A negative span means the clock was set back, and counts as not recent. With a time of 14:00
    // and a clock now at 13:00 the fetch goes ahead, instead of being held back until the clock
    // catches up.
    return elapsed >= std::chrono::seconds(0) && elapsed < span;
}

// The one place that changes rules_, so brake_ always matches it.
void WebsiteCleanupBrakeStore::setRules(std::vector<CleanupBrakeRule> rules, Lock&) {
    rules_ = std::move(rules);
    brake_ = evaluate(rules_);
}

std::optional<CleanupBrake> WebsiteCleanupBrakeStore::brake() const {
    const std::lock_guard lock(mutex_);
    return brake_;
}

std::vector<CleanupBrakeRule> WebsiteCleanupBrakeStore::rules() const {
    const std::lock_guard lock(mutex_);
    return rules_;
}

std::optional<Timestamp> WebsiteCleanupBrakeStore::lastAnswer() const {
    const std::lock_guard lock(mutex_);
    return lastAnswer_;
}

int WebsiteCleanupBrakeStore::failures() const {
    const std::lock_guard lock(mutex_);
    return failures_;
}

// Applies to fetched and saved bodies alike: 131,072 bytes pass and 131,073 throw. load then
// ignores the file, and complete counts a failed attempt.
CleanupBrakeSnapshot WebsiteCleanupBrakeStore::decodeBody(std::string_view body) {
    if (body.size() > CleanupBrakeHTTP::maxBodyBytes) {
        throw CleanupBrakeFetchError(CleanupBrakeFetchError::Kind::dataLengthExceedsMaximum,
                                     CleanupBrakeHTTP::bodyTooLongMessage());
    }
    return CleanupBrakeSnapshot::decode(body);
}

// A rule for the whole version wins wherever it stands in the list, and the single sources are
// then left out. Otherwise the sources of all rules are merged: {a, b} and {b, c} give a, b and c
// once each. No rules give no brake.
std::optional<CleanupBrake> WebsiteCleanupBrakeStore::evaluate(const std::vector<CleanupBrakeRule>& rules) {
    for (const auto& rule : rules) {
        if (std::holds_alternative<CleanupBrakeRule::Scope::All>(rule.scope.value)) {
            return CleanupBrake{.wholeVersion = L::cleanupBrake::wholeReason(), .sources = {}};
        }
    }
    CleanupBrake brake;
    for (const auto& rule : rules) {
        const auto* sources = std::get_if<CleanupBrakeRule::Scope::Sources>(&rule.scope.value);
        if (sources == nullptr) continue;
        for (const auto& id : sources->ids) brake.sources.try_emplace(ProviderID(id), L::cleanupBrake::sourceReason());
    }
    if (brake.sources.empty()) return std::nullopt;
    return brake;
}

}  // namespace qm
