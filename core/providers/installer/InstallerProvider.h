#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/apps/InstalledApp.h"
#include "core/archive/ArchiveListing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/model/Evidence.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "installers": what the user downloaded (disk images, packages, XIP and other
// archives in Downloads, classified by name and by listings that never extract anything), then
// the update payloads of Sparkle updaters and of five known vendor updaters. Whatever cannot be
// judged safely is shown as a kept row without a deletion method. Keeps nothing between scans.
// Each pass lives in a file of its own (InstallerProvider<Pass>.cpp).
class InstallerProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"installers"};
    static constexpr std::array<std::string_view, 5> installerNameWords{"installer", "install", "setup", "update",
                                                                        "upgrade"};
    // Folders below Downloads (depth 0) listed for downloads, and below an updater folder
    // searched for apps.
    static constexpr int deepestListedFolder = 3;

    // An application name and the version a file name carries.
    struct ParsedName {
        std::string name;
        std::optional<std::string> version;
        bool operator==(const ParsedName&) const = default;
    };
    // Entry paths grouped by their lower-cased extension, groups in order of first appearance.
    using ExtensionGroups = std::vector<std::pair<std::string, std::vector<std::string>>>;

    // The 13 lower-cased extensions of a download.
    static const std::set<std::string, std::less<>>& installerExtensions();

    // The registry's entry for "installers".
    ProviderDescriptor descriptor() const override;
    // Downloads, then Sparkle downloads, then the known updater caches. Throws CancellationError
    // and what the candidate factory throws; a pass that throws ends the scan.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The Downloads pass: every download classified, one candidate at most each; a Downloads
    // folder that is there but cannot be read gets a `notScanned` coverage row instead.
    static void scanDownloads(const ScanContext& context, const Emit& emit);
    // Appends the downloads of the folder and of its sub-folders down to the deepest listed
    // level, in listing order with a sub-folder's downloads at its place. Never throws.
    static void listDownloads(const std::string& folder, int depth, const ScanContext& context,
                              std::vector<MeasuredEntry>& items);
    // The same for the entries of a folder at `depth`, already listed.
    static void appendDownloads(std::vector<MeasuredEntry> entries, int depth, const ScanContext& context,
                                std::vector<MeasuredEntry>& items);
    // Whether an installer word stands as a word of its own in the lower-cased name.
    static bool isInstallerName(std::string_view fileName);
    // The application name and version read from a file name ("Editor-2.1.dmg": Editor, 2.1);
    // the leading letters and blanks alone when no version follows; none without either.
    static std::optional<ParsedName> parseInstallerName(std::string_view fileName);

    // One downloaded installer compared with the installed application of its name.
    static void emitInstallerCandidate(const MeasuredEntry& entry, const std::string& fileName,
                                       const std::optional<std::string>& appName, Evidence evidence,
                                       std::vector<LocalizedMessage> uncertainty, const ScanContext& context,
                                       const Emit& emit);
    // One listed archive: kept when encrypted, incomplete or holding protected items, an installer
    // when it holds one application only, else a general archive.
    static void emitArchiveCandidate(const std::string& path, const std::string& fileName,
                                     const ArchiveInspector::Listing& listing, const ScanContext& context,
                                     const Emit& emit);
    static ExtensionGroups groupByExtension(const std::vector<std::string>& entries);
    // Largest group first; equal counts keep their order.
    static void sortGroupsByCount(ExtensionGroups& groups);

    // A row shown but never offered for removal: no owner, priority or deletion method.
    static CandidateFactory::PathDescription keptRecord(const std::string& path, ItemClass itemClass,
                                                        LocalizedMessage summary, Evidence evidence);

    // The Sparkle updaters' persistent downloads below ~/Library/Caches.
    static void scanSparkleDownloads(const ScanContext& context, const Emit& emit);
    // The five known updater caches, then Bitwarden's staged ShipIt updates.
    static void scanUpdaterCaches(const ScanContext& context, const Emit& emit);
    // Appends the readable ".app" bundles below the folder, never entering one, down to the
    // deepest listed level. Never throws.
    static void findApps(const std::string& folder, int depth, const ScanContext& context,
                         std::vector<InstalledApp>& apps);

private:
    static void classify(const MeasuredEntry& download, const ScanContext& context, const Emit& emit);
    static void classifyPackage(const MeasuredEntry& download, const std::string& fileName, const ScanContext& context,
                                const Emit& emit);
    static void classifyDiskImage(const MeasuredEntry& download, const std::string& fileName,
                                  const ScanContext& context, const Emit& emit);
    // Offers the description through the candidate factory and emits what it returns.
    static void offer(const CandidateFactory::PathDescription& description, const ScanContext& context,
                      const Emit& emit);
};

}  // namespace qm
