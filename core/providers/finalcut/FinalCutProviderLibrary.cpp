/*
 * Turns a single library into candidates. Its top level is listed once, and that listing is walked
 * twice: first for database files, then for event folders. Within an event the original media
 * comes first, then each generated folder that exists, judged by one of two originals checks. The
 * check's outcome decides whether the row gains a piece of evidence or a restriction; the row is
 * offered in both cases. Each generated row also carries a precondition with the same paths, from
 * which checkPrecondition can repeat the check later.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/ListDirectory.h"
#include "core/providers/finalcut/FinalCutProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"

// Inside one Final Cut library: the database and each event's original media as protected rows,
// and the generated media that the originals checks allow.
namespace qm {

namespace {

namespace finalCut = L::core::finalCut;

using NameMessage = LocalizedMessage (*)(const MessageArgument&);

// One generated-media folder of an event.
struct GeneratedFolder {
    const char* below;  // below the event folder
    NameMessage name;
    LocalizedMessage (*summary)();
    const char* rule;
    bool checksLibrary;  // render files: the library's originals; else the folder's clips
};

// The table's order is the order of the rows within an event. Two folder names lead to the same
// optimized media texts, and proxy media has its own texts but shares their rule.
const std::array<GeneratedFolder, 4> generatedFolders{{
    {"/Render Files", finalCut::renderFilesName, finalCut::renderFilesSummary, ruleIDs::finalCutRenderFiles, true},
    {"/Transcoded Media/High Quality Media", finalCut::optimizedMediaName, finalCut::optimizedMediaSummary,
     ruleIDs::finalCutOptimizedMedia, false},
    {"/Transcoded Media/Optimized Media", finalCut::optimizedMediaName, finalCut::optimizedMediaSummary,
     ruleIDs::finalCutOptimizedMedia, false},
    {"/Transcoded Media/Proxy Media", finalCut::proxyMediaName, finalCut::proxyMediaSummary,
     ruleIDs::finalCutOptimizedMedia, false},
}};

// Settings.plist has to match exactly, whereas anything ending in ".flexolibrary" counts, whatever
// stands before it. Case matters in both.
bool isDatabase(std::string_view name) {
    return name == "CurrentVersion.flexolibrary" || name == "Settings.plist" || name.ends_with(".flexolibrary");
}

// Decided by type and name alone, without looking inside. A folder that passes but holds none of
// the media paths tested later simply yields no rows.
bool isEvent(const MeasuredEntry& entry) {
    const std::string_view name = lastPathComponent(entry.path);
    return entry.identity.fileType == FileType::directory && name != "__Temp" && !name.ends_with(".localized");
}

// Everything built here has high confidence; the rule is none where the evidence rests on no rule
// ID, and the detail is optional.
Evidence libraryEvidence(LocalizedMessage title, EvidenceSource source, std::optional<RuleID> rule,
                         std::optional<LocalizedMessage> detail = std::nullopt) {
    return Evidence{std::move(title), std::move(detail), std::move(source), Confidence::high, std::move(rule)};
}

// The fields every candidate of the library shares.
CandidateFactory::PathDescription libraryDescription(std::string path, const std::string& libraryName,
                                                     LocalizedMessage name) {
    // Item class, texts, evidence and methods are left for the caller to fill in, because they
    // differ between database, originals and generated media.
    CandidateFactory::PathDescription description;
    description.provider = FinalCutProvider::providerID;
    description.group = libraryName;
    description.path = std::move(path);
    description.name = std::move(name);
    description.owner = LocalizedMessage::verbatim(libraryName);
    return description;
}

}  // namespace

void FinalCutProvider::scanLibrary(const std::string& libraryPath, const ProcessOwner& owner,
                                   const ScanContext& context, const Emit& emit) {
    // Stands outside the try block below, so whatever it throws goes up to the caller instead of
    // becoming a coverage record.
    context.control->checkpoint();
    const std::string_view fileName = lastPathComponent(libraryPath);
    // Cuts at the last dot: "Trip.2024.fcpbundle" has it at index 9 and gives "Trip.2024". Without
    // a dot rfind returns npos, and min falls back to the full length.
    const std::string libraryName(fileName.substr(0, std::min(fileName.size(), fileName.rfind('.'))));
    std::vector<MeasuredEntry> entries;
    try {
        // Unlike SourceListing::listOrEmpty, this throws on failure, which lets an unreadable
        // library be told from an empty one.
        entries = listDirectory(libraryPath);
    } catch (const std::exception&) {
        emit({ScanEvent::Coverage{
            {libraryPath, providerID, {LocationStatus::AccessRequired{Permission::fullDiskAccess}}, 0}}});
        // Leaves this library only; the loop in scan continues with the next.
        return;
    }
    for (const MeasuredEntry& entry : entries) {
        const std::string entryName(lastPathComponent(entry.path));
        if (!isDatabase(entryName)) continue;
        auto description = libraryDescription(entry.path, libraryName, finalCut::libraryDatabaseName(entryName));
        description.itemClass = ItemClass::protected_;
        description.summary = finalCut::libraryDatabaseSummary();
        description.consequence = finalCut::libraryDatabaseConsequence();
        description.recreatability = {Recreatability::Unknown{}};
        description.evidence = {libraryEvidence(finalCut::libraryDatabaseEvidence(),
                                                {EvidenceSource::ProtectionProfile{}},
                                                ruleIDs::finalCutLibraryDatabase)};
        offer(description, context, emit);
    }

    for (const MeasuredEntry& event : entries) {
        if (!isEvent(event)) continue;
        const std::string eventName(lastPathComponent(event.path));
        // Built even if the folder does not exist, because the checks and preconditions below need
        // the path. A missing folder gives them no originals, so they cannot pass.
        const std::string originals = event.path + "/Original Media";
        if (context.exists(originals)) {
            auto description = libraryDescription(originals, libraryName, finalCut::originalsName(eventName));
            description.itemClass = ItemClass::protected_;
            description.summary = finalCut::originalsSummary();
            description.consequence = finalCut::originalsConsequence();
            description.recreatability = {Recreatability::Unknown{}};
            description.evidence = {libraryEvidence(
                finalCut::originalsEvidence(), {EvidenceSource::ProtectionProfile{}}, ruleIDs::finalCutOriginalMedia)};
            description.measureOptions = MeasureOptions{.maxDepth = 2, .stallTimeout = 30};
            offer(description, context, emit);
        }
        for (const GeneratedFolder& generated : generatedFolders) {
            const std::string path = event.path + generated.below;
            // Without this, every event would produce four generated rows whether or not the media
            // was there.
            if (!context.exists(path)) continue;
            // Render files are judged by the originals of the whole library, the other folders
            // clip by clip by name. The last argument is empty because no removal plan exists yet;
            // checkPrecondition passes the plan's targets there.
            const OriginalsCheck check = generated.checksLibrary ? checkLibraryOriginals(libraryPath, originals, {})
                                                                 : checkClipOriginals(path, originals, libraryPath, {});
            auto description = libraryDescription(path, libraryName, generated.name(eventName));
            description.itemClass = ItemClass::reviewFirst;
            description.priority = Priority::reviewFirst;
            description.summary = generated.summary();
            description.consequence = finalCut::generatedConsequence();
            description.recreatability = {Recreatability::Rebuild{finalCut::generatedRecreatability()}};
            description.evidence = {
                libraryEvidence(finalCut::generatedEvidence(), {EvidenceSource::Rule{}}, RuleID(generated.rule)),
                libraryEvidence(finalCut::generatedEvidenceVendorPath(), {EvidenceSource::Rule{}}, std::nullopt)};
            if (check.isVerified()) {
                // The detail shows the path of the originals folder that the check relied on.
                description.evidence.push_back(libraryEvidence(check.message(), {EvidenceSource::Filesystem{}},
                                                               std::nullopt, LocalizedMessage::verbatim(originals)));
            } else {
                // The row stays visible, with the check's explanation telling why it is held back.
                description.restrictions = {{Restriction::OriginalsMissing{check.message()}}};
            }
            description.uncertainty = {finalCut::generatedUncertainty()};
            description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
            description.protectionExemptions = {ProtectionCategory::video};
            // Originals can disappear between scan and removal, so the result above is not enough
            // by itself. The variant chosen must match the check used above, since
            // checkPrecondition picks its check by this type.
            description.preconditions = {
                generated.checksLibrary
                    ? ExecutionPrecondition{ExecutionPrecondition::FinalCutLibraryOriginals{libraryPath, originals}}
                    : ExecutionPrecondition{
                          ExecutionPrecondition::FinalCutClipOriginals{path, originals, libraryPath}}};
            // Generated media is the one kind of row in a library that is given the process owner.
            description.owners = {owner};
            offer(description, context, emit);
        }
    }
}

}  // namespace qm
