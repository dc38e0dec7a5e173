#pragma once

#include <string>
#include <vector>

#include "app/ui/kit/PathActions.h"

namespace qm::testing {

// Path actions that only remember the paths they were given.
struct RecordingPathActions final : PathActions {
    std::vector<std::string> revealed;
    std::vector<std::string> copied;
    void reveal(const std::string& path) override { revealed.push_back(path); }
    void copy(const std::string& path) override { copied.push_back(path); }
};

}  // namespace qm::testing
