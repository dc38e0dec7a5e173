#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "helper/AuthorizationSubject.h"

namespace qm {

// Asks whether an administrator approves one privileged request of the subject, showing the
// prompt where the authority shows a dialog. Blocks until the answer comes (a dialog may stay
// open for as long as the user leaves it). May be called from several threads at once.
class Authorizing {
public:
    struct Outcome {
        enum class Kind { granted, cancelled, denied, failed };
        Kind kind = Kind::denied;
        std::int32_t status = 0;  // for `failed`: the authority's error, a negative errno
        bool operator==(const Outcome&) const = default;
    };

    virtual ~Authorizing() = default;
    // `cancellationID` names this one check, so that the authority can tell checks apart.
    // Never throws: every failure is a `failed` outcome.
    virtual Outcome check(const AuthorizationSubject& subject, const std::string& prompt,
                          std::string_view cancellationID) = 0;
};

}  // namespace qm
