#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ProviderIDs.h"
#include "core/model/Recreatability.h"
#include "core/rules/CleanupUnit.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "hiddenHomeCleanup": the downloads and build caches in four hidden folders of
// the home that a verified cleanup rule recognises (nvm's Node.js downloads, Maestro's iOS driver
// caches, Firebase emulator and Selenium driver downloads), each handed to the candidate factory,
// which measures it and runs its rule. Looks at nothing unless the hidden-folder review is on.
class HiddenHomeCleanupProvider final : public CandidateProvider {
public:
    static inline const ProviderID& providerID = ProviderIDs::hiddenHomeCleanup;

    // The texts of one recognised unit.
    struct Text {
        LocalizedMessage name;
        LocalizedMessage owner;
        LocalizedMessage summary;
        LocalizedMessage consequence;
        Recreatability recreatability;
        bool operator==(const Text&) const = default;
    };

    // The registry's entry for "hiddenHomeCleanup".
    ProviderDescriptor descriptor() const override;
    // The four rule folders in rule order, each ended by one coverage record after its units (none
    // for a folder that is missing or not a folder). Throws CancellationError from the checkpoint
    // before each folder and unit, and what the candidate factory throws.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The texts of a unit, chosen by its shape.
    static Text text(const CleanupUnit& unit);
    // "Recognised by rule <ruleID>: <title>".
    static LocalizedMessage recognisedEvidence(const std::string& ruleID, const LocalizedMessage& title);

private:
    // Handles one rule folder: its units, then its coverage record.
    static void scanRoot(CleanupRuleKind kind, const ScanContext& context, const Emit& emit);
    // Whether the rule folder is a granted, not excluded real folder; reports why when it is not
    // (a missing folder or one that is no folder passes silently).
    static bool isScannable(const std::string& root, const ScanContext& context, const Emit& emit);
};

}  // namespace qm
