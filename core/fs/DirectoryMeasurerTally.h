#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fs/DirectoryMeasurer.h"
#include "core/fs/FileIdentity.h"
#include "core/model/ContentDigest.h"
#include "core/model/ProtectedMatch.h"
#include "core/model/SizeMeasurement.h"
#include "core/plugins/PluginLinkRules.h"
#include "core/protection/DescendantPolicy.h"
#include "core/protection/DirectoryContext.h"

namespace qm {

// What one walk counts for every entry it takes, and the steps that count it, in the order the
// walk runs them: countEntry, recordEntry, judgeEntry, then, inside a plug-in bundle,
// recordBundleEntry and recordLink. Private to one walk thread; nothing here locks or fails.
struct DirectoryMeasurer::Tally {
    // Starts empty: no totals, basis measured, an empty digest, a manifest only when asked for.
    // `policy` (may be null) outlives the tally.
    Tally(std::int64_t maxMatchesRecorded, bool recordManifest, const DescendantPolicy* policy);

    // Adds one entry to the size. A regular file with several links counts once, at its first
    // link met (by inode: every counted entry lies on the root's device), and its allocated bytes
    // are remembered for linkedFiles unless it is cloud-only. A folder adds no logical bytes; a
    // cloud-only file adds no allocated bytes.
    void countEntry(const FileIdentity& identity);
    // Folds the entry into the digest and, when kept, the manifest (the root's path is "").
    void recordEntry(const FileIdentity& identity, const std::string& relativePath);
    // Asks the policy about the entry (a no-op without one) and keeps a protected or review match;
    // inside a plug-in bundle a review match is protected, its reason followed by " " and the
    // keeps-whole-bundle text. A regular file that is not cloud-only is also reviewed as an archive.
    void judgeEntry(const std::string& path, const std::string& name, const FileIdentity& identity,
                    const DirectoryContext& context);
    // Keeps what an archive or disk image at the path adds (see archiveReviewMatch) like the
    // matches of entries; a no-op without a policy.
    void reviewArchive(const std::string& path, const std::string& name, const DirectoryContext& context);
    // Counts a match and keeps it as an example while fewer than maxMatchesRecorded are kept.
    static void noteMatch(ProtectedMatch match, std::int64_t& count, std::vector<ProtectedMatch>& examples,
                          std::int64_t limit);

    // Whether the walk inspects a plug-in bundle, whose entries and links are recorded.
    bool inspectsPluginBundle() const { return inspectsPluginBundle_; }
    void recordBundleEntry(const std::string& relativePath) { bundlePaths.push_back(relativePath); }
    // Reads the target of the link `name` in the open folder `parentFD` (at most 1024 bytes,
    // ill-formed UTF-8 repaired; none when it cannot be read), never following it.
    void recordLink(const std::string& name, int parentFD, const std::string& relativePath);
    // The bundle's links that keep it whole become protected matches (bundlePath is the root's).
    void closePluginBundle(const std::string& bundlePath);

    SizeMeasurement size;
    std::unordered_set<std::uint64_t> seenInodes;  // counted regular files with several links
    std::map<std::uint64_t, std::uint64_t> linkBytes;  // their inodes to their allocated bytes
    ContentDigest digest;
    std::optional<MeasurementResult::Manifest> manifest;
    std::int64_t protectedCount = 0;
    std::vector<ProtectedMatch> protectedExamples;
    std::int64_t reviewCount = 0;
    std::vector<ProtectedMatch> reviewExamples;
    std::vector<std::string> bundlePaths;
    PluginRules::LinkTargets links;

private:
    void noteReview(ProtectedMatch match);

    std::int64_t maxMatchesRecorded_;
    const DescendantPolicy* policy_;
    bool inspectsPluginBundle_;
};

}  // namespace qm
