/*
 * Finds Final Cut Pro libraries and the folders kept beside them and turns them into scan
 * candidates. A scan first gathers the library paths, then hands them one by one to scanLibrary,
 * and last looks in the home Movies folder for backups and Motion Templates. The two description
 * builders only fill in fields; offer is the step that passes a description to the candidate
 * factory and emits the outcome. No state is held between calls, so results leave solely through
 * emit, in the order they are met.
 */
#include "core/providers/finalcut/FinalCutProvider.h"

#include <utility>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ProviderRegistry.h"
#include "core/scan/SourceListing.h"

namespace qm {

namespace {

namespace finalCut = L::core::finalCut;

constexpr std::string_view librarySuffix = ".fcpbundle";

// The comparison is case-sensitive: a folder "Film.fcpbundle" matches, "Film.FCPBUNDLE" does not,
// and neither does a plain file with the suffix.
bool isLibrary(const MeasuredEntry& entry) {
    return entry.identity.fileType == FileType::directory && entry.path.ends_with(librarySuffix);
}

// Libraries directly in a root, and for a Movies folder also one folder level deeper. A root that
// is there but cannot be read gets a coverage row; a folder inside one is skipped without one.
std::vector<std::string> findLibraries(const ScanContext& context, const CandidateProvider::Emit& emit) {
    const std::string& home = context.user.homeDirectory;
    std::vector<std::string> roots{home + "/Movies", home + "/Desktop", home + "/Documents"};
    roots.insert(roots.end(), context.scope.projectRoots.begin(), context.scope.projectRoots.end());
    std::vector<std::string> libraries;
    for (const std::string& given : roots) {
        const std::string root = context.expand(given);
        const auto listing = SourceListing::listOrReport(context, root, FinalCutProvider::providerID, emit);
        // An unlistable root ends only its own turn; the remaining roots are still searched.
        if (!listing) continue;
        for (const MeasuredEntry& entry : *listing) {
            if (entry.identity.fileType != FileType::directory) continue;
            // Tested before the descent, so a library is recorded as a whole and not searched for
            // further libraries inside it.
            if (isLibrary(entry)) {
                libraries.push_back(entry.path);
            } else if (root.ends_with("/Movies")) {
                // The test is on the path's ending, so a project root named Movies gets this
                // second level too. In Movies, "Work/Film.fcpbundle" is found but
                // "Work/Old/Film.fcpbundle" is not; on the Desktop only "Film.fcpbundle" itself
                // would be.
                for (const MeasuredEntry& inner : SourceListing::listOrEmpty(entry.path)) {
                    if (isLibrary(inner)) libraries.push_back(inner.path);
                }
            }
        }
    }
    return libraries;
}

CandidateFactory::PathDescription backupDescription(const std::string& path) {
    CandidateFactory::PathDescription description;
    description.provider = FinalCutProvider::providerID;
    description.group = "Backup history";
    description.path = path;
    description.name = finalCut::backupsName(std::string(lastPathComponent(path)));
    description.owner = LocalizedMessage::verbatim("Final Cut Pro");
    description.itemClass = ItemClass::personalData;
    description.priority = Priority::keepByDefault;
    description.summary = finalCut::backupsSummary();
    description.consequence = finalCut::backupsConsequence();
    description.recreatability = {Recreatability::NotRecreatable{finalCut::backupsRecreatability()}};
    description.evidence = {Evidence{finalCut::backupsEvidence(),
                                     std::nullopt,
                                     {EvidenceSource::Rule{}},
                                     Confidence::high,
                                     ruleIDs::finalCutBackups}};
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    description.protectionExemptions = {ProtectionCategory::video};
    return description;
}

// Unlike the backup row, this one sets neither priority nor methods, so both keep the defaults of
// PathDescription.
CandidateFactory::PathDescription motionTemplatesDescription(const std::string& path) {
    CandidateFactory::PathDescription description;
    description.provider = FinalCutProvider::providerID;
    description.group = "Motion templates";
    description.path = path;
    description.name = finalCut::motionTemplatesName();
    description.owner = LocalizedMessage::verbatim("Final Cut Pro / Motion");
    description.itemClass = ItemClass::protected_;
    description.summary = finalCut::motionTemplatesSummary();
    description.consequence = finalCut::motionTemplatesConsequence();
    description.recreatability = {Recreatability::Unknown{}};
    description.evidence = {Evidence{finalCut::motionTemplatesEvidence(),
                                     std::nullopt,
                                     {EvidenceSource::ProtectionProfile{}},
                                     Confidence::high,
                                     ruleIDs::motionTemplates}};
    description.measureOptions = MeasureOptions{.maxDepth = 3, .stallTimeout = 30};
    return description;
}

}  // namespace

// value() relies on the registry having an entry for providerID; without one it throws.
ProviderDescriptor FinalCutProvider::descriptor() const { return ProviderRegistry::descriptor(providerID).value(); }

void FinalCutProvider::offer(const CandidateFactory::PathDescription& description, const ScanContext& context,
                             const Emit& emit) {
    // The factory may return nothing for a description; then no event is sent and the scan simply
    // goes on.
    if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
        emit({ScanEvent::Candidate{std::move(*candidate)}});
    }
}

void FinalCutProvider::scan(const ScanContext& context, const Emit& emit) const {
    // All roots are searched before the first library is opened, so coverage rows for unreadable
    // roots come ahead of every candidate.
    const std::vector<std::string> libraries = findLibraries(context, emit);
    // Looked up once per scan and shared, so all libraries carry the same owner.
    const ProcessOwner owner =
        CandidateFactory::appOwner(context, "Final Cut Pro", {"Final Cut Pro.app/", "Final Cut Pro Trial.app/"});
    for (const std::string& library : libraries) scanLibrary(library, owner, context, emit);

    const std::string movies = context.user.homeDirectory + "/Movies";
    // Both spellings are tried independently; if both folders exist, both contribute rows.
    for (const char* name : {"/Final Cut Backups.localized", "/Final Cut Backups"}) {
        for (const MeasuredEntry& entry : SourceListing::listOrEmpty(movies + name)) {
            // Each subfolder becomes a row of its own, while loose files beside them are passed
            // over.
            if (entry.identity.fileType == FileType::directory) offer(backupDescription(entry.path), context, emit);
        }
    }
    for (const char* name : {"/Motion Templates.localized", "/Motion Templates"}) {
        // Offered as one whole folder, in contrast to the backups, which are split by subfolder.
        if (context.exists(movies + name)) offer(motionTemplatesDescription(movies + name), context, emit);
    }
}

}  // namespace qm
