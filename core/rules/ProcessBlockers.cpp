/*
 * Finds reasons in a process snapshot not to touch a unit. Three questions are asked in a fixed
 * order: does a process run from inside the unit, does a likely tool use its files, and does a
 * process of unknown program share a name with one of its executables. Each adds at most one
 * blocker, and an answer to one does not skip the others. If the snapshot itself is unavailable, a
 * single blocker replaces all three. The file-use question goes through a query passed in by the
 * caller.
 */
#include "core/rules/ProcessBlockers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";
// The process table keeps this many bytes of a long command name.
constexpr std::size_t cutNameLength = 15;

}  // namespace

// The two arguments are not interchangeable: name may be cut short, expected must be complete.
// "SourceKitServic", at 15 bytes, matches "SourceKitService", but "jav" does not match "java"
// because so short a name cannot have been cut.
bool processNameMatches(std::string_view name, std::string_view expected) {
    const std::string lowerExpected = lowercased(expected);
    if (lowercased(name) == lowerExpected) return true;
    // The length is tested before the marks are stripped. Fourteen readable bytes and one mark
    // make 17 bytes, which still counts as cut although only 14 remain afterwards.
    if (name.size() < cutNameLength) return false;
    while (name.ends_with(replacementCharacter)) name.remove_suffix(replacementCharacter.size());
    // A name made up only of marks would otherwise be an empty prefix and match every program.
    if (name.empty()) return false;
    return lowerExpected.starts_with(lowercased(name));
}

}  // namespace qm

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

// The programs that may be writing a unit of the shape, with the action shown beside a file-use
// blocker; none for shapes their owners cover instead.
struct FileUseTools {
    // Written out in full, since processNameMatches accepts a cut name only on the process side.
    std::vector<std::string> programs;
    LocalizedMessage action;
};

// Maps the unit's shape to its likely writers. An empty result makes fileUseBlocker return without
// asking the query at all.
std::optional<FileUseTools> fileUseTools(const CleanupUnit::Shape& shape) {
    if (shape.is<CleanupUnit::NodeBinary>() || shape.is<CleanupUnit::NodeSource>()) {
        return FileUseTools{{"curl", "wget", "tar", "bsdtar", "xz", "gzip", "shasum", "sha256sum", "openssl"},
                            messages::fileUseNodeAction()};
    }
    if (shape.is<CleanupUnit::MaestroCache>()) {
        return FileUseTools{{"xcodebuild", "XCBBuildService", "SWBBuildService", "swift-frontend", "swift-driver",
                             "clang", "ld", "sourcekit-lsp", "SourceKitService", "maestro"},
                            messages::fileUseMaestroAction()};
    }
    if (shape.is<CleanupUnit::FirebaseJar>() || shape.is<CleanupUnit::FirebaseZip>()) {
        return FileUseTools{{"java", "node", "firebase"}, messages::fileUseFirebaseAction()};
    }
    if (const auto* program = std::get_if<CleanupUnit::FirebaseProgram>(&shape.value)) {
        // The program's own process is expected under its product and version joined by a hyphen,
        // so product "p" and version "1.2" give "p-1.2".
        return FileUseTools{{"java", "node", "firebase", program->product + "-" + program->version},
                            messages::fileUseFirebaseAction()};
    }
    return std::nullopt;
}

// The user's processes, in snapshot order, whose name matches one of the programs; each once.
std::vector<RunningProcess> usersProcessesNamed(const ProcessSnapshot& snapshot, std::uint32_t userID,
                                                const std::vector<std::string>& programs) {
    std::vector<RunningProcess> selected;
    for (const auto& process : snapshot.processes) {
        // Only the given user's processes go to the file-use query; programUnknownBlocker, by
        // contrast, looks at the processes of all users.
        if (process.uid != userID) continue;
        if (std::ranges::any_of(
                programs, [&](const std::string& program) { return processNameMatches(process.name, program); })) {
            selected.push_back(process);
        }
    }
    return selected;
}

// Returns the first reason found. Being unable to observe the files blocks just as real use does,
// with a message of its own. For a Maestro cache a second query follows, but only when the first
// one reported neither.
std::optional<LocalizedMessage> fileUseBlocker(const CleanupUnit& unit, const ProcessSnapshot& snapshot,
                                               std::uint32_t userID, std::string_view home,
                                               const FileUseQuery& fileUse) {
    const auto tools = fileUseTools(unit.shape);
    if (!tools) return std::nullopt;
    // The query is made even when no process matched and the list is empty.
    const FileUse use = fileUse(unit.path, usersProcessesNamed(snapshot, userID, tools->programs));
    if (const auto* used = std::get_if<FileUse::Used>(&use.value)) {
        return messages::fileUseUsed(used->by, used->pid, tools->action);
    }
    if (const auto* unobservable = std::get_if<FileUse::Unobservable>(&use.value)) {
        return messages::fileUseUnobservable(unobservable->message, tools->action);
    }
    // For the other shapes a clear answer about the unit's own path is enough.
    if (!unit.shape.is<CleanupUnit::MaestroCache>()) return std::nullopt;
    // Maestro itself runs on Java and holds its files in ~/.maestro while a flow runs.
    const FileUse maestro = fileUse(std::string(home) + "/.maestro", usersProcessesNamed(snapshot, userID, {"java"}));
    if (const auto* used = std::get_if<FileUse::Used>(&maestro.value)) {
        return messages::fileUseMaestroRunning(used->by, used->pid);
    }
    if (const auto* unobservable = std::get_if<FileUse::Unobservable>(&maestro.value)) {
        return messages::fileUseMaestroUnobservable(unobservable->message);
    }
    return std::nullopt;
}

// The names of the unit's executable regular files (any execute bit); the unit itself by its own name.
std::set<std::string> executableNames(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest) {
    std::set<std::string> names;
    for (const auto& [relative, identity] : manifest) {
        // The octal mask 0111 covers the execute bits of owner, group and others: mode 0644 gives
        // 0 and is skipped, mode 0700 gives 0100 and is kept.
        if (identity.fileType != FileType::regular || (identity.mode & 0111) == 0) continue;
        // The empty key is the unit itself, which is how a unit that is a single file gets a name.
        const std::string& path = relative.empty() ? unit.path : relative;
        // A key without a slash is kept whole, because npos plus 1 wraps to 0. Equal names in
        // different folders become one entry in the set.
        names.insert(path.substr(path.rfind('/') + 1));
    }
    return names;
}

// A process without a known program path cannot be placed inside or outside the unit by path, so
// its name is compared with those of the unit's executables. A match may be a coincidence, but it
// blocks all the same, and the first one found is the one reported.
std::optional<LocalizedMessage> programUnknownBlocker(const CleanupUnit& unit,
                                                      const MeasurementResult::Manifest& manifest,
                                                      const ProcessSnapshot& snapshot) {
    const auto names = executableNames(unit, manifest);
    // Without an executable file in the unit there is nothing to compare, whatever the snapshot
    // holds.
    if (names.empty()) return std::nullopt;
    for (const auto& process : snapshot.processes) {
        // Processes with a known path are left to the path test in processBlockers.
        if (process.executablePath) continue;
        if (std::ranges::any_of(names,
                                [&](const std::string& name) { return processNameMatches(process.name, name); })) {
            return messages::processProgramUnknown(process.name, process.pid);
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<LocalizedMessage> processBlockers(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                              const ProcessSnapshot& snapshot, std::uint32_t userID,
                                              std::string_view home, const FileUseQuery& fileUse) {
    // Without a process list nothing can be ruled out: this one blocker stands for all the others.
    if (const auto* unavailable = std::get_if<ProcessObservation::Unavailable>(&snapshot.observation.value)) {
        return {messages::processListUnavailable(unavailable->message)};
    }
    std::vector<LocalizedMessage> blockers;
    // This test gets the whole snapshot, not only the user's own processes.
    if (const auto inside = processRunningFrom(unit.path, snapshot.processes)) {
        blockers.push_back(messages::processRunningFromInside(inside->name, inside->pid));
    }
    if (auto blocker = fileUseBlocker(unit, snapshot, userID, home, fileUse)) blockers.push_back(std::move(*blocker));
    if (auto blocker = programUnknownBlocker(unit, manifest, snapshot)) blockers.push_back(std::move(*blocker));
    return blockers;
}

std::vector<LocalizedMessage> processBlockers(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                                              const ProcessSnapshot& snapshot, std::uint32_t userID,
                                              std::string_view home, const ProcessInspecting& inspector) {
    // Wraps the inspector as a query. Capturing it by reference is enough, because the query is
    // called only while this call runs and is not kept.
    return processBlockers(unit, manifest, snapshot, userID, home,
                           [&inspector](std::string_view folder, const std::vector<RunningProcess>& processes) {
                               return inspector.fileUse(folder, processes);
                           });
}

// Feeds the Check's own environment into the search and moves each blocker over in the order
// found, so the Check lists them in that order.
void addProcessBlockers(Check& check) {
    const RuleEnvironment& env = check.env;
    for (auto& blocker :
         processBlockers(check.unit, check.manifest, env.processes, env.userID, env.home, env.fileUse)) {
        check.addBlocker(std::move(blocker));
    }
}

}  // namespace qm::CleanupRules
