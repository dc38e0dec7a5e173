#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/providers/runner/RunnerFacts.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "actionsRunner": a self-hosted GitHub Actions runner's externals of versions it
// no longer runs, and its update staging, in runner folders directly inside the project roots
// and the home folder. The active externals are shown but never offered; without a known active
// version old externals are held for manual review. Emits candidates, and a coverage row only for
// a search root or runner folder that is there but cannot be read.
class ActionsRunnerProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"actionsRunner"};
    // A version file larger than this is not read: a runner's deps files are far smaller.
    static constexpr std::uint64_t largestVersionFile = 16ULL << 20;

    // The registry's entry for "actionsRunner".
    ProviderDescriptor descriptor() const override;
    // Throws CancellationError from the checkpoint before each runner folder or from the
    // candidate factory; candidates emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // Gathers the facts of the runner folder at `root`, then emits its candidates.
    static void scanRunner(const std::string& root, const ScanContext& context, const Emit& emit);
    // The first "Runner.Listener/x.y.z" or "Runner.Worker/x.y.z" version in the listener's deps
    // file, else in the worker's. A file that is missing, no regular file, reached through a link,
    // larger than largestVersionFile, unreadable or not UTF-8 counts as giving none.
    static std::optional<std::string> activeVersion(const std::string& root);
    // The target stored in the link at `path` (ill-formed UTF-8 repaired); none when it is no link.
    static std::optional<std::string> externalsLinkTarget(const std::string& path);
    // The facts of the runner folder at `root`, with the processes running now.
    static RunnerFacts facts(const std::string& root, const ScanContext& context);

    // The descriptions of the runner's candidates.
    static CandidateFactory::PathDescription externalsDescription(const RunnerFacts& facts, const std::string& path,
                                                                  const std::string& version, bool active);
    static CandidateFactory::PathDescription updateStagingDescription(const RunnerFacts& facts);

private:
    // Whether the folder's name says it is a runner folder ("actions-runner", "actions_runner").
    static bool isRunnerName(const std::string& path);
    // Whether the child folder at `path` of a search root, open at `searchRoot` (or not open: then
    // by the whole path), is a runner folder, by its name or its markers.
    static bool isRunnerFolder(const FileDescriptor& searchRoot, const std::string& path);
    static void emitCandidates(const RunnerFacts& facts, const ScanContext& context, const Emit& emit);
};

}  // namespace qm
