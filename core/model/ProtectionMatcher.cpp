/*
 * Hashes a protection matcher from the index of its active case and that case's fields, which are
 * found through the JSON field list rather than named here.
 */
#include "core/model/ProtectionMatcher.h"

#include "core/base/Hashing.h"

namespace {

std::size_t hashPayload(const std::string& text) { return qm::hashValue(text); }

// Sets iterate in sorted order, so equal sets feed equal sequences whatever their history.
std::size_t hashPayload(const std::set<std::string>& texts) {
    std::size_t seed = texts.size();
    for (const auto& text : texts) qm::hashCombine(seed, qm::hashValue(text));
    return seed;
}

}  // namespace

std::size_t std::hash<qm::ProtectionMatcher>::operator()(const qm::ProtectionMatcher& matcher) const {
    // The index is the seed, so a PathPrefix (0) and an ExactPath (1) with the same path start
    // from different values.
    std::size_t seed = matcher.value.index();
    std::visit(
        [&](const auto& alternative) {
            std::apply([&](const auto& field) { qm::hashCombine(seed, hashPayload(field.read(alternative))); },
                       qmJsonFields(std::type_identity<std::decay_t<decltype(alternative)>>{}));
        },
        matcher.value);
    return seed;
}
