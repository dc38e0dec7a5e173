#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/Permission.h"

namespace qm {

// Why a candidate cannot simply be removed. Four cases are soft (running process, running
// application, pending update, items to review): they leave a candidate selectable and travel
// with its plan item. Every other case blocks selection.
struct Restriction {
    // No default member initialiser here: the enclosing variant must see this first case as
    // default-constructible while the enclosing struct is still incomplete.
    struct RunningProcess {
        std::string name;
        std::int32_t pid;
        LocalizedMessage action;
        bool operator==(const RunningProcess&) const = default;
    };
    struct RunningApplication {
        std::string bundleID;
        std::string name;
        bool operator==(const RunningApplication&) const = default;
    };
    struct Dependency {
        LocalizedMessage message;
        bool operator==(const Dependency&) const = default;
    };
    struct BootedSimulator {
        std::string udid;
        bool operator==(const BootedSimulator&) const = default;
    };
    struct PendingUpdate {
        LocalizedMessage message;
        bool operator==(const PendingUpdate&) const = default;
    };
    struct CloudPlaceholder {
        bool operator==(const CloudPlaceholder&) const = default;
    };
    struct ContainsProtectedItems {
        std::int64_t count = 0;
        bool operator==(const ContainsProtectedItems&) const = default;
    };
    struct AccessRequired {
        Permission permission = Permission::none;
        bool operator==(const AccessRequired&) const = default;
    };
    struct OriginalsMissing {
        LocalizedMessage message;
        bool operator==(const OriginalsMissing&) const = default;
    };
    struct OwnershipUnverified {
        LocalizedMessage message;
        bool operator==(const OwnershipUnverified&) const = default;
    };
    struct ManualReview {
        LocalizedMessage message;
        bool operator==(const ManualReview&) const = default;
    };
    struct NotDeletableHere {
        LocalizedMessage message;
        bool operator==(const NotDeletableHere&) const = default;
    };
    struct InspectionIncomplete {
        LocalizedMessage reason;
        bool operator==(const InspectionIncomplete&) const = default;
    };
    struct ContainsItemsToReview {
        std::int64_t count = 0;
        LocalizedMessage detail;
        bool operator==(const ContainsItemsToReview&) const = default;
    };
    struct Excluded {
        LocalizedMessage reason;
        bool operator==(const Excluded&) const = default;
    };

    std::variant<RunningProcess, RunningApplication, Dependency, BootedSimulator, PendingUpdate, CloudPlaceholder,
                 ContainsProtectedItems, AccessRequired, OriginalsMissing, OwnershipUnverified, ManualReview,
                 NotDeletableHere, InspectionIncomplete, ContainsItemsToReview, Excluded>
        value;

    // The text that describes the restriction. Cases that carry a message return it unchanged;
    // an incomplete inspection wraps its reason in "Not everything inside was inspected (...)"
    // unless the reason already is such a sentence.
    LocalizedMessage message() const;

    // True for every case but the four soft ones, whatever the payload.
    bool isBlocking() const;

    // The keys of the re-inspection failures, whose texts are already the whole sentence.
    static const std::set<std::string, std::less<>>& alreadyWrappedKeys();

    bool operator==(const Restriction&) const = default;
};

QM_JSON_CASE(Restriction::RunningProcess, "runningProcess", name, pid, action)
QM_JSON_CASE(Restriction::RunningApplication, "runningApplication", bundleID, name)
QM_JSON_CASE_UNLABELLED(Restriction::Dependency, "dependency", message)
QM_JSON_CASE(Restriction::BootedSimulator, "bootedSimulator", udid)
QM_JSON_CASE_UNLABELLED(Restriction::PendingUpdate, "pendingUpdate", message)
QM_JSON_CASE(Restriction::CloudPlaceholder, "cloudPlaceholder")
QM_JSON_CASE(Restriction::ContainsProtectedItems, "containsProtectedItems", count)
QM_JSON_CASE_UNLABELLED(Restriction::AccessRequired, "accessRequired", permission)
QM_JSON_CASE_UNLABELLED(Restriction::OriginalsMissing, "originalsMissing", message)
QM_JSON_CASE_UNLABELLED(Restriction::OwnershipUnverified, "ownershipUnverified", message)
QM_JSON_CASE_UNLABELLED(Restriction::ManualReview, "manualReview", message)
QM_JSON_CASE_UNLABELLED(Restriction::NotDeletableHere, "notDeletableHere", message)
QM_JSON_CASE_UNLABELLED(Restriction::InspectionIncomplete, "inspectionIncomplete", reason)
QM_JSON_CASE(Restriction::ContainsItemsToReview, "containsItemsToReview", count, detail)
QM_JSON_CASE_UNLABELLED(Restriction::Excluded, "excluded", reason)
QM_JSON_WRAPPER(Restriction, value)

}  // namespace qm

template <>
struct std::hash<qm::Restriction> : qm::WrappedValueHash<qm::Restriction> {};
