/*
 * Searches the project roots and the home folder for runner folders and turns what it finds in
 * them into candidates. scan lists each root and passes each folder that isRunnerFolder accepts to
 * scanRunner, which first gathers a RunnerFacts and then hands it to emitCandidates. All
 * candidates of one runner therefore rest on the same facts about version, link and processes. The
 * methods are static or const and share no changing state; the sets that prevent repeats live
 * inside a single scan.
 */
#include "core/providers/runner/ActionsRunnerProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <set>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/SmallFile.h"
#include "core/scan/ProviderRegistry.h"
#include "core/scan/SourceListing.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {

namespace {

namespace runner = L::core::actionsRunner;

bool exists(const std::string& path) { return lstatIdentityIfPresent(path).has_value(); }

// The length of a run of decimal digits at `from`.
std::size_t digitsAt(std::string_view text, std::size_t from) {
    // Counts ASCII digits only, and gives 0 when `from` is at or past the end of the text.
    std::size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - from;
}

// The version of the first "Runner.Listener/" or "Runner.Worker/" followed by three dot-separated
// runs of digits: what the pattern Runner\.(?:Listener|Worker)/(\d+\.\d+\.\d+) captures first.
std::optional<std::string> firstRunnerVersion(std::string_view text) {
    constexpr std::string_view prefix = "Runner.";
    // A failed match resumes one character further on, so a later one can still succeed:
    // "Runner.Listener/x Runner.Worker/2.311.0" gives "2.311.0".
    for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        std::size_t cursor = at + prefix.size();
        bool named = false;
        for (const std::string_view process : {"Listener/", "Worker/"}) {
            if (text.substr(cursor).starts_with(process)) {
                cursor += process.size();
                named = true;
                break;
            }
        }
        if (!named) continue;
        const std::size_t start = cursor;
        bool complete = true;
        for (int part = 0; part < 3 && complete; ++part) {
            const std::size_t digits = digitsAt(text, cursor);
            // The first two parts need digits and a dot after them, the last only digits. For
            // "2.311.0" the cursor moves by 2, 4 and 1, so 7 characters are returned; "2.311"
            // fails for want of a second dot. Text after the third number is left out, so
            // "2.311.0-beta" also gives "2.311.0".
            complete = digits > 0 && (part == 2 || (cursor + digits < text.size() && text[cursor + digits] == '.'));
            cursor += digits + (part == 2 ? 0 : 1);
        }
        if (complete) return std::string(text.substr(start, cursor - start));
    }
    return std::nullopt;
}

// The last component of a link target, a trailing "/" ignored as a path's own name ignores it.
std::string_view targetName(std::string_view target) {
    while (target.size() > 1 && target.ends_with('/')) target.remove_suffix(1);
    return lastPathComponent(target);
}

ProcessOwner runnerOwner(const std::string& name, const std::string& root, bool blocksRemoval,
                         LocalizedMessage action) {
    ProcessOwner owner;
    owner.name = name;
    owner.nameContains = name;
    owner.executableWithin = root;
    owner.blocksRemoval = blocksRemoval;
    owner.action = std::move(action);
    return owner;
}

}  // namespace

ProviderDescriptor ActionsRunnerProvider::descriptor() const {
    // value() relies on the registry having an entry for providerID.
    return ProviderRegistry::descriptor(providerID).value();
}

void ActionsRunnerProvider::scan(const ScanContext& context, const Emit& emit) const {
    std::vector<std::string> searchRoots = context.scope.projectRoots;
    searchRoots.push_back(context.user.homeDirectory);
    std::set<std::string> listedRoots;
    // listedRoots holds expanded search roots and handled holds the folders found in them, so a
    // folder met through two listings is scanned once.
    std::set<std::string> handled;
    for (const auto& searchRoot : searchRoots) {
        const std::string expanded = context.expand(searchRoot);
        // An excluded folder is not read at all, not even listed; a root given twice is listed once.
        if (!exists(expanded) || context.isExcludedFromScan(expanded) || !listedRoots.insert(expanded).second) {
            continue;
        }
        const auto entries = SourceListing::listOrReport(context, expanded, providerID, emit);
        if (!entries) continue;
        // Each folder's markers are looked for from the root's descriptor, not along the whole path.
        const auto normalized = PathPolicy::normalized(expanded);
        // When the root cannot be normalized or opened this way, for instance because its last
        // component is a link, the descriptor stays closed. The scan still goes on, as
        // isRunnerFolder then checks whole paths.
        const FileDescriptor root(
            normalized ? ::open(normalized->c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC) : -1);
        for (const auto& entry : *entries) {
            if (entry.identity.fileType != FileType::directory) continue;
            if (context.isExcludedFromScan(entry.path) || !handled.insert(entry.path).second) continue;
            if (isRunnerFolder(root, entry.path)) {
                scanRunner(entry.path, context, emit);
            } else if (isRunnerName(entry.path)) {
                // Named as a runner but without markers that can be seen: when it cannot be read,
                // say so rather than let it pass for no runner at all.
                SourceListing::listOrReport(entry.path, providerID, emit);
            }
        }
    }
}

// Looks for the text anywhere in the lowercased name, so "My-Actions-Runner-2" matches too.
bool ActionsRunnerProvider::isRunnerName(const std::string& path) {
    const std::string name = lowercased(lastPathComponent(path));
    return name.find("actions-runner") != std::string::npos || name.find("actions_runner") != std::string::npos;
}

// A telling name is not enough: run.sh and bin must exist in either case, and a folder with
// another name also needs bin/Runner.Listener.
bool ActionsRunnerProvider::isRunnerFolder(const FileDescriptor& searchRoot, const std::string& path) {
    const bool relative = searchRoot.isOpen();
    const int folder = relative ? searchRoot.get() : AT_FDCWD;
    // With an open root only the last component is kept, so `path` must be a direct child of that
    // root: "/work/ci" is checked as "ci/run.sh". Otherwise the whole path is used with AT_FDCWD.
    const std::string base(relative ? lastPathComponent(path) : std::string_view(path));
    const auto has = [folder, &base](const char* inside) {
        EntryStatus status;
        return EntryStatus::read(folder, (base + inside).c_str(), status) == 0;
    };
    if (!isRunnerName(path) && !has("/bin/Runner.Listener")) return false;
    return has("/run.sh") && has("/bin");
}

void ActionsRunnerProvider::scanRunner(const std::string& root, const ScanContext& context, const Emit& emit) {
    context.control->checkpoint();
    emitCandidates(facts(root, context), context, emit);
}

// Missing pieces do not stop the gathering. They leave fields empty, and an unknown active version
// is recorded as evidence of low confidence.
RunnerFacts ActionsRunnerProvider::facts(const std::string& root, const ScanContext& context) {
    RunnerFacts facts;
    facts.root = root;
    facts.runnerName = std::string(lastPathComponent(root));
    // Version files in an excluded folder are not read.
    if (!context.isExcludedFromScan(root + "/bin")) facts.activeVersion = activeVersion(root);
    facts.externalsLinkTarget = externalsLinkTarget(root + "/externals");
    // These are the places the active version is judged from: the two files activeVersion reads
    // and the link externalsLinkTarget reads. One that is absent is still recorded, with no
    // identity.
    for (const char* source : {"/bin/Runner.Listener.deps.json", "/bin/Runner.Worker.deps.json", "/externals"}) {
        facts.versionSources.entries.push_back({root + source, lstatIdentityIfPresent(root + source)});
    }
    const EvidenceSource filesystem{EvidenceSource::Filesystem{}};
    if (facts.activeVersion) {
        facts.baseEvidence.push_back({runner::evidenceActiveVersion(*facts.activeVersion),
                                      runner::evidenceActiveVersionSource(), filesystem, Confidence::high,
                                      std::nullopt});
    } else {
        facts.baseEvidence.push_back(
            {runner::evidenceActiveVersionUnknown(), std::nullopt, filesystem, Confidence::low, std::nullopt});
    }
    if (facts.externalsLinkTarget) {
        facts.baseEvidence.push_back({runner::evidenceExternalsSymlink(*facts.externalsLinkTarget), std::nullopt,
                                      filesystem, Confidence::high, std::nullopt});
    }
    // A running worker means a job is in progress, so its owner blocks removal. The listener
    // merely shows that the runner is online, so it does not block and leads to a note instead.
    facts.workerOwner = runnerOwner("Runner.Worker", root, true, runner::ownerActionJobRunning());
    facts.listenerOwner = runnerOwner("Runner.Listener", root, false, runner::ownerActionListenerOnline());
    const auto listeners = running(facts.listenerOwner, context.processes->runningProcesses());
    // Only the first matching listener's process ID goes into the note, even when several are
    // running.
    if (!listeners.empty()) facts.onlineNote = runner::uncertaintyOnline(std::to_string(listeners.front().pid));
    return facts;
}

std::optional<std::string> ActionsRunnerProvider::activeVersion(const std::string& root) {
    const auto normal = PathPolicy::normalized(root);
    if (!normal) return std::nullopt;
    FileDescriptor bin;
    try {
        // Reached from the runner folder without following a link, as is each file read in it.
        bin = openFolderChain(*normal + "/bin", *normal);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
    // The order matters: the worker's file is consulted only when the listener's gives no version.
    for (const char* name : {"Runner.Listener.deps.json", "Runner.Worker.deps.json"}) {
        const auto bytes = readSmallFile(bin.get(), name, largestVersionFile);
        if (!bytes) continue;
        const std::string text(bytes->begin(), bytes->end());
        // Repair changes the text only when it is ill-formed, so a difference means invalid UTF-8
        // and the whole file is passed over.
        if (utf8Repaired(text) != text) continue;
        if (auto version = firstRunnerVersion(text)) return version;
    }
    return std::nullopt;
}

std::optional<std::string> ActionsRunnerProvider::externalsLinkTarget(const std::string& path) {
    std::array<char, 1024> buffer{};
    // readlink adds no terminating null, so the text is built from the returned length, at most
    // 1023 bytes. It returns -1 for a missing path or something that is no link, and both count as
    // no target.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::nullopt;
    return utf8Repaired(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

// When the runner folder cannot be listed, nothing is offered for it, not even its update staging.
void ActionsRunnerProvider::emitCandidates(const RunnerFacts& facts, const ScanContext& context, const Emit& emit) {
    const auto entries = SourceListing::listOrReport(facts.root, providerID, emit);
    if (!entries) return;
    const auto offer = [&](const CandidateFactory::PathDescription& description) {
        // The factory may give no candidate for a description, and then nothing is emitted.
        if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    };
    // The dot is part of the prefix, so the plain "externals" entry is passed over and only
    // versioned folders are considered.
    constexpr std::string_view prefix = "externals.";
    for (const auto& entry : *entries) {
        const std::string_view name = lastPathComponent(entry.path);
        if (entry.identity.fileType != FileType::directory || !name.starts_with(prefix)) continue;
        const std::string version(name.substr(prefix.size()));
        // Either sign is enough. For "externals.2.311.0" the version is "2.311.0", compared with
        // the deps files' version, while the link's target is compared with the full name. If the
        // two signs disagree, both folders are treated as active.
        const bool active = (facts.activeVersion && *facts.activeVersion == version) ||
                            (facts.externalsLinkTarget && targetName(*facts.externalsLinkTarget) == name);
        offer(externalsDescription(facts, entry.path, version, active));
    }
    // Update staging is offered once per runner, whether or not the active version is known.
    if (exists(facts.root + "/_work/_update")) offer(updateStagingDescription(facts));
}

}  // namespace qm
