#pragma once
#include "helper/Authorizing.h"

namespace qm {

// The system's authority: polkit's CheckAuthorization over the system bus for the action the
// helper installs ("dev.norvale.Quillmoor.privileged", administrator authentication), with user
// interaction allowed and the prompt as the dialog's message. A new bus connection per check.
class PolkitAuthority final : public Authorizing {
public:
    Outcome check(const AuthorizationSubject& subject, const std::string& prompt,
                  std::string_view cancellationID) override;
};

}  // namespace qm
