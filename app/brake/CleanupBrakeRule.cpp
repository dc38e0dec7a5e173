/*
 * Decodes one rule of the status document strictly, from the outer object down to its match and
 * scope. Each object goes through BrakeFields twice where it has variants: first with every key
 * that some variant may carry, then, once its kind is known, with exactly the keys of that kind.
 * Values are checked after that, and a single broken rule fails the whole decoding.
 */
#include "app/brake/CleanupBrakeRule.h"

#include <set>

#include "app/brake/BrakeFields.h"
#include "app/brake/BrakeTextForm.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

template <class T>
T decodeBrakeObject(const BrakeFields& fields, std::string_view key) {
    // The scope must live until the nested decoding is done, so that errors in there carry this
    // key in their path.
    auto scope = fields.decoder().enter(std::string(key));
    return T::fromJson(fields.value(key), fields.decoder());
}

}  // namespace

CleanupBrakeRule::Match CleanupBrakeRule::Match::fromJson(const json::Value& object, json::Decoder& decoder) {
    // The three other keys are optional at this point because which of them must be present
    // depends on the kind, read next.
    const BrakeFields fields(object, decoder, {"kind"}, {"marketingVersion", "buildNumber", "maxBuildNumber"});
    const auto kind = fields.read<std::string>("kind");
    if (kind == "exact") {
        // Refuses a mix of the variants, such as an exact match that also carries maxBuildNumber.
        fields.requireExactly({"kind", "marketingVersion", "buildNumber"});
        Exact exact{fields.read<std::string>("marketingVersion"), fields.read<std::int64_t>("buildNumber")};
        if (!BrakeTextForm::isBuildNumber(exact.buildNumber) || !BrakeTextForm::isVersion(exact.marketingVersion)) {
            fields.reject();
        }
        return {std::move(exact)};
    }
    if (kind == "upToBuild") {
        fields.requireExactly({"kind", "maxBuildNumber"});
        const UpToBuild upTo{fields.read<std::int64_t>("maxBuildNumber")};
        if (!BrakeTextForm::isBuildNumber(upTo.maxBuildNumber)) fields.reject();
        return {upTo};
    }
    // An unknown kind ends here. reject does not return, so no value is needed after it.
    fields.reject();
}

CleanupBrakeRule::Scope CleanupBrakeRule::Scope::fromJson(const json::Value& object, json::Decoder& decoder) {
    const BrakeFields fields(object, decoder, {"kind"}, {"sourceIds"});
    const auto kind = fields.read<std::string>("kind");
    if (kind == "all") {
        fields.requireExactly({"kind"});
        return {All{}};
    }
    if (kind == "sources") {
        fields.requireExactly({"kind", "sourceIds"});
        auto ids = fields.read<std::vector<std::string>>("sourceIds");
        // An empty list is refused instead of being read as no sources or as all of them.
        if (ids.empty() || ids.size() > 32) fields.reject();
        // A set drops repeats, so the sizes differ when an id occurs twice: "a", "b", "a" gives 2
        // against 3.
        if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size()) fields.reject();
        for (const auto& id : ids) {
            if (!BrakeTextForm::isSourceID(id)) fields.reject();
        }
        return {Sources{std::move(ids)}};
    }
    fields.reject();
}

CleanupBrakeRule CleanupBrakeRule::fromJson(const json::Value& object, json::Decoder& decoder) {
    const BrakeFields fields(object, decoder, {"match", "scope", "reasonCode", "message"}, {"fixedInVersion"});
    CleanupBrakeRule rule;
    rule.match = decodeBrakeObject<Match>(fields, "match");
    rule.scope = decodeBrakeObject<Scope>(fields, "scope");
    rule.reasonCode = fields.read<ReasonCode>("reasonCode");
    rule.message = fields.read<std::string>("message");
    // Both expected texts are built once, on the first rule decoded, and reused afterwards.
    static const std::string wholeText = L::cleanupBrake::wholeReason().english;
    static const std::string sourceText = L::cleanupBrake::sourceReason().english;
    const bool whole = std::holds_alternative<Scope::All>(rule.scope.value);
    // The expected text depends on the scope, so the scope has to be decoded first. The comparison
    // is exact, down to case and spacing.
    if (rule.message != (whole ? wholeText : sourceText)) fields.reject();
    // An absent key leaves the field empty; a present one must hold a well-formed version.
    if (fields.contains("fixedInVersion")) {
        rule.fixedInVersion = fields.read<std::string>("fixedInVersion");
        if (!BrakeTextForm::isVersion(*rule.fixedInVersion)) fields.reject();
    }
    return rule;
}

}  // namespace qm
