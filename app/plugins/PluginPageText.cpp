/*
 * Turns the model's scan results, host detection and selection into the wording of the page,
 * without changing the model. Most functions return a LocalizedMessage that is rendered later,
 * while the tooltips are put together as plain strings and need a Localizer at once. Where several
 * states could apply, the checks run in order and the first match gives the text. Empty results
 * are split by scan state, so that a running scan reads differently from one that has not produced
 * anything.
 */
#include "app/plugins/PluginPageText.h"

#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/plugins/DAWCompatibility.h"
#include "core/plugins/PluginFolders.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm::PluginPageText {

namespace {

// Naming the status type makes this a ready predicate for the range algorithms, as in
// statusIs<LocationStatus::NotPresent>.
template <typename Case>
bool statusIs(const PluginRootCoverage& coverage) {
    return std::holds_alternative<Case>(coverage.status.value);
}

// The folder's suffix by how far the scan read it.
LocalizedMessage folderEntry(const PluginRootCoverage& coverage, const std::string& home) {
    const std::string shown = abbreviatedPath(coverage.root.path, home);
    const auto& status = coverage.status.value;
    if (std::holds_alternative<LocationStatus::Partial>(status)) return L::plugins::formatRowFolderPartlyRead(shown);
    // The case is told by the start of the English reason. If the scan words that reason
    // differently, the folder falls to the general "not read" text without any error.
    if (const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&status)) {
        // The scan's own reason for a folder the user has not granted.
        return notScanned->reason.english.starts_with("Not granted") ? L::plugins::formatRowFolderNotGranted(shown)
                                                                     : L::plugins::formatRowFolderNotRead(shown);
    }
    if (std::holds_alternative<LocationStatus::AccessRequired>(status)) {
        return L::plugins::formatRowFolderAccessRequired(shown);
    }
    // The remaining states, Scanned and NotPresent among them, show the bare path without a
    // suffix.
    return LocalizedMessage::verbatim(shown);
}

}  // namespace

LocalizedMessage folderSummary(const PluginCleanerModel& plugins) {
    const auto& roots = plugins.roots();
    if (roots.empty()) {
        return plugins.state() == PluginCleanerModel::ScanState::scanning ? L::plugins::foldersSummaryLooking()
                                                                          : L::common::notScannedYet();
    }
    // A partly read folder counts as read here, unlike in formatCount. With 4 scanned, 1 partial,
    // 1 not scanned and 2 absent folders the line gives 5 of 8 read and 1 not read.
    const auto read = std::ranges::count_if(roots, [](const PluginRootCoverage& root) {
        return statusIs<LocationStatus::Scanned>(root) || statusIs<LocationStatus::Partial>(root);
    });
    const auto notRead = std::ranges::count_if(roots, [](const PluginRootCoverage& root) {
        return statusIs<LocationStatus::NotScanned>(root) || statusIs<LocationStatus::AccessRequired>(root);
    });
    const LocalizedMessage summary =
        L::plugins::foldersSummaryRead(std::int64_t{read}, static_cast<std::int64_t>(roots.size()));
    if (notRead == 0) return summary;
    return LocalizedMessage::joined({summary, L::plugins::foldersSummaryNotRead(std::int64_t{notRead})}, " · ");
}

LocalizedMessage lastRun(const PluginCleanerModel::LastRun& run) {
    if (run.notMoved < 1) return L::plugins::lastRunMoved(run.moved);
    return L::plugins::lastRunMovedSomeNotMoved(run.moved, run.notMoved);
}

// The names listed are those of hosts, with the catch-all for another host last. Their number goes
// along with the text: two families plus another host give 3.
LocalizedMessage keptFormats(const PluginChoices& choices, const std::set<DAWFamily>& detected) {
    std::vector<std::string> names;
    for (DAWFamily family : PluginKeepRules::effectiveFamilies(choices, detected)) {
        names.push_back(PluginFolders::displayName(family));
    }
    if (choices.otherHost) names.emplace_back(PluginKeepRules::anotherHost);
    if (names.empty()) return L::plugins::modeManualNoDAWChecked();
    return L::plugins::modeManualFormatsKept(PluginKeepRules::hostList(names), static_cast<std::int64_t>(names.size()));
}

LocalizedMessage searchLocations(const std::vector<std::string>& folders) {
    std::vector<LocalizedMessage> parts;
    // Paths go in verbatim because they are not translated; only the sentence and its "and" are.
    for (const std::string& folder : folders) parts.push_back(LocalizedMessage::verbatim(folder));
    return L::plugins::foldersDawSearchLocations(LocalizedMessage::list(parts, LocalizedMessage::Conjunction::and_));
}

LocalizedMessage formatCount(const PluginCleanerModel& plugins, PluginFormat format,
                             const PluginFormatSummary& summary) {
    // The caller passes the summary, which must belong to the same format, as the folders are
    // looked up by format below.
    if (summary.total >= 1) return L::plugins::formatRowCount(summary.total, summary.bytes.decimalText());
    const std::vector<PluginRootCoverage> roots = plugins.rootsOfFormat(format);
    // This must come before the all_of test, which is true for an empty list and would report "not
    // installed" before any scan.
    if (roots.empty()) {
        return plugins.state() == PluginCleanerModel::ScanState::scanning ? L::plugins::formatsScanning()
                                                                          : LocalizedMessage::verbatim("—");
    }
    if (std::ranges::all_of(roots, statusIs<LocationStatus::NotPresent>)) {
        return L::plugins::formatRowCountNotInstalled();
    }
    // A partly read folder is not a read one.
    if (std::ranges::any_of(roots, statusIs<LocationStatus::NotScanned>) &&
        std::ranges::none_of(roots, statusIs<LocationStatus::Scanned>)) {
        // One unscanned folder beside a partly read one lands here. Beside a fully scanned one it
        // does not, and the row says that none were found.
        return L::plugins::formatRowCountNotRead();
    }
    return L::plugins::formatRowCountNone();
}

LocalizedMessage folderLine(const AppModel& app, const PluginCleanerModel& plugins, PluginFormat format) {
    std::vector<PluginRootCoverage> roots = plugins.rootsOfFormat(format);
    if (roots.empty()) {
        for (PluginRoot root : PluginFolders::rootsForFormat(app.pluginLocations(), format)) {
            // The expected folders are entered as NotPresent, so folderEntry shows them without a
            // suffix. The loop variable is a copy, which is why its root can be moved from.
            roots.push_back({.root = std::move(root), .status = {LocationStatus::NotPresent{}}, .notes = {}});
        }
    }
    std::vector<LocalizedMessage> entries;
    for (const PluginRootCoverage& coverage : roots) entries.push_back(folderEntry(coverage, app.user().homeDirectory));
    return LocalizedMessage::joined(entries, "  ·  ");
}

// Unlike folderLine this has no fallback to expected folders, so the text is empty when the scan
// reported none for the format.
std::string folderLineHelp(const PluginCleanerModel& plugins, PluginFormat format, const Localizer& localizer) {
    std::string help;
    for (const PluginRootCoverage& coverage : plugins.rootsOfFormat(format)) {
        if (!help.empty()) help += "\n";
        help += coverage.root.path + ": " + localizer.text(coverage.status.summary());
    }
    return help;
}

// Takes in ticks in every format, including those the search hides. The count is of ticked ids,
// while the size is estimated from those whose bundle the model still holds.
LocalizedMessage selectionSummary(const PluginCleanerModel& plugins) {
    const SelectionModel& selection = plugins.selection();
    if (selection.selected.empty()) return L::plugins::selectionNone();
    std::vector<Candidate> selected;
    for (const CandidateID& id : selection.selected) {
        if (const auto found = plugins.bundles().find(id); found != plugins.bundles().end()) {
            selected.push_back(found->second);
        }
    }
    return L::plugins::selectionSummary(static_cast<std::int64_t>(selection.selected.size()),
                                        selection.estimatedBytes(selected).decimalText());
}

LocalizedMessage scanStatus(const PluginCleanerModel& plugins) {
    const auto found = static_cast<std::int64_t>(plugins.bundles().size());
    // A running scan comes first, so a rescan shows progress instead of the earlier outcome. A
    // failure is tested before cancellation and wins when both hold.
    if (plugins.state() == PluginCleanerModel::ScanState::scanning) return L::plugins::statusScanning(found);
    if (!plugins.scannedAt()) return L::plugins::statusNotScanned();
    if (const auto& failure = plugins.scanFailure()) return L::plugins::statusFailed(found, *failure);
    if (plugins.state() == PluginCleanerModel::ScanState::cancelled) return L::plugins::statusCancelled(found);
    return L::plugins::statusFinished(found);
}

std::vector<PluginFormat> loadedFormats(const std::optional<HostDetection>& hosts, DAWFamily family) {
    const std::vector<DetectedHost> found = hosts ? hosts->hostsOfFamily(family) : std::vector<DetectedHost>{};
    // With no host found the version is unknown, so the lookup is made without one.
    if (found.empty()) return DAWCompatibility::formatSupports(family, std::nullopt);
    // Each found host is looked up by its own major version and the results are merged. If one
    // version loads two formats and another loads one of these plus a third, the row shows three,
    // each once, in enum order.
    std::set<PluginFormat> loaded;
    for (const DetectedHost& host : found) {
        for (PluginFormat format : DAWCompatibility::formatSupports(family, host.hostInstall().majorVersion)) {
            loaded.insert(format);
        }
    }
    return {loaded.begin(), loaded.end()};
}

std::string familyHelp(DAWFamily family, const std::vector<PluginFormat>& loaded, const Localizer& localizer) {
    std::string help;
    // The note ends with a space because another sentence follows in either case.
    if (const auto note = PluginFolders::note(family)) help = localizer.text(*note) + " ";
    if (loaded.empty()) return help + localizer.text(L::plugins::dawsRowNotDocumentedHelp());
    std::string names;
    for (PluginFormat format : loaded) {
        if (!names.empty()) names += ", ";
        names += shortName(format);
    }
    return help + localizer.text(L::plugins::dawsRowLoadsNativelyHelp(names));
}

std::string installedHelp(const std::vector<DetectedHost>& found, const Localizer& localizer) {
    std::string help;
    for (const DetectedHost& host : found) {
        if (!help.empty()) help += "\n";
        // A host that is not established gets a line from its name and path alone, and continue
        // skips the version part.
        if (!host.isEstablished) {
            help += localizer.text(L::plugins::dawsInstalledNameOnly(host.name, host.appPath));
            continue;
        }
        help += host.name;
        if (host.version) help += " " + *host.version;
        help += " — " + host.appPath;
    }
    return help;
}

std::optional<LocalizedMessage> hostsStatus(const PluginCleanerModel& plugins) {
    const auto& hosts = plugins.hosts();
    if (!hosts) {
        if (plugins.state() == PluginCleanerModel::ScanState::scanning) return L::plugins::dawsLooking();
        return std::nullopt;
    }
    // An unreadable folder is reported before "none found", since a host could be inside it. The
    // message appears even when other folders did yield hosts.
    if (!hosts->unreadable.empty()) {
        std::string folders;
        for (const auto& [folder, reason] : hosts->unreadable) {  // a map: sorted ascending
            if (!folders.empty()) folders += ", ";
            folders += folder;
        }
        return L::plugins::dawsDetectionIncomplete(folders);
    }
    if (hosts->hosts.empty()) return L::plugins::dawsNoneFound();
    // Hosts were found and every folder could be read, so the pane needs no status line.
    return std::nullopt;
}

}  // namespace qm::PluginPageText
