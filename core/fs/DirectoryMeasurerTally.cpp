/*
 * Accumulates what a folder walk finds: sizes and counts, a digest with an optional manifest, and
 * matches that protect the folder or call for review. Entries are counted, recorded and judged by
 * separate methods, and the matches funnel through one helper that counts them and keeps a limited
 * number of examples. When the policy's role is a plug-in bundle, review matches are treated as
 * protected ones, and the collected links are judged together at the end.
 */
#include "core/fs/DirectoryMeasurerTally.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <variant>

#include "core/catalog/L.h"
#include "core/fs/Utf8Text.h"
#include "core/model/ArchiveReviewMatch.h"

namespace qm {
namespace {

constexpr std::size_t maxLinkTargetBytes = 1024;

// A missing total counts as zero, so a total becomes set with the first entry added to it.
ByteCount plus(const std::optional<ByteCount>& total, std::uint64_t bytes) {
    return ByteCount{total.value_or(ByteCount{}).bytes + bytes};
}

}  // namespace

DirectoryMeasurer::Tally::Tally(std::int64_t maxMatchesRecorded, bool recordManifest, const DescendantPolicy* policy)
    : maxMatchesRecorded_(maxMatchesRecorded),
      policy_(policy),
      inspectsPluginBundle_(policy != nullptr && policy->role == ContentRole::pluginBundle) {
    size.basis = SizeBasis::measured;
    if (recordManifest) manifest.emplace();
}

void DirectoryMeasurer::Tally::countEntry(const FileIdentity& identity) {
    switch (identity.fileType) {
        case FileType::symlink:
        case FileType::other:
            size.fileCount += 1;
            size.logical = plus(size.logical, identity.size);
            size.allocated = plus(size.allocated, identity.allocated);
            return;
        // A folder adds its allocated bytes but nothing to the logical size.
        case FileType::directory:
            size.directoryCount += 1;
            size.allocated = plus(size.allocated, identity.allocated);
            return;
        case FileType::regular:
            break;
    }
    // A file with several links may turn up under more than one name, so its inode is remembered
    // and counted once. With two names for inode 7 and 8192 bytes allocated, the first adds the
    // file and its 8192 bytes, and the second raises only hardLinkDuplicatesSkipped. The inode
    // alone is the key, which is unique only within one file system.
    if (identity.linkCount >= 2) {
        if (!seenInodes.insert(identity.inode).second) {
            size.hardLinkDuplicatesSkipped += 1;
            return;
        }
        if (!identity.isDataless()) linkBytes[identity.inode] = identity.allocated;
    }
    size.fileCount += 1;
    size.logical = plus(size.logical, identity.size);
    // A dataless file counts in the logical size and in its own totals, but adds nothing to the
    // allocated bytes.
    if (identity.isDataless()) {
        size.datalessCount += 1;
        size.datalessLogical.bytes += identity.size;
    } else {
        size.allocated = plus(size.allocated, identity.allocated);
    }
}

void DirectoryMeasurer::Tally::recordEntry(const FileIdentity& identity, const std::string& relativePath) {
    digest.add(relativePath, identity);
    // The digest takes every entry passed in, while the manifest keeps the first identity given
    // for a path.
    if (manifest) manifest->try_emplace(relativePath, identity);
}

void DirectoryMeasurer::Tally::judgeEntry(const std::string& path, const std::string& name,
                                          const FileIdentity& identity, const DirectoryContext& context) {
    if (policy_ == nullptr) return;
    EntryVerdict verdict = policy_->classify(path, name, identity.fileType == FileType::directory, context);
    if (auto* found = std::get_if<EntryVerdict::Protected>(&verdict.value)) {
        noteMatch({path, std::move(found->ruleID), std::move(found->reason)}, protectedCount, protectedExamples,
                  maxMatchesRecorded_);
    } else if (auto* review = std::get_if<EntryVerdict::Review>(&verdict.value)) {
        noteReview({path, std::move(review->ruleID), std::move(review->reason)});
    }
    // Runs whatever the verdict was, so one archive can add matches of its own beside the match
    // for its name. Dataless files are left out, as inspecting an archive may mean reading its
    // content.
    if (identity.fileType == FileType::regular && !identity.isDataless()) reviewArchive(path, name, context);
}

void DirectoryMeasurer::Tally::reviewArchive(const std::string& path, const std::string& name,
                                             const DirectoryContext& context) {
    if (policy_ == nullptr) return;
    ArchiveInspector::EntryMatches matches = archiveReviewMatch(path, name, context, *policy_);
    for (ProtectedMatch& match : matches.protectedMatches) {
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    }
    for (ProtectedMatch& match : matches.reviewMatches) noteReview(std::move(match));
}

void DirectoryMeasurer::Tally::noteReview(ProtectedMatch match) {
    // Inside a plug-in bundle a review match lands among the protected ones, with a sentence added
    // to its reason about the whole bundle being kept.
    if (inspectsPluginBundle_) {
        match.reason = LocalizedMessage::joined({match.reason, L::core::fs::pluginBundleKeepsWholeBundle()}, " ");
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    } else {
        noteMatch(std::move(match), reviewCount, reviewExamples, maxMatchesRecorded_);
    }
}

void DirectoryMeasurer::Tally::noteMatch(ProtectedMatch match, std::int64_t& count,
                                         std::vector<ProtectedMatch>& examples, std::int64_t limit) {
    // The count goes on past the limit: with a limit of 2 and five matches it reaches 5, while the
    // first two are kept as examples.
    count += 1;
    if (static_cast<std::int64_t>(examples.size()) < limit) examples.push_back(std::move(match));
}

void DirectoryMeasurer::Tally::recordLink(const std::string& name, int parentFD, const std::string& relativePath) {
    std::array<char, maxLinkTargetBytes + 1> buffer{};
    // readlinkat adds no terminating zero, so the returned length marks the end of the target. A
    // target longer than maxLinkTargetBytes is cut off there.
    const ssize_t length = ::readlinkat(parentFD, name.c_str(), buffer.data(), maxLinkTargetBytes);
    std::optional<std::string> target;
    if (length >= 0) target = utf8Repaired(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
    // A link whose target could not be read is still recorded, with no target, and a repeated path
    // replaces its earlier record.
    links.insert_or_assign(relativePath, std::move(target));
}

// Call this once, after the last recordLink: links added later would go unjudged, and a second
// call would count the same blockers again.
void DirectoryMeasurer::Tally::closePluginBundle(const std::string& bundlePath) {
    if (!inspectsPluginBundle_ || links.empty()) return;
    for (ProtectedMatch& match : PluginRules::linkBlockers(links, bundlePaths, bundlePath)) {
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    }
}

}  // namespace qm
