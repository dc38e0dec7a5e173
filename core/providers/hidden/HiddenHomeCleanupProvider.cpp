/*
 * Looks for cleanup units under a fixed set of root folders in the home directory, one per rule
 * kind, and only when the scope includes advanced review. Each root first has to pass isScannable.
 * CleanupRules then discovers paths below it, the context's rules turn each path into a unit, and
 * unitDescription supplies what the candidate factory needs. After its candidates, a scanned root
 * gets one coverage record with their count and size.
 */
#include "core/providers/hidden/HiddenHomeCleanupProvider.h"

#include <array>
#include <chrono>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/model/CleanupRuleKind.h"
#include "core/rules/UnitDiscovery.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;

constexpr std::array ruleKinds{CleanupRuleKind::nodeDownload, CleanupRuleKind::maestroDriverCache,
                               CleanupRuleKind::firebaseEmulatorDownload, CleanupRuleKind::seleniumDownload};

// Any kind other than the two named falls to checkDependencies, so a kind added to ruleKinds gets
// that priority unless it is listed here.
Priority priority(CleanupRuleKind kind) {
    const bool reviewFirst = kind == CleanupRuleKind::nodeDownload || kind == CleanupRuleKind::maestroDriverCache;
    return reviewFirst ? Priority::reviewFirst : Priority::checkDependencies;
}

CandidateFactory::PathDescription unitDescription(const CleanupUnit& unit, const std::string& path,
                                                  const ScanContext& context) {
    const std::string rule(ruleID(unit.kind));
    // A local copy whose parts are moved out one by one below, so each may be used only once.
    auto text = HiddenHomeCleanupProvider::text(unit);
    CandidateFactory::PathDescription description;
    description.provider = HiddenHomeCleanupProvider::providerID;
    description.group = title(unit.kind).english;
    description.path = path;
    description.name = std::move(text.name);
    description.owner = std::move(text.owner);
    description.itemClass = ItemClass::recreatable;
    description.priority = priority(unit.kind);
    description.summary = std::move(text.summary);
    description.consequence = std::move(text.consequence);
    description.recreatability = std::move(text.recreatability);
    description.evidence = {{HiddenHomeCleanupProvider::recognisedEvidence(rule, sentenceTitle(unit.kind)),
                             LocalizedMessage::verbatim(context.display(path)),
                             {EvidenceSource::Rule{}},
                             Confidence::high,
                             RuleID(rule)}};
    description.uncertainty = {hidden::cleanupUncertaintyNotClearance()};
    description.requiredPermission = Permission::none;
    // Moving to the Trash is the sole method given; permanent deletion is not among them.
    description.methods = {{DeletionMethod::MoveToTrash{}}};
    description.contentRole = contentRole(unit.kind);
    return description;
}

}  // namespace

ProviderDescriptor HiddenHomeCleanupProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

void HiddenHomeCleanupProvider::scan(const ScanContext& context, const Emit& emit) const {
    if (!context.scope.includeAdvancedReview) return;
    for (const CleanupRuleKind kind : ruleKinds) scanRoot(kind, context, emit);
}

LocalizedMessage HiddenHomeCleanupProvider::recognisedEvidence(const std::string& ruleID,
                                                               const LocalizedMessage& title) {
    return hidden::cleanupEvidenceRecognised(ruleID, title);
}

bool HiddenHomeCleanupProvider::isScannable(const std::string& root, const ScanContext& context, const Emit& emit) {
    FileIdentity identity;
    try {
        // Reads the status of the root itself without following a link, which the symlink test
        // below depends on.
        identity = lstatIdentity(root);
    } catch (const FileSystemError& error) {
        const auto& value = error.value();
        // A root that does not exist is the ordinary case of a tool not being present, so it is
        // passed over without a notice.
        if (std::holds_alternative<FileSystemError::NotFound>(value) ||
            std::holds_alternative<FileSystemError::NotADirectory>(value)) {
            return false;
        }
        // For a root outside the grant, that is given as the reason; the actual error is reported
        // only where access was granted.
        emitNotScanned(
            emit, providerID, root,
            context.isGranted(root) ? CleanupRules::unreadableMessage(error) : hidden::coverageOutsideGrant());
        return false;
    }
    // A link is reported as one before the grant is asked, wherever it lies.
    if (identity.fileType == FileType::symlink) {
        emitNotScanned(emit, providerID, root, hidden::coverageSymlink());
        return false;
    }
    // Something like a regular file at this path is skipped silently, just as a missing root is.
    if (identity.fileType != FileType::directory) return false;
    // Asked before the exclusion, so a root that is both ungranted and excluded is reported as
    // outside the grant.
    if (!context.isGranted(root)) {
        emitNotScanned(emit, providerID, root, hidden::coverageOutsideGrant());
        return false;
    }
    if (context.isExcludedFromScan(root)) {
        emitNotScanned(emit, providerID, root, hidden::coverageExcluded());
        return false;
    }
    return true;
}

void HiddenHomeCleanupProvider::scanRoot(CleanupRuleKind kind, const ScanContext& context, const Emit& emit) {
    const std::string& home = context.user.homeDirectory;
    const std::string root = home + "/" + std::string(rootPath(kind));
    if (!isScannable(root, context, emit)) return;
    context.control->checkpoint();
    const Timestamp started = context.now();
    const CleanupRules::Discovery discovery = CleanupRules::discoverUnits(kind, home);
    std::int64_t items = 0;
    ByteCount bytes{0};
    for (const std::string& path : discovery.paths) {
        context.control->checkpoint();
        const auto unit = context.cleanupRules->unit(path, home);
        // A discovered path that the rules do not accept as a unit is neither emitted nor counted.
        if (!unit) continue;
        auto candidate = CandidateFactory::makePathCandidate(unitDescription(*unit, path, context), context);
        if (!candidate) continue;
        items += 1;
        // Must come before the candidate is moved into the event below. An unknown size adds 0, so
        // units of 10 bytes and of unknown size give 2 items and 10 bytes.
        bytes = bytes + candidate->size.preferredBytes().value_or(ByteCount{0});
        emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
    }
    const double duration = std::chrono::duration<double>(context.now() - started).count();
    LocationStatus status{LocationStatus::Scanned{items, bytes}};
    // An unreadable root outweighs everything else and replaces the counts with its reason. If
    // only places below it were unreadable, the counts stay and their number is added: 3 items
    // with 2 unreadable folders become Partial with 3 and 2.
    if (const auto own = discovery.unreadable.find(root); own != discovery.unreadable.end()) {
        status = {LocationStatus::NotScanned{own->second}};
    } else if (!discovery.unreadable.empty()) {
        status = {LocationStatus::Partial{items, bytes, static_cast<std::int64_t>(discovery.unreadable.size())}};
    }
    // Sent last, because the item and byte totals are known only once every candidate has gone
    // out.
    emitCoverage(emit, providerID, root, std::move(status), duration);
}

}  // namespace qm
