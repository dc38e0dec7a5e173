/*
 * Turns the listing of one downloaded archive into at most one record. The checks run from the
 * most cautious outcome to the least: an encrypted or incomplete listing, a protected entry, a
 * lone application, and last a general archive that is kept by default. A branch that applies ends
 * the method, so a later one may rely on the earlier ones not having applied. The general record
 * also describes the contents by file kind, using the grouping and sorting helpers at the end.
 */
#include <algorithm>
#include <iterator>
#include <span>
#include <unordered_map>
#include <utility>

#include "core/archive/ArchiveEntryMatching.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveProblemSummary.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/rules/RuleIDs.h"

// A downloaded ZIP or tar archive, judged by its listing alone: nothing is extracted.
namespace qm {

namespace {

namespace installer = L::core::installer;

constexpr std::size_t kindsShown = 4;
constexpr std::size_t reviewNamesShown = 3;

Evidence listingEvidence(LocalizedMessage title, std::optional<LocalizedMessage> detail = std::nullopt) {
    return Evidence{std::move(title),
                    std::move(detail),
                    {EvidenceSource::Filesystem{}},
                    Confidence::high,
                    ruleIDs::downloadedInstaller};
}

// "5 .png, 2 .txt, 1 file without extension": the four largest kinds of file entry.
LocalizedMessage kindsText(const std::vector<std::string>& entries) {
    // Folder entries end in a slash and are left out, so the counts cover files only.
    std::vector<std::string> files;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(files),
                 [](const std::string& entry) { return !entry.ends_with('/'); });
    InstallerProvider::ExtensionGroups groups = InstallerProvider::groupByExtension(files);
    InstallerProvider::sortGroupsByCount(groups);
    std::vector<LocalizedMessage> kinds;
    for (const auto& [extension, members] : groups) {
        // Kinds beyond the fourth are dropped without a remainder. With counts of 9, 5, 2, 1 and
        // 1, the last group goes unmentioned, so the numbers shown need not add up to the total in
        // the summary.
        if (kinds.size() == kindsShown) break;
        const auto count = static_cast<std::int64_t>(members.size());
        kinds.push_back(extension.empty() ? installer::archiveKindsNoExtension(count)
                                          : installer::archiveKindsExtension(count, extension));
    }
    return LocalizedMessage::joined(kinds, ", ");
}

}  // namespace

void InstallerProvider::emitArchiveCandidate(const std::string& path, const std::string& fileName,
                                             const ArchiveInspector::Listing& listing, const ScanContext& context,
                                             const Emit& emit) {
    // Encryption is tested before the problems, so an archive with both gets the encryption
    // summary.
    if (listing.encrypted) {
        offer(keptRecord(path, ItemClass::notInspected, installer::archiveEncryptedSummary(),
                         listingEvidence(installer::archiveEncryptedEvidence())),
              context, emit);
        return;
    }
    // One problem is enough to stop here. The entries may then be incomplete, and finding no
    // protected name among them would prove nothing, so this has to come before the matching.
    if (!listing.problems.empty()) {
        offer(keptRecord(path, ItemClass::notInspected,
                         installer::archiveIncompleteSummary(joinedBySemicolons(listing.problems)),
                         listingEvidence(installer::archiveIncompleteEvidence())),
              context, emit);
        return;
    }
    const auto policy = context.protection.descendantPolicy(path, ContentRole::generic, {});
    const auto matches = ArchiveInspector::matchEntries(policy, path, listing.entries, std::nullopt);
    if (!matches.protectedMatches.empty()) {
        // The summary counts all protected matches but names only the first, whose full path goes
        // into the evidence.
        const ProtectedMatch& first = matches.protectedMatches.front();
        offer(
            keptRecord(path, ItemClass::protected_,
                       installer::archiveProtectedSummary(static_cast<std::int64_t>(matches.protectedMatches.size()),
                                                          std::string(lastPathComponent(first.path)), first.reason),
                       listingEvidence(installer::archiveProtectedEvidence(), LocalizedMessage::verbatim(first.path))),
            context, emit);
        return;
    }
    // Reached only when no entry is protected, so an application bundle holding protected content
    // is not offered as an installer.
    if (const auto app = ArchiveInspector::singleTopLevelApp(listing.entries)) {
        // The installer record needs a file identity, and only the path was passed in. A file that
        // has gone since it was listed gets no record.
        const auto identity = lstatIdentityIfPresent(path);
        if (!identity) return;
        // Cutting at the last dot removes just the bundle extension: "Foo 2.1.app" gives "Foo
        // 2.1". This name takes precedence over one read from the archive's file name.
        emitInstallerCandidate(MeasuredEntry{path, *identity}, fileName, app->substr(0, app->rfind('.')),
                               listingEvidence(installer::archiveSingleAppEvidence(*app)), {}, context, emit);
        return;
    }

    CandidateFactory::PathDescription description;
    if (!matches.reviewMatches.empty()) {
        // The minimum keeps the span inside the vector when there are fewer than three matches.
        // With five, three serve as examples while the restriction still reports five.
        const std::span<const ProtectedMatch> shown(matches.reviewMatches.data(),
                                                    std::min(matches.reviewMatches.size(), reviewNamesShown));
        description.restrictions = {{Restriction::ContainsItemsToReview{
            static_cast<std::int64_t>(matches.reviewMatches.size()),
            LocalizedMessage::verbatim(joinedText(CandidateFactory::exampleNames(shown), ", "))}}};
    }
    description.provider = providerID;
    description.group = "Downloaded archives";
    description.path = path;
    description.name = LocalizedMessage::verbatim(fileName);
    description.itemClass = ItemClass::personalData;
    // Both deletion methods are listed below, but nothing about a general archive shows that it
    // can be had again, so the default is to keep it.
    description.priority = Priority::keepByDefault;
    description.summary = installer::archiveGeneralSummary(static_cast<std::int64_t>(listing.entries.size()));
    description.consequence = installer::archiveGeneralConsequence();
    description.recreatability = {Recreatability::NotRecreatable{installer::archiveGeneralRecreatability()}};
    description.evidence = {listingEvidence(installer::archiveGeneralEvidence(), kindsText(listing.entries))};
    description.uncertainty = {installer::archiveGeneralUncertainty()};
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    offer(description, context, emit);
}

// Groups the entries by lowercased extension, with the groups in order of first appearance. The
// entries keep their original spelling and their order within a group.
InstallerProvider::ExtensionGroups InstallerProvider::groupByExtension(const std::vector<std::string>& entries) {
    ExtensionGroups groups;
    std::unordered_map<std::string, std::size_t> positions;  // an archive may have many kinds
    for (const std::string& entry : entries) {
        std::string extension = ArchiveInspector::lowercasedExtension(entry);
        // The size before insertion is the index the new group will get; a known extension keeps
        // its earlier index. For a.png, b.txt and c.PNG the positions are 0, 1 and again 0. The
        // map copies the key, so the string can still be moved into the group below.
        const auto [position, added] = positions.try_emplace(extension, groups.size());
        if (added) groups.emplace_back(std::move(extension), std::vector<std::string>{});
        groups[position->second].second.push_back(entry);
    }
    return groups;
}

// The stable sort leaves groups of equal size in their order of first appearance, so the same
// listing gives the same text each time.
void InstallerProvider::sortGroupsByCount(ExtensionGroups& groups) {
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& left, const auto& right) { return left.second.size() > right.second.size(); });
}

}  // namespace qm
