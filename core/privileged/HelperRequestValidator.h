#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "core/privileged/PrivilegedRequest.h"
#include "core/privileged/ProtectionEngineCache.h"
#include "core/protection/ProtectionEngine.h"
#include "core/scan/PluginRuleChecking.h"

namespace qm {

// The helper's check of every decoded request before anything runs: a removal is made for the
// regular user who owns the connection, its path lies strictly inside one of the few places the
// helper may change with nothing protected on or under it, and a Spotlight request names a mounted
// volume (a rebuild with the confirmation of that very volume). Roots and home folder are worked
// out again for every request; of the protection only the built-in profile compiled for a user's
// home is kept (ProtectionEngineCache, shared by copies), and the request's Always keep paths are
// laid over it each time. A value, safe to share between threads; the closures it holds may be
// called from any thread.
class HelperRequestValidator {
public:
    // The mount points of the volumes mounted now.
    using MountedVolumePaths = std::function<std::vector<std::string>()>;
    // The home folder of a uid from the user database; its error propagates unchanged.
    using HomeDirectory = std::function<std::string(std::uint32_t uid)>;

    // `pluginRules` recognise plug-in bundles and their folders; the cleanup rules are the verified ones.
    HelperRequestValidator(MountedVolumePaths mountedVolumePaths, HomeDirectory homeDirectory,
                           std::shared_ptr<const PluginRuleChecking> pluginRules);

    // Checks the request for a connection of `connectionUID` and returns it as it is to be carried
    // out: a removal's or inspection's path in its checked form (normalised, the data volume folded
    // away), which is the only path the helper may act on. Changes nothing on disk; reads it only
    // for symbolic links and the rules' zones. Throws HelperValidationError, the error of the home
    // folder lookup, or the FileSystemError of a failed search for symbolic links.
    PrivilegedRequest validate(const PrivilegedRequest& request, std::uint32_t connectionUID) const;

    // The eleven places a removal for `uid` may lie strictly inside: four system-wide (the root
    // user's Trash among them), then seven in the uid's home folder exactly as the database gives it.
    std::vector<std::string> allowedRemovalRoots(std::uint32_t uid) const;

    // The protection a removal (with the request's Always keep paths) or an inspection (with none)
    // is judged by: the built-in profile for the uid's home, each path an Always keep entry noted as
    // coming from the app. Throws HelperValidationError::InvalidPath for a path without a normal form
    // ("~/...", relative), since dropping it would lift the protection the user asked for.
    ProtectionEngine protection(std::uint32_t uid, const std::vector<std::string>& additionalProtectedPaths) const;

    // The path check alone: the folded path, or the refusal.
    std::string checkPath(const std::string& path, std::uint32_t uid) const;
    // The volume is sent in its normal form and mounted now.
    void checkMountPoint(const std::string& volume) const;

private:
    // The removal gate's first reason against the path as sent (`folded`: without the data volume's
    // prefix, as refusals name it), in the helper's words.
    void checkPlacement(const std::string& path, const std::string& folded, std::uint32_t uid,
                        const std::vector<std::string>& additionalProtectedPaths) const;

    MountedVolumePaths mountedVolumePaths_;
    HomeDirectory homeDirectory_;
    std::shared_ptr<const PluginRuleChecking> pluginRules_;
    std::shared_ptr<ProtectionEngineCache> engines_ = std::make_shared<ProtectionEngineCache>();
};

}  // namespace qm
