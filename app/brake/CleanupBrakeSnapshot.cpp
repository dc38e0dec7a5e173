/*
 * Turns the text of a status document into rules and picks out those that concern one build of the
 * app. decode parses the text and hands the tree, with the same decoder, to fromJson, which gives
 * up at the first thing it refuses. applicableRules is a separate step on rules already decoded,
 * so one document can be filtered again for another version or build.
 */
#include "app/brake/CleanupBrakeSnapshot.h"

#include "app/brake/BrakeFields.h"
#include "app/brake/BrakeTextForm.h"

namespace qm {

CleanupBrakeSnapshot CleanupBrakeSnapshot::decode(std::string_view body) {
    auto decoder = json::Decoder::plain();
    const auto root = json::parse(body, decoder);
    return fromJson(root, decoder);
}

CleanupBrakeSnapshot CleanupBrakeSnapshot::fromJson(const json::Value& root, json::Decoder& decoder) {
    const BrakeFields fields(root, decoder, {"schemaVersion", "rules"}, {});
    if (fields.read<std::int64_t>("schemaVersion") != 1) fields.reject();
    const auto& rules = fields.value("rules");
    CleanupBrakeSnapshot snapshot;
    {
        // This scope covers the type check alone; the loop enters "rules" again for each element.
        auto arrayScope = decoder.enter("rules");
        if (!rules.is_array()) json::detail::mismatch(decoder, "an array", rules);
    }
    for (const auto& element : rules) {
        // The 33rd element is refused unseen, whatever it holds.
        if (snapshot.rules.size() == maxRules) fields.reject();
        auto arrayScope = decoder.enter("rules");
        // The index is the number of rules taken so far, so an error in the third element is
        // reported under "Index 2".
        auto elementScope = decoder.enter("Index " + std::to_string(snapshot.rules.size()));
        snapshot.rules.push_back(CleanupBrakeRule::fromJson(element, decoder));
    }
    return snapshot;
}

std::vector<CleanupBrakeRule> CleanupBrakeSnapshot::applicableRules(std::string_view marketingVersion,
                                                                    std::int64_t buildNumber,
                                                                    const std::vector<CleanupBrakeRule>& rules) {
    if (!BrakeTextForm::isVersion(marketingVersion) || !BrakeTextForm::isBuildNumber(buildNumber)) return {};
    std::vector<CleanupBrakeRule> applicable;
    for (const auto& rule : rules) {
        const bool applies = std::visit(
            [&]<class M>(const M& match) {
                // An exact rule needs both version and build to match. The other kind ignores the
                // version: a limit of 120 takes in builds 7 and 120 but not 121.
                if constexpr (std::is_same_v<M, CleanupBrakeRule::Match::Exact>) {
                    return match.marketingVersion == marketingVersion && match.buildNumber == buildNumber;
                } else {
                    return buildNumber <= match.maxBuildNumber;
                }
            },
            rule.match.value);
        if (applies) applicable.push_back(rule);
    }
    return applicable;
}

}  // namespace qm
