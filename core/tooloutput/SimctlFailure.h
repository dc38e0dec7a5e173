#pragma once

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why the simulator tool's output was refused: the first problem the parser met.
struct SimctlFailure : PresentableError {
    LocalizedMessage reason;

    explicit SimctlFailure(LocalizedMessage why) : reason(std::move(why)) {}
    LocalizedMessage message() const override { return reason; }

    bool operator==(const SimctlFailure& other) const { return reason == other.reason; }
};

}  // namespace qm
