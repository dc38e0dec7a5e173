#pragma once
#include <string>
#include "helper/Authorizing.h"

namespace qm::testing {

// The test variant's authority: the same answer to every check, chosen when the variant starts,
// and the prompts it was shown appended to a file the test reads.
class FakeAuthority final : public Authorizing {
public:
    FakeAuthority(Outcome outcome, std::string promptLog);
    Outcome check(const AuthorizationSubject& subject, const std::string& prompt,
                  std::string_view cancellationID) override;

private:
    Outcome outcome_;
    std::string promptLog_;
};

}  // namespace qm::testing
