/*
 * Builds a volume's status in three steps: the tool's report on indexing, the size of the index
 * folder and the count of Spotlight processes. The first two write into the status being built and
 * turn a failed tool run, measurement or helper call into a text, so the next step still runs. The
 * size is sought in stages, from a check for a missing folder through a direct measurement to the
 * helper, and the first usable answer ends the search. Which volumes are listed and which notes
 * are shown are fixed rules that need no service object.
 */
#include "core/privileged/SpotlightService.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "core/catalog/L.h"
#include "core/fs/VolumeLayout.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/privileged/HelperReply.h"

namespace qm {

namespace {

namespace spotlight = L::spotlight;

constexpr double kStatusTimeoutSeconds = 20;
constexpr std::int64_t kCheckpointEvery = 4096;
constexpr double kStallSeconds = 30;
constexpr std::string_view kPartialNote = "Partially measured";

}  // namespace

SpotlightService::SpotlightService(std::shared_ptr<ToolRunning> tools,
                                   std::shared_ptr<const ProcessInspecting> processes,
                                   std::shared_ptr<PrivilegedExecuting> privileged, ToolPath mdutil)
    : tools_(std::move(tools)),
      processes_(std::move(processes)),
      privileged_(std::move(privileged)),
      mdutil_(std::move(mdutil)) {}

SpotlightVolumeStatus SpotlightService::status(const VolumeInfo& volume) const {
    // The status starts with the "unavailable" text, which stays in place when `readIndexing`
    // returns early without touching it.
    SpotlightVolumeStatus status{volume, std::nullopt, spotlight::statusUnavailable(), std::nullopt, {}, {}};
    status.indexingEnabled = readIndexing(volume.mountPoint, status.statusText);
    measureIndex(volume.mountPoint, status);
    status.observedActivity = activity();
    return status;
}

std::optional<bool> SpotlightService::readIndexing(const std::string& mountPoint, LocalizedMessage& text) const {
    ToolResult result;
    try {
        result = tools_->run(mdutil_, {"-s", mountPoint}, kStatusTimeoutSeconds);
    } catch (const std::exception&) {
        return std::nullopt;  // not installed, or it could not start
    }
    // A failing exit code alone does not discard the report: as long as the tool wrote to standard
    // output, that text is still parsed. With nothing there, `text` keeps what the caller put in
    // it.
    if (result.exitCode != 0 && result.stdout_.empty()) return std::nullopt;
    const auto output = trimmedOutput(result);
    const auto enabled = parseIndexingEnabled(output);
    // Output that says neither on nor off is shown to the user as it is, while the returned state
    // stays none.
    text = !enabled ? spotlight::statusUnknownOutput(output)
                    : (*enabled ? spotlight::statusEnabled() : spotlight::statusDisabled());
    return enabled;
}

void SpotlightService::measureIndex(const std::string& mountPoint, SpotlightVolumeStatus& status) const {
    const auto folder = indexFolder(mountPoint);
    struct stat entry {};
    // Only ENOENT proves that there is no index. Other errors, such as a denied permission, go on
    // to the measurement and then to the helper.
    if (::lstat(folder.c_str(), &entry) != 0 && errno == ENOENT) {
        status.indexSizeNote = spotlight::indexSizeNoteNoIndexFolder();
        return;
    }
    try {
        const MeasureOptions options{.checkpointEvery = kCheckpointEvery, .stallTimeout = kStallSeconds};
        const auto measured = DirectoryMeasurer{}.measure(folder, options, nullptr, nullptr, {}, false);
        // A size on any other basis is not taken over; control falls through to the helper, just
        // as after an exception.
        if (measured.size.basis == SizeBasis::measured) {
            status.indexSize = measured.size.allocated;
            status.indexSizeNote = spotlight::indexSizeNoteMeasuredDirectly();
            return;
        }
    } catch (const std::exception&) {
        // Incomplete as far as the user can see: the helper may measure it.
    }
    if (!privileged_) {
        status.indexSizeNote = spotlight::indexSizeNoteNeedsAccess();
        return;
    }
    // Set before the call, so that an exception, a response of another kind, a missing size or a
    // partial one all leave this note standing.
    status.indexSizeNote = spotlight::indexSizeNoteHelperCouldNotMeasure();
    try {
        const auto answer = privileged_->perform({PrivilegedRequest::SpotlightIndexSize{mountPoint}});
        const auto* size = std::get_if<PrivilegedResponse::SpotlightIndexSize>(&answer.value);
        // A note beginning with "Partially measured" marks a size that does not cover the whole
        // folder, so that size is dropped rather than shown as the index size.
        if (size && size->size && !size->note.starts_with(kPartialNote)) {
            status.indexSize = size->size;
            status.indexSizeNote = HelperReply::message(size->note);
        }
    } catch (const std::exception&) {
        // No helper answer: the note stays "could not measure".
    }
}

LocalizedMessage SpotlightService::activity() const {
    const auto count =
        processes_->processesNamed({"mds", "mds_stores", "mdworker", "mdworker_shared", "mdsync", "mdbulkimport"})
            .size();
    if (count == 0) return spotlight::activityNone();
    return spotlight::activityRunning(static_cast<std::int64_t>(count));
}

bool SpotlightService::isListed(const VolumeInfo& volume) {
    // Tested first, so that the root volume is listed even when it is mounted read-only.
    if (volume.isRootVolume) return true;
    return !volume.isNetwork && !volume.isReadOnly && !VolumeLayout::isBackupVolume(volume);
}

const std::vector<LocalizedMessage>& SpotlightService::guidance() {
    // Built on the first call and kept afterwards, so the returned reference stays valid; the
    // language makes this initialization safe for calls that run at once.
    static const std::vector<LocalizedMessage> notes{
        spotlight::guidanceCategoriesVsPrivacy(), spotlight::guidanceNoSpacePromise(), spotlight::guidanceActivity(),
        spotlight::guidanceIncompleteResults(),   spotlight::guidanceGrowsBack(),      spotlight::guidanceNoSizeLimit(),
    };
    return notes;
}

}  // namespace qm
