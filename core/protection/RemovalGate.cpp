#include "core/protection/RemovalGate.h"

#include "core/fs/PathPolicy.h"
#include "core/model/ProviderIDs.h"

namespace qm {
namespace {

using Kind = RemovalRefusal::Kind;

// Whether the asker's source is `owner`; a source the asker cannot know is none.
bool isFrom(const RemovalAsk& ask, const ProviderID& owner) { return ask.source && *ask.source == owner; }

std::optional<LocalizedMessage> firstReasonOf(const ProtectionDecision& decision) {
    if (decision.reasons.empty()) return std::nullopt;
    return decision.reasons.front();
}

}  // namespace

RemovalGate::RemovalGate(const ProtectionEngine& protection, const RemovalPlaces& places)
    : protection_(protection), places_(places) {}

std::optional<RemovalRefusal> RemovalGate::firstRefusal(const RemovalAsk& ask) const {
    auto placed = placement(ask);
    if (auto* refusal = std::get_if<RemovalRefusal>(&placed)) return std::move(*refusal);
    return protectionRefusal(std::get<Placed>(placed));
}

std::variant<RemovalRefusal, RemovalGate::Placed> RemovalGate::placement(const RemovalAsk& ask) const {
    if (auto refusal = placementRefusal(ask)) return std::move(*refusal);
    return Placed(ask);
}

std::optional<RemovalRefusal> RemovalGate::placementRefusal(const RemovalAsk& ask) const {
    // Only a path in its normal form is taken: one with a trailing "/", "." or ".." names its
    // item in more than one way, and every later check and the removal itself must read the same.
    if (!PathPolicy::isNormal(ask.path)) return RemovalRefusal{Kind::invalidPath};
    if (PathPolicy::isProtected(ask.path)) return RemovalRefusal{Kind::systemLocation};
    if (places_.isPluginBundle(ask.path)) {
        if (!isFrom(ask, ProviderIDs::pluginCleaner)) return RemovalRefusal{Kind::pluginBundleElsewhere};
        if (!ask.toTrash) return RemovalRefusal{Kind::pluginBundleNotToTrash};
        return std::nullopt;
    }
    if (auto reason = places_.pluginZone(ask.path)) return RemovalRefusal{Kind::pluginZone, std::move(reason)};
    if (ask.claimsPluginBundle) return RemovalRefusal{Kind::notPluginBundleHere};
    return std::nullopt;
}

std::optional<RemovalRefusal> RemovalGate::protectionRefusal(const Placed& placed) const {
    const RemovalAsk& ask = placed.ask();
    const ProtectionDecision decision = places_.protection(ask.path, protection_);
    if (decision.isProtected) return RemovalRefusal{Kind::protectedNow, firstReasonOf(decision)};
    // The quick search first; the rules themselves only to name the first reason.
    if (protection_.protectsInside(ask.path)) {
        const auto inside = protection_.protectedPathsInside(ask.path);
        if (inside.empty()) return RemovalRefusal{Kind::protectedInside};
        return RemovalRefusal{Kind::protectedInside, inside.front().reason};
    }
    if (auto reason = places_.ruleZone(ask.path)) return RemovalRefusal{Kind::ruleZone, std::move(reason)};
    if (places_.isRuleUnit(ask.path)) {
        if (!isFrom(ask, ProviderIDs::hiddenHomeCleanup)) return RemovalRefusal{Kind::ruleUnitElsewhere};
        if (!ask.toTrash) return RemovalRefusal{Kind::ruleUnitNotToTrash};
    }
    return std::nullopt;
}

}  // namespace qm
