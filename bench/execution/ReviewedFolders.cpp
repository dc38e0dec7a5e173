/*
 * Builds folders of small files on disk, turns them into a DeletionPlan, and supplies the services
 * and options an engine needs to run that plan. The folders are never listed to find them: make
 * and plan derive the same paths from parent, stem and number, so both need the same three
 * arguments and make has to run first. The ProtectionEngine passed to plan and the one services
 * builds should come from the same home, so that planning and running judge by the same profile.
 */
#include "ReviewedFolders.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/FreeSpaceMeter.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/removal/RemovalRecord.h"
#include "core/system/SystemProcessInspector.h"

namespace qm::bench::ReviewedFolders {

namespace {

// With the default of 9 subfolders a folder holds 90 files, 18,000 bytes of data in all.
constexpr int filesPerSubfolder = 10;

}  // namespace

// Folders that already exist are reused and their files truncated and rewritten, so calling again
// after a partial removal fills the gaps.
void make(const std::string& parent, int count, int subfolders, const std::string& stem) {
    const std::string data(200, 'x');
    for (int folder = 0; folder < count; ++folder) {
        const auto root = parent + "/" + stem + std::to_string(folder);
        std::filesystem::create_directories(root);
        for (int sub = 0; sub < subfolders; ++sub) {
            const auto dir = root + "/d" + std::to_string(sub);
            std::filesystem::create_directories(dir);
            for (int file = 0; file < filesPerSubfolder; ++file) {
                if (!(std::ofstream(dir + "/f" + std::to_string(file)) << data)) {
                    throw std::runtime_error("cannot write in " + dir);
                }
            }
        }
    }
}

DeletionPlan plan(const std::string& parent, int count, const ProtectionEngine& protection, DeletionMethod method,
                  const std::string& stem) {
    DeletionPlan plan;
    // Each call gives a new id, even for the same folders.
    plan.id = Uuid::random();
    for (int folder = 0; folder < count; ++folder) {
        const auto path = parent + "/" + stem + std::to_string(folder);
        const auto result = DirectoryMeasurer{}.measure(
            path, MeasureOptions::standard(), nullptr,
            std::make_shared<DescendantPolicy>(protection.descendantPolicy(path, ContentRole::generic, {})), {}, false);
        PlanItem item{CandidateID{path},
                      ProviderID("developmentCaches"),
                      CandidateKind{CandidateKind::Path{path}},
                      LocalizedMessage::verbatim(path),
                      path,
                      method};
        // Reads the path itself without following a link, so a link standing there would give the
        // link's own identity.
        item.identity = lstatIdentity(path);
        item.reviewed = ReviewedContent::fromInspection(result.inspection);
        plan.items.push_back(std::move(item));
    }
    // Computed once the last item is in, since it covers the items: a later change to them needs a
    // new digest.
    plan.digest = DeletionPlan::computeDigest(plan.items);
    return plan;
}

ProtectionEngine protection(const std::string& home) {
    return ProtectionEngine(MusicProductionProfile::profile(home), {}, home);
}

void keepRemovalRecords(const std::string& work) { RemovalRecord::useFolder(work + "/removal-records"); }

ExecutionEngine::Services services(const std::string& home, const std::string& work) {
    return ExecutionEngine::Services{
        .user = UserIdentity{static_cast<std::uint32_t>(::geteuid()), 0, "bench", home, false},
        .protection = protection(home),
        .processes = std::make_shared<SystemProcessInspector>(),
        .freeSpace = std::make_shared<FreeSpaceMeter>(),
        .journal = std::make_shared<ExecutionJournal>(work + "/execution-journal.jsonl"),
        .tools = nullptr,
        .checkPrecondition = {},
        .clock = [] { return std::chrono::system_clock::now(); },
        .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
    };
}

ExecutionOptions options(const std::string& home) {
    // The values are matched to the members by position, so adding or reordering a member of
    // ExecutionOptions means revisiting this list.
    return ExecutionOptions{
        "/", std::nullopt,    nullptr, nullptr, home,         std::nullopt, MeasureOptions::standard(),
        {},  RemovalPolicy{}, 5.0,     {},      std::nullopt, std::nullopt, {}};
}

}  // namespace qm::bench::ReviewedFolders
