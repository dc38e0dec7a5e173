#pragma once

#include <string>
#include <string_view>

namespace qm {

// The order in which the system sorts names and paths as Unicode text: by Unicode scalar values
// after canonical composition (NFC), so canonically equivalent spellings sort together. Ill-formed
// UTF-8 sequences count as U+FFFD. Equivalent but different byte strings are ordered by their bytes,
// so the order is total and sorting is deterministic.

// The text in NFC, ill-formed sequences replaced; ASCII text comes back unchanged.
std::string canonicalForm(std::string_view text);

// Whether `first` sorts before `second`. Pure ASCII takes a fast path with the same result.
bool canonicallyPrecedes(std::string_view first, std::string_view second);

}  // namespace qm
