/*
 * Gives a unit's shape one uniform view, its case name plus its strings, and builds the unit's
 * hash on that view. The hash folds in the rule ID, the path, the case name and the values in
 * turn, so units that compare equal hash equal.
 */
#include "core/rules/CleanupUnit.h"

#include <functional>

#include "core/base/Hashing.h"

namespace qm {

std::string_view CleanupUnit::Shape::caseName() const {
    return std::visit([](const auto& alternative) { return std::decay_t<decltype(alternative)>::caseName; }, value);
}

// The views point into the strings this shape owns, so they are valid while the shape lives and
// its value is unchanged.
std::vector<std::string_view> CleanupUnit::Shape::values() const {
    return std::visit(
        [](const auto& alternative) -> std::vector<std::string_view> {
            using Case = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<Case, MaestroCache>) {
                return {alternative.build, alternative.derivedData, alternative.cache};
            } else if constexpr (std::is_same_v<Case, SeleniumDriver>) {
                return {alternative.driver, alternative.platform, alternative.version};
            } else if constexpr (std::is_same_v<Case, SeleniumManager>) {
                return {alternative.version};
            } else if constexpr (std::is_same_v<Case, NodeBinary> || std::is_same_v<Case, NodeSource>) {
                return {alternative.slug, alternative.version};
            } else {
                // Takes the four Firebase cases; a new case with other fields needs its own branch
                // above.
                return {alternative.product, alternative.version};
            }
        },
        value);
}

}  // namespace qm

std::size_t std::hash<qm::CleanupUnit>::operator()(const qm::CleanupUnit& unit) const {
    std::size_t seed = std::hash<std::string_view>{}(qm::ruleID(unit.kind));
    qm::hashCombine(seed, std::hash<std::string>{}(unit.path));
    // Keeps apart shapes with equal values, such as a FirebaseZip and a FirebaseUnpacked both
    // holding "ui" and "4.11.1".
    qm::hashCombine(seed, std::hash<std::string_view>{}(unit.shape.caseName()));
    for (const auto value : unit.shape.values()) qm::hashCombine(seed, std::hash<std::string_view>{}(value));
    return seed;
}
