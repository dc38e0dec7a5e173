#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "core/apps/StaticAppInventory.h"
#include "core/concurrency/AsyncSemaphore.h"
#include "core/concurrency/ScanControl.h"
#include "core/model/Candidate.h"
#include "core/model/ScanEvent.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"
#include "core/scan/ScanCoordinator.h"
#include "core/scan/ScanEventStream.h"
#include "core/scan/ScanResults.h"
#include "core/system/StaticProcessInspector.h"

namespace qm::testing {

// Being an inline variable, this is one object for all files that include the header, and the
// clock lambda below can read it without a capture.
inline const Timestamp fixedNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// A scan context for a fixture home: the music profile for that home, no Always keep entries,
// no processes, two I/O permits and a fixed clock.
inline ScanContextFields contextFields(const std::string& home, ScanScope scope = {},
                                       std::vector<RunningProcess> processes = {}) {
    // A caller can alter these fields before building a ScanContext from them; makeContext uses
    // them as they are. The same home goes to the user, the music profile and the protection
    // engine, and the three have to agree. The ids are the real ones of the test process, so files
    // it creates belong to this user. Control and I/O budget are new for each call, so contexts do
    // not share them. Designated initializers must stay in the order in which the struct declares
    // its fields.
    return ScanContextFields{
        .user = UserIdentity{static_cast<std::uint32_t>(::getuid()), static_cast<std::uint32_t>(::getgid()), "tester",
                             home, false},
        .scope = std::move(scope),
        .protection = ProtectionEngine(MusicProductionProfile::profile(home), {}, home),
        .control = std::make_shared<ScanControl>(),
        .tools = nullptr,
        .processes = std::make_shared<StaticProcessInspector>(std::move(processes)),
        .apps = std::make_shared<StaticAppInventory>(std::vector<InstalledApp>{}),
        .measurer = DirectoryMeasurer{},
        .ioBudget = std::make_shared<AsyncSemaphore>(2),
        .now = [] { return fixedNow; },
        .hashCache = nullptr,
        .privileged = nullptr,
        .policy = {},
        .grantedRoots = std::nullopt,
        .advancedReviewControl = nullptr,
        .pluginLocations = std::nullopt,
        .cleanupRules = nullptr,
        .pluginRules = nullptr,
    };
}

inline ScanContext makeContext(const std::string& home, ScanScope scope = {},
                               std::vector<RunningProcess> processes = {}) {
    return ScanContext(contextFields(home, std::move(scope), std::move(processes)));
}

// Every event of a stream until it ends.
inline std::vector<ScanEvent> drain(ScanEventStream& stream) {
    // The loop ends only when next gives an empty value, so the stream has to be ended by whoever
    // fills it.
    std::vector<ScanEvent> events;
    while (auto event = stream.next()) events.push_back(std::move(*event));
    return events;
}

// A running process of the current user.
inline RunningProcess process(std::int32_t pid, std::string name,
                              std::optional<std::string> executable = std::nullopt) {
    // The user id is the one contextFields gives its user, so the process counts as that user's
    // own.
    return RunningProcess{pid, 1, static_cast<std::uint32_t>(::getuid()), std::move(name), std::move(executable)};
}

// A provider whose scan is a given function.
class FunctionProvider final : public CandidateProvider {
public:
    using Body = std::function<void(const ScanContext&, const Emit&)>;
    FunctionProvider(ProviderID id, Body body) : id_(std::move(id)), body_(std::move(body)) {}
    ProviderDescriptor descriptor() const override { return {id_, "title", "summary", Permission::none, "T"}; }
    // The body runs on the calling thread, and an exception it throws passes on to the caller.
    // Although scan is const, the body can change what it captured by reference, so state shared
    // between sources that run side by side needs its own synchronisation.
    void scan(const ScanContext& context, const Emit& send) const override { body_(context, send); }

private:
    ProviderID id_;
    Body body_;
};

inline std::shared_ptr<const CandidateProvider> provider(ProviderID id, FunctionProvider::Body body) {
    return std::make_shared<FunctionProvider>(std::move(id), std::move(body));
}

// A source that offers each of its folders through the candidate factory, with the methods
// given, and reports the coverage of each.
inline std::shared_ptr<const CandidateProvider> folderSource(ProviderID id, std::vector<std::string> folders,
                                                             std::vector<DeletionMethod> methods = {
                                                                 DeletionMethod{DeletionMethod::MoveToTrash{}}}) {
    // The captures are copies, because the provider outlives the arguments of this call.
    return provider(id, [id, folders, methods](const ScanContext& context, const CandidateProvider::Emit& send) {
        for (const auto& folder : folders) {
            // The control is consulted before each folder, not just once for the source.
            context.control->checkpoint();
            CandidateFactory::PathDescription description;
            description.provider = id;
            description.group = id.rawValue;
            description.path = folder;
            description.name = LocalizedMessage::verbatim(folder);
            description.itemClass = ItemClass::recreatable;
            description.priority = Priority::reviewFirst;
            description.recreatability = {Recreatability::Unknown{}};
            description.methods = methods;
            const auto candidate = CandidateFactory::makePathCandidate(description, context);
            // The folder is measured here for its coverage row, whether or not the factory gave a
            // candidate. A missing folder therefore still gets a row, but no candidate event.
            const auto measured = context.measure(folder, ContentRole::generic, {}, std::nullopt, false, false);
            // The row carries the expanded path: with home /h, "~/Library/Caches/app" is reported
            // as /h/Library/Caches/app. It is sent before the candidate of the same folder.
            send({ScanEvent::Coverage{CandidateFactory::coverage(context.expand(folder), id, measured, 0)}});
            if (candidate) send({ScanEvent::Candidate{*candidate}});
        }
    });
}

// The results of one scan of the sources (two at a time) with every event applied.
inline ScanResults scanResults(std::vector<std::shared_ptr<const CandidateProvider>> sources,
                               const ScanContext& context) {
    auto coordinator = std::make_shared<ScanCoordinator>(std::move(sources), 2);
    ScanResults results;
    // The generation has to be taken before the first event is applied, since apply refuses events
    // of any other scan.
    const auto generation = results.beginScan();
    auto stream = coordinator->start(context);
    while (auto event = stream->next()) EXPECT_TRUE(results.apply(*event, generation));
    // Waits for the coordinator after the stream has ended, so that the caller can take down its
    // context and fixture once this returns.
    coordinator->waitUntilFinished();
    return results;
}

// A candidate of a source with a path kind, selectable unless told otherwise.
inline Candidate candidate(const ProviderID& source, const std::string& path) {
    // Selection needs at least one deletion method and a class other than notInspected, so both
    // are set here. Nothing on disk is touched and the path need not exist. Tests that need two
    // distinct candidates give them different paths.
    CandidateFields fields;
    fields.providerID = source;
    fields.kind = {CandidateKind::Path{path}};
    fields.location = path;
    fields.itemClass = ItemClass::recreatable;
    fields.availableMethods = {{DeletionMethod::MoveToTrash{}}};
    return Candidate(std::move(fields));
}

}  // namespace qm::testing
