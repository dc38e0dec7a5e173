/*
 * Gives back the outcome fixed at construction, whatever the subject or cancellation ID.
 */
#include "tests/helper/variant/FakeAuthority.h"

#include <fstream>
#include <utility>

namespace qm::testing {

FakeAuthority::FakeAuthority(Outcome outcome, std::string promptLog)
    : outcome_(outcome), promptLog_(std::move(promptLog)) {}

Authorizing::Outcome FakeAuthority::check(const AuthorizationSubject&, const std::string& prompt, std::string_view) {
    // The temporary stream closes with this statement, so the prompt is in the file before the
    // answer returns.
    if (!promptLog_.empty()) std::ofstream(promptLog_, std::ios::app) << prompt << '\n';
    return outcome_;
}

}  // namespace qm::testing
