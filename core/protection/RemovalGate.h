#pragma once

#include <optional>
#include <variant>

#include "core/protection/ProtectionEngine.h"
#include "core/protection/RemovalAsk.h"
#include "core/protection/RemovalPlaces.h"
#include "core/protection/RemovalRefusal.h"

namespace qm {

// The one answer to "may this path be removed?" from the rules alone, which the scan, the plan,
// the run and the helper all ask, each adding only its own checks. In this order: the path's
// normal form, the system table, the plug-in folders (a bundle only from the Plugin Cleaner to the
// Trash), protection now (a bundle's own folder rules lifted), protected locations inside, the
// cleanup rules' zones, and their units (only from Hidden-folder caches to the Trash). The first
// reason wins. Holds references: the engine and places must outlive it.
class RemovalGate {
public:
    RemovalGate(const ProtectionEngine& protection, const RemovalPlaces& places);

    // The first refusal, or none when the rules let the path go.
    std::optional<RemovalRefusal> firstRefusal(const RemovalAsk& ask) const;

    // A pass through the first half of the gate, which the second half asks for: only the gate
    // issues one, so protection alone is never taken for the whole answer.
    class Placed {
    public:
        const RemovalAsk& ask() const { return ask_; }

    private:
        friend class RemovalGate;
        explicit Placed(const RemovalAsk& ask) : ask_(ask) {}
        const RemovalAsk& ask_;
    };

    // The two halves of firstRefusal, for an asker whose own checks of a recognised bundle stand
    // between them. placement: the normal form, the system table and the plug-in folders; its
    // refusal, or the pass for the rest. The ask must outlive the pass.
    std::variant<RemovalRefusal, Placed> placement(const RemovalAsk& ask) const;
    // The rest, for a path placement let go.
    std::optional<RemovalRefusal> protectionRefusal(const Placed& placed) const;

private:
    std::optional<RemovalRefusal> placementRefusal(const RemovalAsk& ask) const;

    const ProtectionEngine& protection_;
    const RemovalPlaces& places_;
};

}  // namespace qm
