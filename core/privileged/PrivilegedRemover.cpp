/*
 * Carries out one privileged removal by asking the helper and translating its answer. The request
 * is built from the item, sent through a brake wrapper that can consult the live policy, and the
 * response is mapped to an outcome by a static function that needs no helper. Errors thrown on the
 * way become a failed outcome, so the caller handles a single result type.
 */
#include "core/privileged/PrivilegedRemover.h"

#include <type_traits>

#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "core/privileged/HelperReply.h"

namespace qm {

PrivilegedRemover::PrivilegedRemover(std::shared_ptr<PrivilegedExecuting> helper) : helper_(std::move(helper)) {}

ItemOutcome PrivilegedRemover::removePrivileged(const Request& request) {
    // The fields are filled by position, so their order must follow the declaration of RemovePath.
    const PrivilegedRequest removal{PrivilegedRequest::RemovePath{request.path, request.expected, request.reviewed,
                                                                  request.requestingUID, request.alwaysKeep}};
    // The live policy is asked when the request is performed, not when the wrapper is made.
    auto livePolicy = [policy = request.livePolicy]() -> std::optional<RemovalPolicy> {
        // Calling an empty function would throw, so a request without a live policy reports none
        // instead.
        if (!policy) return std::nullopt;
        return policy();
    };
    CleanupBrakePrivilegedExecutor braked(helper_, request.item.providerID, std::move(livePolicy));
    try {
        return outcome(braked.perform(removal));
    } catch (const std::exception& error) {
        return ItemOutcome::failed(LocalizedMessage::describing(error));
    }
}

ItemOutcome PrivilegedRemover::outcome(const PrivilegedResponse& response) {
    using Response = PrivilegedResponse;
    // The last branch accepts whatever the others do not name, so a new response case compiles and
    // ends there as unexpected until it gets its own branch.
    return std::visit(
        []<class C>(const C& answer) -> ItemOutcome {
            if constexpr (std::is_same_v<C, Response::Removed>) {
                // A completed removal is only partial when unreviewed items were kept:
                // keptUnreviewed 0 gives Removed, 2 gives PartiallyRemoved with 2 left.
                if (answer.keptUnreviewed <= 0) return {ItemOutcome::Removed{ByteCount{answer.bytesRemoved}}};
                return {ItemOutcome::PartiallyRemoved{ByteCount{answer.bytesRemoved}, answer.keptUnreviewed,
                                                      L::exec::reasonKeptDuringRemoval(answer.keptUnreviewed)}};
            } else if constexpr (std::is_same_v<C, Response::Stopped>) {
                // Files and folders are added up for the text: 3 files and 1 folder removed with 2
                // left report 4 and 2. This stays PartiallyRemoved even when nothing was removed
                // before the error.
                return {ItemOutcome::PartiallyRemoved{
                    ByteCount{answer.bytesRemoved}, answer.left,
                    L::exec::reasonRemovalStoppedAtError(answer.filesRemoved + answer.directoriesRemoved,
                                                         HelperReply::message(answer.reason), answer.left)}};
            } else if constexpr (std::is_same_v<C, Response::Rejected>) {
                // A refusal changed nothing on disk, so the item counts as skipped rather than
                // failed.
                return ItemOutcome::skipped(L::exec::reasonHelperRefused(HelperReply::message(answer.reason)));
            } else if constexpr (std::is_same_v<C, Response::Failed>) {
                // The raw reason is tested, before it becomes a message again.
                if (FileSystemError::isNotFoundDescription(answer.reason))
                    return ItemOutcome::skipped(L::exec::reasonGone());
                return ItemOutcome::failed(HelperReply::message(answer.reason));
            } else {
                return ItemOutcome::failed(L::exec::reasonHelperUnexpectedResponse());
            }
        },
        response.value);
}

}  // namespace qm
