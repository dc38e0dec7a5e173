/*
 * Chooses the thread a tree is measured on. A measurement first tries a bounded walk on the
 * caller's thread; when that gives nothing, the tree is walked again from its root under
 * supervision, with a new job and start time. Package folders are recognised separately, from the
 * path's extension alone.
 */
#include "core/measure/DirectoryMeasurer.h"

#include <array>
#include <chrono>
#include <memory>
#include <unordered_set>
#include <utility>

#include "core/archive/ArchiveFormat.h"
#include "core/fs/ListDirectory.h"
#include "core/measure/StuckCounter.h"
#include "core/measure/WalkSupervisor.h"
#include "core/system/IOPolicy.h"

namespace qm {
namespace {

constexpr std::array<std::string_view, 34> packageExtensions{
    "app",         "fcpbundle",     "fcpevent",  "logicx",    "band",        "photoslibrary", "musiclibrary",
    "tvlibrary",   "bundle",        "framework", "xcodeproj", "xcworkspace", "playground",    "pkg",
    "mpkg",        "imovielibrary", "numbers",   "pages",     "key",         "scptd",         "prefpane",
    "qlgenerator", "component",     "vst",       "vst3",      "aaxplugin",   "clap",          "plugin",
    "appex",       "xpc",           "kext",      "dsym",      "rtfd",        "download"};

}  // namespace

bool DirectoryMeasurer::isPackagePath(std::string_view path) {
    // Built once, on the first call; its views point at string literals, so they stay valid.
    static const std::unordered_set<std::string_view> extensions(packageExtensions.begin(), packageExtensions.end());
    const std::string extension = ArchiveInspector::lowercasedExtension(path);
    return !extension.empty() && extensions.contains(extension);
}

std::optional<MeasurementResult> DirectoryMeasurer::measureOnCallerThread(
    const std::string& path, const MeasureOptions& options, const ScanControl* control, const EntryJudging* judging,
    const std::vector<std::string>& excluding, bool recordManifest, const std::stop_token& stop) const {
    if (callerThreadEntries <= 0 || options.lowIO || WalkSupervisor::StuckCounter::shared().count() > 0) {
        return std::nullopt;
    }
    WalkJob job(control != nullptr ? control->signal() : nullptr);
    // Declared after the job it refers to, so it is destroyed first and cannot mark a job that is
    // gone. A stop requested earlier marks the job right here, before the walk begins.
    std::stop_callback onStop(stop, [&job] { job.markCancelled(); });
    IOPolicy::preventMaterializationForThread();
    const Timestamp startedAt = std::chrono::system_clock::now();
    // Within the caller's own limit the walk's answer is final, its entry-budget gap included.
    if (options.maxEntries && *options.maxEntries <= callerThreadEntries) {
        return walk(path, options, job, judging, excluding, recordManifest, startedAt);
    }
    // With 256 caller-thread entries, a maxEntries of 100 was answered above; 1000 or no limit
    // comes here, and a tree of 257 entries gives nothing.
    return walkWithin(callerThreadEntries, path, options, job, judging, excluding, recordManifest, startedAt);
}

MeasurementResult DirectoryMeasurer::measure(const std::string& path, const MeasureOptions& options,
                                             const ScanControl* control, std::shared_ptr<const EntryJudging> judging,
                                             std::vector<std::string> excluding, bool recordManifest,
                                             const std::stop_token& stop) const {
    // Only an empty result leads to the second walk: an exception, such as a cancellation, goes
    // straight to the caller.
    if (auto result = measureOnCallerThread(path, options, control, judging.get(), excluding, recordManifest, stop)) {
        return std::move(*result);
    }
    // Shared with the body, so the job lives until both are done with it.
    auto job = std::make_shared<WalkJob>(control != nullptr ? control->signal() : nullptr);
    const Timestamp startedAt = std::chrono::system_clock::now();
    // The body may outlive this call on a walk given up on, so it owns copies of everything.
    auto body = [measurer = *this, path, options, job, judging = std::move(judging), excluding = std::move(excluding),
                 recordManifest, startedAt] {
        return measurer.walk(path, options, *job, judging.get(), excluding, recordManifest, startedAt);
    };
    // The judging and the exclusions were moved into the body, so they must not be used from here
    // on.
    return WalkSupervisor::run(job, options, startedAt, std::move(body), stop);
}

std::vector<MeasuredEntry> DirectoryMeasurer::list(const std::string& path) const { return listDirectory(path); }

}  // namespace qm
