#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/CleanupRuleKind.h"

namespace qm {

// One thing a verified cleanup rule judges: the rule that recognised it, its normalised path with
// "/System/Volumes/Data" folded away, and what its name says it is. Never serialised.
struct CleanupUnit {
    // What the name says the item is. `slug` is a whole last component, `version` only its dotted
    // version; `product` is a Firebase product without its name prefix ("ui", not "ui-v").
    struct NodeBinary {
        static constexpr std::string_view caseName = "nodeBinary";
        std::string slug;
        std::string version;
        bool operator==(const NodeBinary&) const = default;
    };
    struct NodeSource {
        static constexpr std::string_view caseName = "nodeSource";
        std::string slug;
        std::string version;
        bool operator==(const NodeSource&) const = default;
    };
    struct MaestroCache {
        static constexpr std::string_view caseName = "maestroCache";
        std::string build;
        std::string derivedData;
        std::string cache;
        bool operator==(const MaestroCache&) const = default;
    };
    struct FirebaseJar {
        static constexpr std::string_view caseName = "firebaseJar";
        std::string product;
        std::string version;
        bool operator==(const FirebaseJar&) const = default;
    };
    struct FirebaseZip {
        static constexpr std::string_view caseName = "firebaseZip";
        std::string product;
        std::string version;
        bool operator==(const FirebaseZip&) const = default;
    };
    struct FirebaseUnpacked {
        static constexpr std::string_view caseName = "firebaseUnpacked";
        std::string product;
        std::string version;
        bool operator==(const FirebaseUnpacked&) const = default;
    };
    struct FirebaseProgram {
        static constexpr std::string_view caseName = "firebaseProgram";
        std::string product;
        std::string version;
        bool operator==(const FirebaseProgram&) const = default;
    };
    struct SeleniumDriver {
        static constexpr std::string_view caseName = "seleniumDriver";
        std::string driver;
        std::string platform;
        std::string version;
        bool operator==(const SeleniumDriver&) const = default;
    };
    struct SeleniumManager {
        static constexpr std::string_view caseName = "seleniumManager";
        std::string version;
        bool operator==(const SeleniumManager&) const = default;
    };

    struct Shape {
        std::variant<NodeBinary, NodeSource, MaestroCache, FirebaseJar, FirebaseZip, FirebaseUnpacked, FirebaseProgram,
                     SeleniumDriver, SeleniumManager>
            value;

        std::string_view caseName() const;
        // The case's values in declaration order.
        std::vector<std::string_view> values() const;

        template <class Case>
        bool is() const {
            return std::holds_alternative<Case>(value);
        }

        bool operator==(const Shape&) const = default;
    };

    CleanupRuleKind kind = CleanupRuleKind::nodeDownload;
    std::string path;
    Shape shape;

    bool operator==(const CleanupUnit&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::CleanupUnit> {
    std::size_t operator()(const qm::CleanupUnit& unit) const;
};
