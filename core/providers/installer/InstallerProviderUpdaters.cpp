/*
 * Reports update payloads that updaters leave on disk, in two independent passes. One looks
 * through the user's cache folders for Sparkle downloads; the other checks a fixed table of vendor
 * folders and then Bitwarden's staged updates. Where the owning application is installed, findApps
 * searches the payload for unpacked applications, and a version above the installed one marks the
 * record as a pending update. Each record also names the processes that own the folder, and the
 * part common to all of them comes from updaterDescription.
 */
#include <utility>

#include "core/base/NameText.h"
#include "core/base/VersionCompare.h"
#include "core/catalog/L.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/SourceListing.h"

// The update payloads app updaters keep: Sparkle's persistent downloads, five known vendor
// caches and Bitwarden's staged ShipIt updates, each shown beside the installed app's version.
namespace qm {

namespace {

namespace installer = L::core::installer;

const std::string updaterGroup = "App updaters";

// One known vendor updater cache.
struct KnownUpdater {
    std::string path;  // with "~"; the factory expands it
    LocalizedMessage name;
    // Shown as the owner and used in the request to quit; appName below is the key for finding the
    // installed application. The two can differ, as with "Docker Desktop" and "Docker".
    std::string owner;
    std::string appName;
    RuleID rule;
    std::vector<std::string> processNames;
    // The starting class; scanUpdaterCaches changes it to review first when the cache holds a
    // newer version.
    ItemClass itemClass;
    LocalizedMessage summary;
    LocalizedMessage consequence;
    Recreatability recreate;
};

// Builds a fresh table on each call, which lets scanUpdaterCaches move texts out of the rows.
std::vector<KnownUpdater> knownCaches() {
    const auto redownload = [](LocalizedMessage message) {
        return Recreatability{Recreatability::Redownload{message}};
    };
    // The values are matched to the fields by position. The owner and the application name are
    // both strings, so swapping them would still compile but would look up the wrong application.
    return {
        {"~/Library/Application Support/Google/GoogleUpdater/crx_cache",
         installer::googleName(),
         "Google Updater",
         "Google Chrome",
         ruleIDs::googleUpdaterCache,
         {"GoogleUpdater"},
         ItemClass::recreatable,
         installer::googleSummary(),
         installer::googleConsequence(),
         redownload(installer::googleRecreatability())},
        {"~/Library/Caches/bitwarden-updater",
         installer::bitwardenName(),
         "Bitwarden",
         "Bitwarden",
         ruleIDs::bitwardenUpdaterPayloads,
         {"Bitwarden", "Bitwarden Helper", "ShipIt"},
         ItemClass::reviewFirst,
         installer::bitwardenSummary(),
         installer::bitwardenConsequence(),
         redownload(installer::recreatabilityByApp())},
        {"~/Library/Application Support/com.docker.install",
         installer::dockerName(),
         "Docker Desktop",
         "Docker",
         ruleIDs::dockerUpdateStaging,
         {"Docker Desktop", "com.docker.backend", "Docker"},
         ItemClass::reviewFirst,
         installer::dockerSummary(),
         installer::dockerConsequence(),
         redownload(installer::dockerRecreatability())},
        {"~/Library/Caches/nativeaccess2-updater",
         installer::nativeAccessName(),
         "Native Access",
         "Native Access",
         ruleIDs::vendorUpdaterCache,
         {"Native Access"},
         ItemClass::reviewFirst,
         installer::nativeAccessSummary(),
         installer::nativeAccessConsequence(),
         redownload(installer::nativeAccessRecreatability())},
        {"~/Library/Caches/com.uaudio.ua-connect.update",
         installer::uaConnectName(),
         "UA Connect",
         "UA Connect",
         ruleIDs::vendorUpdaterCache,
         {"UA Connect", "UA Mixer Engine"},
         ItemClass::reviewFirst,
         installer::uaConnectSummary(),
         installer::uaConnectConsequence(),
         redownload(installer::uaConnectRecreatability())},
    };
}

Evidence updaterEvidence(LocalizedMessage title, const char* rule) {
    return Evidence{std::move(title), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, RuleID(rule)};
}

// The detail is the bundle's own path, which tells the installed copy from a downloaded one of the
// same name.
Evidence appEvidence(LocalizedMessage title, const InstalledApp& app) {
    return Evidence{std::move(title),
                    LocalizedMessage::verbatim(app.path),
                    {EvidenceSource::Filesystem{}},
                    Confidence::high,
                    std::nullopt};
}

// A downloaded app whose version is above the installed one's; never when either has none.
bool isNewer(const InstalledApp& downloaded, const InstalledApp& installed) {
    // Both versions are tested before they are dereferenced. Callers rely on this: after a true
    // result they read the versions without checking again.
    return downloaded.version && installed.version &&
           VersionCompare::compare(*downloaded.version, *installed.version) == 1;
}

ProcessOwner processOwner(std::optional<std::string> name, std::vector<std::string> processNames,
                          std::vector<std::string> pathFragments, LocalizedMessage action, const ScanContext& context) {
    return ProcessOwner{std::move(name),
                        std::move(processNames),
                        std::move(pathFragments),
                        std::nullopt,
                        std::nullopt,
                        context.user.uid,
                        false,
                        std::move(action)};
}

// Fills in what all updater records share. The caller still has to add evidence, owners, summary,
// consequence and recreatability before offering the record.
CandidateFactory::PathDescription updaterDescription(std::string path, LocalizedMessage name, const std::string& owner,
                                                     ItemClass itemClass) {
    CandidateFactory::PathDescription description;
    description.provider = InstallerProvider::providerID;
    description.group = updaterGroup;
    description.path = std::move(path);
    description.name = std::move(name);
    description.owner = LocalizedMessage::verbatim(owner);
    description.itemClass = itemClass;
    description.priority = Priority::reviewFirst;
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    return description;
}

}  // namespace

// Appends the application bundles found under the folder, searching nested folders down to the
// same depth limit as the Downloads pass. The caller's vector is not cleared, and a missing or
// unreadable folder simply adds nothing.
void InstallerProvider::findApps(const std::string& folder, int depth, const ScanContext& context,
                                 std::vector<InstalledApp>& apps) {
    if (depth > deepestListedFolder) return;
    for (const MeasuredEntry& entry : SourceListing::listOrEmpty(folder)) {
        // Plain files are passed over, so an update still packed in an archive is not found and
        // cannot be compared.
        if (entry.identity.fileType != FileType::directory) continue;
        if (entry.path.ends_with(".app")) {
            // A bundle is never searched further, even if its information cannot be read, so
            // helper applications nested inside it are not mistaken for downloads.
            if (auto app = context.apps->bundleInfo(entry.path)) apps.push_back(std::move(*app));
        } else {
            findApps(entry.path, depth + 1, context, apps);
        }
    }
}

// Makes one record for each cache folder that contains Sparkle's persistent downloads. The record
// covers only that inner folder, not the rest of the application's cache.
void InstallerProvider::scanSparkleDownloads(const ScanContext& context, const Emit& emit) {
    for (const MeasuredEntry& cache : SourceListing::listOrEmpty(context.user.homeDirectory + "/Library/Caches")) {
        if (cache.identity.fileType != FileType::directory) continue;
        const std::string downloads = cache.path + "/org.sparkle-project.Sparkle/PersistentDownloads";
        if (!context.exists(downloads)) continue;
        context.control->checkpoint();
        const std::string folderName(lastPathComponent(cache.path));
        // The cache folder's name is tried as a bundle ID. If no installed application has it, the
        // raw folder name, such as "com.example.foo", stands in for the application name in all
        // texts.
        const auto installed = context.apps->appWithBundleID(folderName);
        const std::string appName = installed ? installed->name : folderName;

        CandidateFactory::PathDescription description =
            updaterDescription(downloads, installer::sparkleName(appName), appName, ItemClass::reviewFirst);
        description.evidence = {updaterEvidence(installer::sparkleEvidenceFolder(appName), ruleIDs::sparkleDownloads)};
        if (installed) {
            description.evidence.push_back(
                appEvidence(installer::sparkleEvidenceInstalled(installed->versionDescription()), *installed));
        }
        std::vector<InstalledApp> downloaded;
        findApps(downloads, 0, context, downloaded);
        // Without an unpacked application there is no version to look at, and the record says so
        // instead of implying that nothing newer is waiting.
        if (downloaded.empty()) description.uncertainty = {installer::sparkleUncertaintyNotCompared()};
        for (const InstalledApp& app : downloaded) {
            description.evidence.push_back(
                appEvidence(installer::updaterEvidenceDownloaded(app.name, app.versionDescription()), app));
            // Each newer application adds a restriction of its own. If the owner is not installed,
            // the downloads are still listed as evidence but none can count as pending.
            if (installed && isNewer(app, *installed)) {
                description.restrictions.push_back(
                    {Restriction::PendingUpdate{installer::sparkleRestrictionNewerDownloaded(*app.version)}});
            }
        }
        if (installed) {
            // The trailing slash ends the fragment at the bundle folder, so a path like
            // "/Applications/Foo.app2/" does not contain "/Applications/Foo.app/".
            description.owners.push_back(CandidateFactory::appOwner(context, installed->name, {installed->path + "/"}));
        }
        // Added whether or not the application is installed, since Sparkle's helpers run as
        // separate processes. Their names are shared by many applications, so the cache folder's
        // name goes along as a path fragment to narrow the match.
        description.owners.push_back(processOwner("Sparkle Autoupdate", {"Autoupdate", "Updater"}, {folderName},
                                                  installer::sparkleOwnerAction(), context));
        description.summary = installer::sparkleSummary(appName);
        description.consequence = installer::sparkleConsequence();
        description.recreatability = {Recreatability::Redownload{installer::sparkleRecreatability()}};
        offer(description, context, emit);
    }
}

// Goes through the vendor table first and the staged Bitwarden updates second. The second part
// runs even when none of the vendor folders exists.
void InstallerProvider::scanUpdaterCaches(const ScanContext& context, const Emit& emit) {
    // The reference is not const because the row's texts are moved into the record at the end of
    // the loop body.
    for (KnownUpdater& known : knownCaches()) {
        // The expanded path serves the existence check and the search, while the record is given
        // the form with "~".
        const std::string folder = context.expand(known.path);
        if (!context.exists(folder)) continue;
        context.control->checkpoint();
        CandidateFactory::PathDescription description =
            updaterDescription(known.path, known.name, known.owner, known.itemClass);
        description.evidence = {Evidence{installer::updaterEvidenceVerifiedLocation(),
                                         std::nullopt,
                                         {EvidenceSource::Rule{}},
                                         Confidence::high,
                                         known.rule}};
        // The payload is searched only when the application is installed, because there is
        // otherwise no version to compare with. The record is offered either way.
        if (const auto installed = context.apps->appNamed(known.appName)) {
            description.evidence.push_back(appEvidence(
                installer::updaterEvidenceInstalled(installed->name, installed->versionDescription()), *installed));
            std::vector<InstalledApp> downloaded;
            findApps(folder, 0, context, downloaded);
            for (const InstalledApp& app : downloaded) {
                description.evidence.push_back(
                    appEvidence(installer::updaterEvidenceDownloaded(app.name, app.versionDescription()), app));
                if (isNewer(app, *installed)) {
                    description.restrictions.push_back({Restriction::PendingUpdate{
                        installer::updaterRestrictionNewerDownloaded(*app.version, *installed->version)}});
                    // This matters for the Google cache, which starts as recreatable: a waiting
                    // update makes it something to review first. The other rows already have this
                    // class.
                    description.itemClass = ItemClass::reviewFirst;
                }
            }
        }
        description.owners = {
            processOwner(std::nullopt, known.processNames, {}, ScanContext::quitAction(known.owner), context)};
        // The row must not be read after these moves. The owner and process names used above were
        // copied, so they are unaffected.
        description.summary = std::move(known.summary);
        description.consequence = std::move(known.consequence);
        description.recreatability = std::move(known.recreate);
        offer(description, context, emit);
    }

    // ShipIt stages each Bitwarden update in a folder of its own, so this part yields one record
    // per folder and none for the parent.
    const std::string shipIt = context.user.homeDirectory + "/Library/Caches/com.bitwarden.desktop.ShipIt";
    for (const MeasuredEntry& entry : SourceListing::listOrEmpty(shipIt)) {
        const std::string_view name = lastPathComponent(entry.path);
        // Only folders with this prefix qualify: "update.AbC123" passes, while a state file beside
        // it is left alone.
        if (entry.identity.fileType != FileType::directory || !name.starts_with("update.")) continue;
        CandidateFactory::PathDescription description = updaterDescription(
            entry.path, installer::bitwardenShipItName(std::string(name)), "Bitwarden", ItemClass::reviewFirst);
        // No versions are compared here, so these records carry no pending-update restriction and
        // rely on the review-first class.
        description.evidence = {
            updaterEvidence(installer::bitwardenShipItEvidence(), ruleIDs::bitwardenUpdaterPayloads)};
        description.owners = {
            processOwner(std::nullopt, {"ShipIt", "Bitwarden"}, {}, ScanContext::quitAction("Bitwarden"), context)};
        description.summary = installer::bitwardenShipItSummary();
        description.consequence = installer::bitwardenShipItConsequence();
        description.recreatability = {Recreatability::Redownload{installer::recreatabilityByApp()}};
        offer(description, context, emit);
    }
}

}  // namespace qm
