/*
 * Turns the fields a source states into a candidate, gives those fields back, and answers whether
 * the candidate may be removed. Construction shares repeated lists and texts, so equal findings
 * need not hold copies of their own. withKind() takes the fields apart and sends them through the
 * constructor again, which keeps identifier and kind in step. The queries at the end compute their
 * answer from the current fields at each call and store nothing.
 */
#include "core/model/Candidate.h"

#include <algorithm>
#include <utility>

#include "core/base/SharedVectorPool.h"
#include "core/model/Uniqued.h"

namespace qm {

namespace {

// Most findings are unprotected: they all hold one copy of that answer.
OutOfLine<ProtectionDecision> sharedIfUnprotected(OutOfLine<ProtectionDecision> decision) {
    // Built at the first call and kept for the life of the process; a decision that differs from
    // it is returned as it came.
    static const OutOfLine<ProtectionDecision> unprotected(ProtectionDecision::unprotected);
    return decision == unprotected ? unprotected : decision;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. `id`
// has to stay declared before `kind`, because it reads `fields.kind` before that is moved away.
// Restrictions lose their duplicates before they reach the pool, so lists that differ only in
// repeats can share one copy.
Candidate::Candidate(CandidateFields fields)
    : id(CandidateID::forKind(fields.kind)),
      providerID(std::move(fields.providerID)),
      group(std::move(fields.group)),
      kind(std::move(fields.kind)),
      name(std::move(fields.name)),
      location(std::move(fields.location)),
      itemClass(fields.itemClass),
      isRecommended(fields.isRecommended),
      priority(fields.priority),
      requiredPermission(fields.requiredPermission),
      size(std::move(fields.size)),
      summary(std::move(fields.summary)),
      // Findings of one source mostly repeat these lists word for word, so each is kept once.
      evidence(SharedVectorPool<Evidence>::share(std::move(fields.evidence))),
      consequence(std::move(fields.consequence)),
      recreatability(std::move(fields.recreatability)),
      availableMethods(SharedVectorPool<DeletionMethod>::share(std::move(fields.availableMethods))),
      identity(std::move(fields.identity)),
      discoveredAt(fields.discoveredAt),
      rare_(CandidateRareFields{
          .owner = std::move(fields.owner),
          .uncertainty = SharedVectorPool<LocalizedMessage>::share(std::move(fields.uncertainty)),
          .restrictions = SharedVectorPool<Restriction>::share(uniqued(fields.restrictions)),
          .protection = sharedIfUnprotected(std::move(fields.protection)),
          .duplicate = std::move(fields.duplicate),
          .inspection = std::move(fields.inspection),
          .preconditions = std::move(fields.preconditions),
          .owners = std::move(fields.owners),
          .cleanupRule = std::move(fields.cleanupRule),
          .pluginBundle = std::move(fields.pluginBundle),
          .pluginSummary = std::move(fields.pluginSummary),
      }) {
    // The identifier ends with the path unchanged, so its tail can stand in for the path: for
    // "/a/b" the identifier "path:/a/b" has 9 characters, and 9 - 4 = 5 is where the path begins.
    if (auto* path = std::get_if<CandidateKind::Path>(&kind.value)) {
        path->path = id.rawValue.from(id.rawValue.size() - path->path.size());
        if (location == path->path) location = path->path;
    }
}

// A field left out here would fall back to its default in every candidate withKind() builds, so a
// new field belongs both here and in the constructor.
CandidateFields Candidate::fields() const {
    const CandidateRareFields& rareFields = rare();
    return CandidateFields{
        .providerID = providerID,
        .group = group,
        .kind = kind,
        .name = name,
        .location = location,
        .owner = rareFields.owner,
        .itemClass = itemClass,
        .priority = priority,
        .size = size,
        .summary = summary,
        .evidence = evidence,
        .uncertainty = rareFields.uncertainty,
        .consequence = consequence,
        .recreatability = recreatability,
        .restrictions = rareFields.restrictions,
        .requiredPermission = requiredPermission,
        .availableMethods = availableMethods,
        .identity = identity,
        .protection = rareFields.protection,
        .duplicate = rareFields.duplicate,
        .inspection = rareFields.inspection,
        .preconditions = rareFields.preconditions,
        .owners = rareFields.owners,
        .isRecommended = isRecommended,
        .discoveredAt = discoveredAt,
        .cleanupRule = rareFields.cleanupRule,
        .pluginBundle = rareFields.pluginBundle,
        .pluginSummary = rareFields.pluginSummary,
    };
}

Candidate Candidate::withKind(CandidateKind newKind, std::optional<std::string> newLocation,
                              std::optional<bool> recommended) const {
    CandidateFields changed = fields();
    changed.kind = std::move(newKind);
    // Without a new location the old one stays, even if it was the old path: changing the kind
    // from "/a" to "/b" alone leaves the location at "/a".
    if (newLocation) changed.location = std::move(*newLocation);
    if (recommended) changed.isRecommended = *recommended;
    return Candidate(std::move(changed));
}

bool Candidate::isProtected() const {
    // A missing decision does not protect; the class alone still can.
    return itemClass == ItemClass::protected_ || (protection() && protection()->isProtected);
}

bool Candidate::hasBlockingRestriction() const { return std::ranges::any_of(restrictions(), &Restriction::isBlocking); }

bool Candidate::isSelectable() const {
    // The `qm::` is needed: inside this member the plain name would find the member itself, which
    // takes no argument. The class is judged by that function, so only the decision is tested
    // here, not isProtected().
    return qm::isSelectable(itemClass) && !(protection() && protection()->isProtected) && !hasBlockingRestriction() &&
           !availableMethods.empty();
}

}  // namespace qm
