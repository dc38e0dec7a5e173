#include "core/privileged/HelperRequestValidator.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>

#include "core/base/FolderOpenFlags.h"
#include "core/catalog/L.h"
#include "core/fs/LinkFreeOpen.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/model/Exclusion.h"
#include "core/model/Uuid.h"
#include "core/plugins/PluginLocations.h"
#include "core/privileged/HelperValidationError.h"
#include "core/privileged/RebuildConfirmation.h"
#include "core/protection/RemovalGate.h"
#include "core/rules/VerifiedCleanupRules.h"
#include "core/scan/CheckedRemovalPlaces.h"
#include "core/system/UserEnvironment.h"

namespace qm {

namespace {

using Error = HelperValidationError;

[[noreturn]] void refuse(Error::Case reason) { throw Error(std::move(reason)); }

void requireRegularUser(std::uint32_t uid) {
    if (!UserEnvironment::isRegularUser(uid)) refuse(Error::NotARegularUser{uid});
}

}  // namespace

HelperRequestValidator::HelperRequestValidator(MountedVolumePaths mountedVolumePaths, HomeDirectory homeDirectory,
                                               std::shared_ptr<const PluginRuleChecking> pluginRules)
    : mountedVolumePaths_(std::move(mountedVolumePaths)),
      homeDirectory_(std::move(homeDirectory)),
      pluginRules_(std::move(pluginRules)) {}

HelperRequestValidator::Checked HelperRequestValidator::validate(const PrivilegedRequest& request,
                                                                 std::uint32_t connectionUID) const {
    Checked checked{request, std::nullopt, nullptr};
    if (auto* removal = std::get_if<PrivilegedRequest::RemovePath>(&checked.request.value)) {
        // A uid mismatch is named as such even for a connection that is no regular user's.
        if (removal->requestingUID != connectionUID) {
            refuse(Error::CallerMismatch{removal->requestingUID, connectionUID});
        }
        requireRegularUser(connectionUID);
        const std::string home = homeDirectory_(connectionUID);
        const std::string folded = placedPath(removal->path, home);
        // Then what the rules say, as the app's scan, plan and run ask it, and the links on the way.
        auto engine = protectionIn(connectionUID, home, removal->additionalProtectedPaths);
        checkRules(removal->path, folded, engine, home);
        checkLinks(folded);
        removal->path = folded;
        checked.protection = std::move(engine);
    } else if (auto* inspection = std::get_if<PrivilegedRequest::InspectPath>(&checked.request.value)) {
        // An inspection changes nothing, so protection is not asked of the path itself.
        requireRegularUser(connectionUID);
        const std::string home = homeDirectory_(connectionUID);
        inspection->path = placedPath(inspection->path, home);
        checked.itemFolder = openItemFolder(inspection->path);
        checked.protection = protectionIn(connectionUID, home, {});
    } else if (const auto* status = std::get_if<PrivilegedRequest::SpotlightStatus>(&checked.request.value)) {
        checkMountPoint(status->volume);
    } else if (const auto* size = std::get_if<PrivilegedRequest::SpotlightIndexSize>(&checked.request.value)) {
        checkMountPoint(size->volume);
    } else if (const auto* rebuild = std::get_if<PrivilegedRequest::SpotlightRebuild>(&checked.request.value)) {
        checkMountPoint(rebuild->volume);
        if (rebuild->confirmationToken != RebuildConfirmation::token(rebuild->volume)) refuse(Error::TokenMismatch{});
        // "-a" is the tool's flag for every volume.
        if (rebuild->volume == "-a" || rebuild->volume.empty()) refuse(Error::VolumeNotEligible{rebuild->volume});
    }
    // ping and listRootTrash need no check: the connection check refused other uids already.
    return checked;
}

void HelperRequestValidator::checkRules(const std::string& path, const std::string& folded,
                                        const ProtectionEngine& engine, const std::string& home) const {
    const VerifiedCleanupRules cleanupRules{};
    const CheckedRemovalPlaces places(*pluginRules_, cleanupRules, PluginLocations{home, "/"}, home, true);
    // The helper cannot know the source, and removes neither bundles nor units: those leave only
    // to the Trash, from the app.
    const auto refusal = RemovalGate(engine, places).firstRefusal({path, std::nullopt, false, false});
    if (!refusal) return;
    using Kind = RemovalRefusal::Kind;
    switch (refusal->kind) {
        case Kind::invalidPath:
            refuse(Error::InvalidPath{path});
        case Kind::systemLocation:
            refuse(Error::SystemProtected{folded});
        case Kind::pluginBundleElsewhere:
        case Kind::pluginBundleNotToTrash:
        case Kind::notPluginBundleHere:
            refuse(Error::Protected{L::helper::validationPlugins()});
        case Kind::protectedNow:
            refuse(Error::Protected{refusal->reason.value_or(L::helper::validationProtectionProfileFallback())});
        case Kind::ruleUnitElsewhere:
        case Kind::ruleUnitNotToTrash:
            refuse(Error::Protected{L::helper::validationHiddenFolderCaches()});
        case Kind::pluginZone:
        case Kind::protectedInside:
        case Kind::ruleZone:
            refuse(Error::Protected{refusal->reason.value_or(L::helper::validationProtectionProfileFallback())});
    }
}

std::vector<std::string> HelperRequestValidator::allowedRemovalRoots(std::uint32_t uid) const {
    return removalRootsIn(homeDirectory_(uid));
}

std::vector<std::string> HelperRequestValidator::removalRootsIn(const std::string& home) {
    return {
        "/private/var/root/.Trash",
        "/Library/Caches",
        "/Library/Logs/DiagnosticReports",
        "/Library/Developer/CoreSimulator/Caches",
        home + "/.Trash",
        home + "/Library/Caches",
        home + "/Library/Logs",
        home + "/Library/Developer/Xcode/DerivedData",
        home + "/Library/Developer/CoreSimulator/Caches",
        home + "/.npm",
        home + "/.cache",
    };
}

ProtectionEngine HelperRequestValidator::protection(std::uint32_t uid,
                                                    const std::vector<std::string>& additionalProtectedPaths) const {
    return protectionIn(uid, homeDirectory_(uid), additionalProtectedPaths);
}

ProtectionEngine HelperRequestValidator::protectionIn(std::uint32_t uid, const std::string& home,
                                                      const std::vector<std::string>& additionalProtectedPaths) const {
    // The kept engine has no Always keep list of its own: an inspection takes it as it is.
    if (additionalProtectedPaths.empty()) return engines_->engine(uid, home);
    const std::string note = L::helper::validationAlwaysKeepNote().english;
    const auto now = std::chrono::system_clock::now();
    std::vector<Exclusion> exclusions;
    exclusions.reserve(additionalProtectedPaths.size());
    for (const auto& path : additionalProtectedPaths) {
        const auto normal = SafePath::normalize(path);
        if (!normal) refuse(Error::InvalidPath{path});
        exclusions.push_back(Exclusion{Uuid::random(), *normal, note, now});
    }
    return engines_->engine(uid, home).withExclusions(std::move(exclusions));
}

std::string HelperRequestValidator::placedPath(const std::string& path, const std::string& home) {
    // Only a path sent in its normal form is taken: a trailing "/", "." or an empty component is
    // refused rather than quietly repaired.
    const auto normal = SafePath::normalize(path);
    if (!normal || *normal != path) refuse(Error::InvalidPath{path});
    const std::string folded = foldingDataVolume(*normal);
    // The system table covers the reserved names among the components as well.
    if (PathPolicy::isProtected(folded)) refuse(Error::SystemProtected{folded});

    const auto roots = removalRootsIn(home);
    const bool allowed = std::ranges::any_of(roots, [&](const std::string& root) {
        const auto normalRoot = SafePath::normalize(root);
        return normalRoot && folded.starts_with(*normalRoot + "/");
    });
    if (!allowed) refuse(Error::OutsideAllowedRoots{folded});
    return folded;
}

void HelperRequestValidator::checkLinks(const std::string& folded) {
    // Only the folders on the way count; the item itself may be a link. An error of the search
    // refuses the request: a path that cannot be examined cannot be vouched for.
    const auto parent = SafePath::unchecked(folded).parent();
    if (parent) {
        if (auto link = PathPolicy::symlinkedComponent(parent->path, "/")) refuse(Error::SymlinkInPath{*link});
    }
}

std::shared_ptr<const FileDescriptor> HelperRequestValidator::openItemFolder(const std::string& folded) {
    const auto parent = SafePath::unchecked(folded).parent();
    if (!parent) return nullptr;
    // Mostly nothing on the way is a link, and the one call that passes none opens the folder.
    if (auto folder = openWithoutLinks(AT_FDCWD, parent->path, folderOpenFlags); folder.isOpen()) {
        return std::make_shared<const FileDescriptor>(std::move(folder));
    }
    checkLinks(folded);
    return nullptr;
}

void HelperRequestValidator::checkMountPoint(const std::string& volume) const {
    const auto normal = SafePath::normalize(volume);
    if (!normal || *normal != volume) refuse(Error::InvalidPath{volume});
    const auto mounted = mountedVolumePaths_();
    if (std::ranges::find(mounted, volume) == mounted.end()) refuse(Error::NotAMountPoint{volume});
}

}  // namespace qm
