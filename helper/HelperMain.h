#pragma once
#include <memory>
#include <string>
#include "core/privileged/HelperRequestValidator.h"
#include "helper/Authorizing.h"
#include "helper/HelperLimits.h"

namespace qm {

// What a helper program is built with: the app binary it serves, its authority and its limits.
struct HelperProgram {
    std::string appBinary;
    std::shared_ptr<Authorizing> authority;
    HelperLimits limits;
    // The home folder of a uid; the user database's when empty.
    HelperRequestValidator::HomeDirectory homeDirectory;
    // The root-only folder of the records of removals in progress, made at start when missing;
    // removals a killed helper left are recovered then. Empty: none are kept.
    std::string removalRecords = {};
};

// The helper's life: the socket systemd passes (socket activation), or with "--listen PATH" a
// socket of its own at PATH (for development and tests, open to every local user like the
// installed one, and put in place only once it listens); then it serves clients until it has been idle long enough. Returns the exit
// status: 0 after an idle exit, 2 for wrong arguments, 1 when the socket cannot be had.
int runHelper(int argc, char** argv, const HelperProgram& program);

}  // namespace qm
