#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/ProcessOwner.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "finalCut": the Final Cut Pro libraries in Movies, Desktop, Documents and the
// project roots, each shown with its database and original media (protected) and its render,
// optimized and proxy media, offered only while every original they were made from is verified
// on this machine; beside them the library backups and the Motion Templates folder. The
// originals checks run again, through checkPrecondition, right before removal. Keeps nothing
// between scans. The library contents and the originals checks live in files of their own
// (FinalCutProviderLibrary.cpp, FinalCutProviderOriginals.cpp).
class FinalCutProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"finalCut"};

    // What an originals check found.
    struct OriginalsCheck {
        enum class Kind { generatedClip, original };

        std::int64_t verified = 0;               // clips whose originals all pass, or passing originals of the event
        std::int64_t total = 0;                  // clips, or originals of every event of the library
        std::vector<LocalizedMessage> problems;  // one per item that failed, in the order looked at
        Kind kind = Kind::generatedClip;

        // Nothing failed and at least one item was proven: the only test any user makes.
        bool isVerified() const { return problems.empty() && verified >= 1; }
        // Why the check passed or failed, naming at most the first two problems.
        LocalizedMessage message() const;

        bool operator==(const OriginalsCheck&) const = default;
    };

    // The registry's entry for "finalCut".
    ProviderDescriptor descriptor() const override;
    // Libraries, then backups, then Motion Templates. Throws CancellationError and what the
    // candidate factory throws; nothing after the failing step is looked at.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The candidates inside one library: database files and original media (protected), then
    // each event's generated media, held back unless its originals check passes. A library that
    // cannot be listed gives one coverage record.
    static void scanLibrary(const std::string& libraryPath, const ProcessOwner& owner, const ScanContext& context,
                            const Emit& emit);

    // Every clip of the generated folder has a same-named original (base name, extension and case
    // ignored) in the event's original media, and every such original passes. Paths of
    // `alsoRemoved` count as removable. Never throws.
    static OriginalsCheck checkClipOriginals(const std::string& generatedFolder, const std::string& originalsFolder,
                                             const std::string& libraryPath,
                                             const std::vector<std::string>& alsoRemoved);
    // Every original of every event of the library passes, and the event's own folder holds one
    // that does. Never throws.
    static OriginalsCheck checkLibraryOriginals(const std::string& libraryPath, const std::string& eventOriginalsFolder,
                                                const std::vector<std::string>& alsoRemoved);
    // The check a precondition names, run with the plan's target paths counted as removable:
    // none when it passes, else the check's explanation. For the execution engine.
    static std::optional<std::string> checkPrecondition(const ExecutionPrecondition& precondition,
                                                        const std::vector<std::string>& planTargets);

    // Items below the folder, four folder levels deep at most: files, links and package folders,
    // never hidden entries.
    static void collectFiles(const std::string& folder, int depth, std::vector<MeasuredEntry>& items);

private:
    // Offers the description through the candidate factory and emits what it returns.
    static void offer(const CandidateFactory::PathDescription& description, const ScanContext& context,
                      const Emit& emit);
};

}  // namespace qm
