/*
 * Builds an AppModel on the production services of a fixture home, with fakes put in place of the
 * services a test scripts. The constructor fills the tree, makes the services, swaps in the fakes
 * and hands the result to the model; the destructor takes this down in reverse. The fake helper
 * guards its records with a mutex, as workers may call it while the test reads the counts.
 */
#include "tests/app/model/ModelTestServices.h"

#include "app/model/WorkerFlow.h"

#include <unistd.h>

namespace qm::testing {

FixtureModel::FixtureModel(std::unique_ptr<Localizer> language, const std::function<void(Dependencies&)>& adjust,
                           const std::function<void(FixtureTree&)>& prepare)
    : localizer(language ? std::move(language) : englishLocalizer()) {
    // The folder is there before `prepare` runs, so that callback can put files into it for the
    // services to find.
    tree.folder("home");
    if (prepare) prepare(tree);
    Dependencies services =
        AppServices::production(std::nullopt, fixtureOptions(tree.folder("home").string(), *localizer, log));
    services.plugins = plugins;
    services.brakeStore = brake;
    // A loaded machine may be slow to start the worker that asks the fake helper; a test of a
    // service manager that does not answer sets its own wait.
    services.helperAnswerWait = std::chrono::seconds{30};
    // Runs after the fakes and the wait are set, so `adjust` can override them too. The services
    // are moved into the model next, so the callback must not keep the reference.
    if (adjust) adjust(services);
    model = std::make_unique<AppModel>(std::move(services));
}

FixtureModel::~FixtureModel() {
    // The model goes before the wait. Members are destroyed only after this body, so the tree, log
    // and localizer still exist while workers finish.
    model.reset();
    WorkerFlow::workers().waitForDone(30'000);
}

PrivilegedResponse FakeHelper::perform(const PrivilegedRequest& request) {
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the answer is chosen, so a request that ends in a thrown error is still
        // listed.
        requests_.push_back(request);
    }
    if (const auto* error = std::get_if<std::exception_ptr>(&answer)) std::rethrow_exception(*error);
    return std::get<PrivilegedResponse>(answer);
}

bool FakeHelper::registerDaemon() {
    {
        const std::lock_guard lock(mutex_);
        // Counted first, so a registration that throws counts as well.
        ++registrations_;
    }
    if (registrationError) std::rethrow_exception(registrationError);
    return awaitsApproval;
}

void FakeHelper::unregisterDaemon() {
    // Shares the error scripted for registering, but is not counted.
    if (registrationError) std::rethrow_exception(registrationError);
}

LocalizedMessage FakeHelper::status() {
    // The wait comes before the lock; holding the mutex here would block requests() and
    // statusReads() on the test's thread. The read is therefore counted only once the manager
    // answers. Without a scripted future, valid() is false and nothing waits.
    if (managerAnswers.valid()) managerAnswers.wait();
    const std::lock_guard lock(mutex_);
    ++statusReads_;
    return statusText;
}

bool FakeHelper::isEnabled() {
    if (managerAnswers.valid()) managerAnswers.wait();
    return enabled;
}

std::vector<PrivilegedRequest> FakeHelper::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

int FakeHelper::registrations() const {
    const std::lock_guard lock(mutex_);
    return registrations_;
}

int FakeHelper::statusReads() const {
    const std::lock_guard lock(mutex_);
    return statusReads_;
}

BiometricsAvailability FakeAuthenticator::availability() { return BiometricsAvailability{}; }

AuthenticationOutcome FakeAuthenticator::authenticate(const std::string&) {
    ++requests_;
    return outcome;
}

AuthenticationOutcome FakeAuthenticator::authenticate(const LocalizedMessage&) {
    // Both overloads raise the same counter, so requests() gives their sum.
    ++requests_;
    return outcome;
}

std::unique_ptr<Localizer> englishLocalizer() {
    return std::make_unique<Localizer>(std::vector<std::string>{"en"}, std::map<std::string, StringTable>{},
                                       std::nullopt);
}

std::unique_ptr<Localizer> koreanLocalizer(std::unordered_map<std::string, std::string> entries) {
    std::map<std::string, StringTable> tables;
    tables.emplace("ko", StringTable::fromEntries(std::move(entries)));
    return std::make_unique<Localizer>(std::vector<std::string>{"ko"}, std::move(tables), std::nullopt);
}

AppServices::Options fixtureOptions(const std::string& home, Localizer& localizer, std::shared_ptr<LogSink> log) {
    // The options hold a plain pointer to the localizer, so it must outlive their use;
    // FixtureModel declares it before the model for that reason.
    return AppServices::Options{
        .home = home,
        .currentUser =
            [] {
                // The ids are those of the test process, while the home directory here differs
                // from the fixture's `home`.
                return UserIdentity{
                    .uid = getuid(), .gid = getgid(), .userName = "tester", .homeDirectory = "/nonexistent"};
            },
        .passwordPrompt = {},
        .localizer = &localizer,
        .log = std::move(log),
    };
}

}  // namespace qm::testing
