#include "core/model/Candidate.h"

#include <algorithm>
#include <utility>

#include "core/base/SharedVectorPool.h"
#include "core/model/Uniqued.h"

namespace qm {

Candidate::Candidate(CandidateFields fields) : CandidateFields(std::move(fields)), id(CandidateID::forKind(kind)) {
    // Findings of one source mostly repeat these lists word for word, so each is kept once.
    evidence = SharedVectorPool<Evidence>::share(std::move(evidence));
    uncertainty = SharedVectorPool<LocalizedMessage>::share(std::move(uncertainty));
    restrictions = SharedVectorPool<Restriction>::share(uniqued(restrictions));
    availableMethods = SharedVectorPool<DeletionMethod>::share(std::move(availableMethods));
    if (auto* path = std::get_if<CandidateKind::Path>(&kind.value)) {
        path->path = id.rawValue.from(id.rawValue.size() - path->path.size());
        if (location == path->path) location = path->path;
    }
}

Candidate Candidate::withKind(CandidateKind newKind, std::optional<std::string> newLocation,
                              std::optional<bool> recommended) const {
    CandidateFields fields = *this;
    fields.kind = std::move(newKind);
    if (newLocation) fields.location = std::move(*newLocation);
    if (recommended) fields.isRecommended = *recommended;
    return Candidate(std::move(fields));
}

bool Candidate::isProtected() const {
    return itemClass == ItemClass::protected_ || (protection && protection->isProtected);
}

bool Candidate::hasBlockingRestriction() const { return std::ranges::any_of(restrictions, &Restriction::isBlocking); }

bool Candidate::isSelectable() const {
    return qm::isSelectable(itemClass) && !(protection && protection->isProtected) && !hasBlockingRestriction() &&
           !availableMethods.empty();
}

}  // namespace qm
