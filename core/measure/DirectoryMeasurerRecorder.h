#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/DirectoryContext.h"
#include "core/fs/EntryJudging.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolder.h"
#include "core/model/ContentDigest.h"
#include "core/model/FileIdentity.h"
#include "core/model/ProtectedMatch.h"

namespace qm {

// What a walk records of every entry it counts: the content digest, the manifest, the protection
// verdicts with the archive review, and inside a plug-in bundle the entries' paths. Used by one
// thread at a time (the walk thread, or its recording thread); nothing here locks, and nothing
// touches the disk but the archive review.
struct DirectoryMeasurer::Recorder {
    // Starts empty: an empty digest, a manifest only when asked for. `judging` (may be null)
    // outlives the recorder.
    Recorder(std::int64_t maxMatchesRecorded, bool recordManifest, const EntryJudging* judging);

    // Records the entry `index` of the folder: what recordEntry does (its manifest entry numbered
    // next, see Folder::node; its digest comes with the folder's), judgeEntry and, inside a
    // plug-in bundle, its relative path among the bundle's entries.
    void record(const Folder& folder, std::size_t index);
    // Folds the entry into the digest and, when kept, the manifest (the root's path is "").
    void recordEntry(const FileIdentity& identity, const std::string& relativePath);
    // Asks the judging about the entry (a no-op without one) and keeps a protected or review match;
    // inside a plug-in bundle a review match is protected, its reason followed by " " and the
    // keeps-whole-bundle text. A regular file that is not cloud-only is also reviewed as an archive.
    void judgeEntry(const std::string& path, std::string_view name, const FileIdentity& identity,
                    const DirectoryContext& context);
    // Keeps what an archive or disk image at the path adds (see archiveReviewMatch) like the
    // matches of entries; a no-op without a judging.
    void reviewArchive(const std::string& path, std::string_view name, const DirectoryContext& context);
    // Counts a match and keeps it as an example while fewer than `limit` are kept.
    static void noteMatch(ProtectedMatch match, std::int64_t& count, std::vector<ProtectedMatch>& examples,
                          std::int64_t limit);

    // Whether the walk inspects a plug-in bundle, whose entries and links are recorded.
    bool inspectsPluginBundle() const { return inspectsPluginBundle_; }
    // Whether recording an entry only counts it: no manifest is kept and nothing is judged.
    bool countsOnly() const { return judging_ == nullptr && !manifest; }
    // The bundle's links (read by the walk) that keep it whole become protected matches.
    void closePluginBundle(const EntryJudging::LinkTargets& links, const std::string& bundlePath);

    ContentDigest digest;
    std::optional<MeasurementResult::Manifest> manifest;
    std::int64_t protectedCount = 0;
    std::vector<ProtectedMatch> protectedExamples;
    std::int64_t reviewCount = 0;
    std::vector<ProtectedMatch> reviewExamples;
    std::vector<std::string> bundlePaths;

private:
    void noteReview(ProtectedMatch match);

    std::int64_t maxMatchesRecorded_;
    const EntryJudging* judging_;
    bool inspectsPluginBundle_;
    ChildPathBuffer paths_;                       // the entries' full paths, one after the other
    std::optional<std::uint32_t> folderStarted_;  // the node of the folder `paths_` was started for
};

}  // namespace qm
