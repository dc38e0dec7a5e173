#pragma once
#include <optional>
#include <stdexcept>
#include <vector>
#include "core/privileged/PrivilegedExecuting.h"

namespace qm::testing {

// A helper that answers every request with one response (or fails as unreachable when it has
// none) and records what it was asked.
class ScriptedHelper final : public PrivilegedExecuting {
public:
    explicit ScriptedHelper(std::optional<PrivilegedResponse> answer) : answer_(std::move(answer)) {}

    PrivilegedResponse perform(const PrivilegedRequest& request) override {
        asked.push_back(request);
        if (!answer_) throw std::runtime_error("the helper is not reachable");
        return *answer_;
    }

    std::vector<PrivilegedRequest> asked;

private:
    std::optional<PrivilegedResponse> answer_;
};

}  // namespace qm::testing
