/*
 * Does the work behind the requests: runs mdutil, measures a volume's index folder or lists root's
 * trash, and turns each outcome into a response. Nothing here asks the authority or checks the
 * volume, so both must have happened before these methods are called. They take everything shared
 * from the context and leave nothing behind for a later call.
 */
#include "helper/HelperService.h"

#include <memory>
#include <vector>

#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/model/JsonUtf8.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/SpotlightService.h"

namespace qm {

namespace {

constexpr double kStatusTimeoutSeconds = 30;
constexpr double kRebuildTimeoutSeconds = 60;
constexpr std::int64_t kIndexCheckpointEvery = 4096;
constexpr double kIndexStallSeconds = 30;

}  // namespace

PrivilegedResponse HelperService::spotlightStatus(const std::string& volume) const {
    const auto result = context_->tools->run(context_->mdutil, {"-s", volume}, kStatusTimeoutSeconds);
    // Both streams are joined, standard output first, and the joined text is both parsed and sent
    // along. The exit code is not consulted, so a failed run still answers with a status.
    const auto output = result.stdoutText() + result.stderrText();
    return {PrivilegedResponse::SpotlightStatus{
        SpotlightRawStatus{volume, SpotlightService::parseIndexingEnabled(output), output}}};
}

PrivilegedResponse HelperService::spotlightIndexSize(const std::string& volume) const {
    const MeasureOptions options{.checkpointEvery = kIndexCheckpointEvery, .stallTimeout = kIndexStallSeconds};
    const auto measured =
        DirectoryMeasurer{}.measure(SpotlightService::indexFolder(volume), options, nullptr, nullptr, {}, false);
    const auto& size = measured.size;
    // A size is given only for a complete measurement. With 3 folders denied the answer has no
    // size and says "Partially measured (3 denied).", so a partial sum is never taken for the
    // total.
    if (size.basis == SizeBasis::measured) {
        return {PrivilegedResponse::SpotlightIndexSize{size.allocated, HelperReply::indexMeasured().english}};
    }
    return {PrivilegedResponse::SpotlightIndexSize{
        std::nullopt, "Partially measured (" + std::to_string(size.deniedCount()) + " denied)."}};
}

PrivilegedResponse HelperService::spotlightRebuild(const std::string& volume) const {
    const auto result = context_->tools->run(context_->mdutil, {"-E", volume}, kRebuildTimeoutSeconds);
    auto output = SpotlightService::trimmedOutput(result);
    // Success means mdutil took the order; the indexing itself goes on after it has exited.
    if (result.succeeded()) return {PrivilegedResponse::RebuildAccepted{std::move(output)}};
    // A run that failed without printing anything still gets a reason, made from its exit code.
    if (output.empty()) output = HelperReply::mdutilExited(result.exitCode).english;
    return {PrivilegedResponse::Failed{std::move(output)}};
}

PrivilegedResponse HelperService::rootTrashListing() const {
    std::vector<TrashEntry> entries;
    for (auto& entry : DirectoryMeasurer{}.list(context_->rootTrash)) {
        // The answer is UTF-8 JSON: an item named in other bytes would keep the whole listing from
        // being sent, and could not be asked about or removed by name anyway.
        if (!json::isUtf8(entry.path)) continue;
        const auto owner = entry.identity.uid;
        // Only the path is moved out of the entry, so its identity can still be read here.
        entries.push_back(TrashEntry{std::move(entry.path), entry.identity, owner});
    }
    return {PrivilegedResponse::TrashListing{std::move(entries)}};
}

}  // namespace qm
