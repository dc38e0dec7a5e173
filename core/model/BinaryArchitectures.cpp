/*
 * Builds the display text for a program's set of architectures, or for its absence.
 */
#include "core/model/BinaryArchitectures.h"

#include <vector>

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage BinaryArchitectures::label() const {
    const auto* known = std::get_if<Known>(&value);
    if (!known) return L::plugins::architectureUnknown();
    if (known->architectures.empty()) return L::plugins::architectureNone();
    std::vector<LocalizedMessage> labels;
    // `qm::` is needed: inside this member, plain `label` would find the member itself.
    for (const auto architecture : known->architectures) labels.push_back(qm::label(architecture));
    return LocalizedMessage::joined(labels, " + ");
}

}  // namespace qm
