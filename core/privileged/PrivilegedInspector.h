#pragma once

#include <memory>
#include <string>

#include "core/privileged/PrivilegedExecuting.h"
#include "core/scan/PrivilegedInspecting.h"

namespace qm {

// Scans' inspections through the helper: an InspectPath request, whose answer's reasons become
// messages (HelperReply). Holds the executor it was made with.
class PrivilegedInspector final : public PrivilegedInspecting {
public:
    explicit PrivilegedInspector(std::shared_ptr<PrivilegedExecuting> executor);
    // Throws what the executor throws.
    Answer inspect(const std::string& path) override;
    // A ListRootTrash request; throws what the executor throws.
    std::optional<std::vector<TrashEntry>> listRootTrash() override;

private:
    std::shared_ptr<PrivilegedExecuting> executor_;
};

}  // namespace qm
