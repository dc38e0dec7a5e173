#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/measure/SubtreeMeasuring.h"
#include "core/scan/ScanContext.h"
#include "core/scan/SharedSubtrees.h"

namespace qm {

// What a plain walk of the scan measures on its way for the scan's other sources: each folder of
// a name they want and that is not settled yet, measured as their candidates are (the role's
// protection policy, no exemptions, the scan's limits with the root's names, the scan's excluded
// folders), kept in the scan's SharedSubtrees.
class SubtreeRequests final : public SubtreeMeasuring {
public:
    explicit SubtreeRequests(ScanContext context);

    std::optional<Request> request(const std::string& path, std::string_view name,
                                   const FileIdentity& identity) const override;
    void keep(const std::string& path, const FileIdentity& identity, MeasurementResult result) const override;
    void pass(const std::string& path) const override;

private:
    ScanContext context_;
};

}  // namespace qm
