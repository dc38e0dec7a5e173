/*
 * Connects a walk to the scan's shared subtree store: a request says whether and how to measure a
 * folder, and the outcome comes back through keep or pass. The context must carry a sharedSubtrees
 * object, which is used without a check.
 */
#include "core/scan/SubtreeRequests.h"

#include <utility>

namespace qm {

namespace {

// The options of a candidate's own walk that keeps the root's names (as the project sources' do).
MeasureOptions requestedOptions(const ScanContext& context) {
    MeasureOptions options = context.defaultMeasureOptions();
    options.keepRootNames = true;
    return options;
}

}  // namespace

SubtreeRequests::SubtreeRequests(ScanContext context) : context_(std::move(context)) {}

std::optional<SubtreeMeasuring::Request> SubtreeRequests::request(const std::string& path, std::string_view name,
                                                                  const FileIdentity&) const {
    const auto role = context_.sharedSubtrees->roleWanted(name);
    // Another walk may settle the path after this test; keep in the store then drops the second
    // result.
    if (!role || context_.sharedSubtrees->isSettled(path)) return std::nullopt;
    return Request{std::make_shared<DescendantPolicy>(context_.protection.descendantPolicy(path, *role, {})),
                   requestedOptions(context_), context_.descentExclusions(path)};
}

void SubtreeRequests::keep(const std::string& path, const FileIdentity& identity, MeasurementResult result) const {
    // Read before the result is moved from in the next statement.
    const ContentRole role = result.inspection.role;
    context_.sharedSubtrees->keep(path, {identity, role, requestedOptions(context_), std::move(result)});
}

void SubtreeRequests::pass(const std::string& path) const { context_.sharedSubtrees->settle(path); }

}  // namespace qm
