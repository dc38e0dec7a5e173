#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "core/base/FileDescriptor.h"
#include "core/privileged/PrivilegedRequest.h"
#include "core/privileged/ProtectionEngineCache.h"
#include "core/protection/ProtectionEngine.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The helper's check of every decoded request before anything runs: a removal is made for the
// regular user who owns the connection, its path lies strictly inside one of the few places the
// helper may change with nothing protected on or under it, and a Spotlight request names a mounted
// volume (a rebuild with the confirmation of that very volume). The checks of the path as text come
// first, so that root looks at the disk only for a path inside the caller's own places. The home
// folder is looked up once for every request; of the protection only the built-in profile compiled
// for a user's home is kept (ProtectionEngineCache, shared by copies), and the request's Always keep
// paths are laid over it each time. A value, safe to share between threads; the closures it holds
// may be called from any thread.
class HelperRequestValidator {
public:
    // The mount points of the volumes mounted now.
    using MountedVolumePaths = std::function<std::vector<std::string>()>;
    // The home folder of a uid from the user database; its error propagates unchanged.
    using HomeDirectory = std::function<std::string(std::uint32_t uid)>;

    // `pluginRules` recognise plug-in bundles and their folders; the cleanup rules are the verified ones.
    HelperRequestValidator(MountedVolumePaths mountedVolumePaths, HomeDirectory homeDirectory,
                           std::shared_ptr<const PluginRuleChecking> pluginRules);

    // A request as it is to be carried out: a removal's or inspection's path in its checked form
    // (normalised, the data volume folded away), which is the only path the helper may act on, and
    // the protection it was judged by (none for the other requests). For an inspection, also the
    // folder the item is in as the check opened it without following a link, for the measurement
    // to start from (none where it could not be opened: the measurement then finds out why).
    struct Checked {
        PrivilegedRequest request;
        std::optional<ProtectionEngine> protection;
        std::shared_ptr<const FileDescriptor> itemFolder;
    };

    // Checks the request for a connection of `connectionUID`. Changes nothing on disk; reads it
    // only for symbolic links and the rules' zones. Throws HelperValidationError, the error of the
    // home folder lookup, or the FileSystemError of a failed search for symbolic links.
    Checked validate(const PrivilegedRequest& request, std::uint32_t connectionUID) const;

    // The eleven places a removal for `uid` may lie strictly inside: four system-wide (the root
    // user's Trash among them), then seven in the uid's home folder exactly as the database gives it.
    std::vector<std::string> allowedRemovalRoots(std::uint32_t uid) const;

    // The protection a removal (with the request's Always keep paths) or an inspection (with none)
    // is judged by: the built-in profile for the uid's home, each path an Always keep entry noted as
    // coming from the app. Throws HelperValidationError::InvalidPath for a path without a normal form
    // ("~/...", relative), since dropping it would lift the protection the user asked for.
    ProtectionEngine protection(std::uint32_t uid, const std::vector<std::string>& additionalProtectedPaths) const;

    // The volume is sent in its normal form and mounted now.
    void checkMountPoint(const std::string& volume) const;

private:
    static std::vector<std::string> removalRootsIn(const std::string& home);
    ProtectionEngine protectionIn(std::uint32_t uid, const std::string& home,
                                  const std::vector<std::string>& additionalProtectedPaths) const;
    // The checks of the path as text alone (its normal form, the system table, the places the
    // helper may change in `home`): the folded path, or the refusal.
    static std::string placedPath(const std::string& path, const std::string& home);
    // The removal gate's first reason against the path as sent (`folded`: without the data volume's
    // prefix, as refusals name it), in the helper's words.
    void checkRules(const std::string& path, const std::string& folded, const ProtectionEngine& engine,
                    const std::string& home) const;
    // No symbolic link on the way to the folded path.
    static void checkLinks(const std::string& folded);
    // checkLinks, keeping the item's folder that the check opened.
    static std::shared_ptr<const FileDescriptor> openItemFolder(const std::string& folded);

    MountedVolumePaths mountedVolumePaths_;
    HomeDirectory homeDirectory_;
    std::shared_ptr<const PluginRuleChecking> pluginRules_;
    std::shared_ptr<ProtectionEngineCache> engines_ = std::make_shared<ProtectionEngineCache>();
};

}  // namespace qm
