#pragma once

#include "core/catalog/NumberFormatting.h"

#include <memory>

namespace qm::testing {

// Pins the process-wide number formatter to en_US ("20,000") for its scope, so texts with
// grouped numbers read the same on every machine, and puts the previous formatter back after.
class PinnedNumberFormat {
public:
    PinnedNumberFormat();
    ~PinnedNumberFormat();
    PinnedNumberFormat(const PinnedNumberFormat&) = delete;
    PinnedNumberFormat& operator=(const PinnedNumberFormat&) = delete;

private:
    std::shared_ptr<const NumberFormatter> previous_;
};

}  // namespace qm::testing
