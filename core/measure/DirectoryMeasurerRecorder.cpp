/*
 * Turns each entry a walk hands over into a growing digest, an optional manifest and, when there
 * is a judging, counts and capped examples of protected and review matches. A folder's entries
 * come through record() by index, and a single entry through recordEntry() with its relative path.
 * Verdicts and archive matches feed the same counters, which go on rising once the examples are
 * full. closePluginBundle() compares links with the paths record() has gathered, so it belongs
 * after the bundle's last entry.
 */
#include "core/measure/DirectoryMeasurerRecorder.h"

#include <iterator>
#include <variant>

#include "core/archive/ArchiveReviewMatch.h"
#include "core/catalog/L.h"
#include "core/measure/DirectoryMeasurerFolder.h"

namespace qm {

DirectoryMeasurer::Recorder::Recorder(std::int64_t maxMatchesRecorded, bool recordManifest, const EntryJudging* judging)
    : maxMatchesRecorded_(maxMatchesRecorded),
      judging_(judging),
      inspectsPluginBundle_(judging != nullptr && judging->rootRole() == ContentRole::pluginBundle) {
    if (recordManifest) manifest.emplace();
}

void DirectoryMeasurer::Recorder::record(const Folder& folder, std::size_t index) {
    const std::string_view name = folder.names[index];
    const FileIdentity& identity = *folder.names.identity(index);
    // The digest is a sum: the folder's part, digested where it was read, joins it once every
    // entry it holds is recorded.
    digest.count += 1;
    // With `digested.end` at 3, the calls for indexes 0 and 1 raise only the count and the call
    // for index 2 adds the words, so the digest is not whole midway through a folder.
    if (index + 1 == folder.digested.end) folder.digested.addWordsTo(digest);
    if (manifest) manifest->addChild(folder.node, name, identity);
    if (judging_ == nullptr) return;
    // The full path only for the verdicts: a plain walk records counts alone.
    if (folder.node != folderStarted_) {
        // The buffer is started again whenever the node differs from the last one, also on coming
        // back to a parent after a subfolder. Before the first folder the optional is empty and
        // equals no node.
        folderStarted_ = folder.node;
        paths_.startFolder(folder.path);
    }
    const std::string& path = paths_.of(name);
    judgeEntry(path, name, identity, folder.context);
    if (inspectsPluginBundle_) bundlePaths.emplace_back(std::string_view(path).substr(folder.relativeStart));
}

void DirectoryMeasurer::Recorder::recordEntry(const FileIdentity& identity, const std::string& relativePath) {
    digest.add(relativePath, identity);
    if (manifest) manifest->try_emplace(relativePath, identity);
}

void DirectoryMeasurer::Recorder::judgeEntry(const std::string& path, std::string_view name,
                                             const FileIdentity& identity, const DirectoryContext& context) {
    if (judging_ == nullptr) return;
    EntryVerdict verdict = judging_->classify(path, name, identity.fileType == FileType::directory, context);
    if (auto* found = std::get_if<EntryVerdict::Protected>(&verdict.value)) {
        // Most protected entries are only counted: the path is copied for an example kept.
        protectedCount += 1;
        if (std::ssize(protectedExamples) < maxMatchesRecorded_) {
            protectedExamples.push_back({path, std::move(found->ruleID), std::move(found->reason)});
        }
    } else if (auto* review = std::get_if<EntryVerdict::Review>(&verdict.value)) {
        noteReview({path, std::move(review->ruleID), std::move(review->reason)});
    }
    // This runs whatever the verdict was, so one file can add its own match and several from its
    // archive, and the counts can exceed the number of entries.
    if (identity.fileType == FileType::regular && !identity.isDataless()) reviewArchive(path, name, context);
}

void DirectoryMeasurer::Recorder::reviewArchive(const std::string& path, std::string_view name,
                                                const DirectoryContext& context) {
    if (judging_ == nullptr) return;
    ArchiveInspector::EntryMatches matches = archiveReviewMatch(path, name, context, *judging_);
    for (ProtectedMatch& match : matches.protectedMatches) {
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    }
    for (ProtectedMatch& match : matches.reviewMatches) noteReview(std::move(match));
}

void DirectoryMeasurer::Recorder::noteReview(ProtectedMatch match) {
    if (inspectsPluginBundle_) {
        // The reason is completed before the match is moved on. Such a match raises
        // `protectedCount` and leaves `reviewCount` as it was.
        match.reason = LocalizedMessage::joined({match.reason, L::core::fs::pluginBundleKeepsWholeBundle()}, " ");
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    } else {
        noteMatch(std::move(match), reviewCount, reviewExamples, maxMatchesRecorded_);
    }
}

void DirectoryMeasurer::Recorder::noteMatch(ProtectedMatch match, std::int64_t& count,
                                            std::vector<ProtectedMatch>& examples, std::int64_t limit) {
    // With a limit of 2, a third match makes the count 3 while two examples stay, the first two
    // met.
    count += 1;
    if (static_cast<std::int64_t>(examples.size()) < limit) examples.push_back(std::move(match));
}

void DirectoryMeasurer::Recorder::closePluginBundle(const EntryJudging::LinkTargets& links,
                                                    const std::string& bundlePath) {
    // `inspectsPluginBundle_` is true only with a judging, so this return also keeps the loop from
    // using a null `judging_`.
    if (!inspectsPluginBundle_ || links.empty()) return;
    for (ProtectedMatch& match : judging_->bundleLinkBlockers(links, bundlePaths, bundlePath)) {
        noteMatch(std::move(match), protectedCount, protectedExamples, maxMatchesRecorded_);
    }
}

}  // namespace qm
