#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/model/ContentRole.h"
#include "core/providers/project/ProjectMarker.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "projectEnvironments": generated folders inside the user's projects. It walks
// the scope's project roots a few levels deep, recognises projects by their marker files, and
// offers a project's own top-level virtual environments, build output (only with a marker of
// the tool that wrote it), tool caches and installed Node packages. Source and assets are never
// candidates. The walk never follows a link, never crosses into another volume and never enters
// dependency trees, build output, bundles or excluded folders. It emits candidates, and a
// coverage row only for a project root that is there but cannot be read.
class ProjectEnvironmentProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"projectEnvironments"};
    static constexpr int deepestListedDepth = 4;

    // The names whose presence makes a folder a project, of any entry type.
    static const std::set<std::string, std::less<>>& projectMarkers();
    // Folder names the walk never enters.
    static const std::set<std::string, std::less<>>& skippedFolderNames();
    static const std::set<std::string, std::less<>>& environmentFolderNames();
    static const std::set<std::string, std::less<>>& buildOutputNames();
    static const std::set<std::string, std::less<>>& toolCacheNames();
    // The content role of a tool cache by name; ".cache" is not listed and is generic.
    static const std::map<std::string, ContentRole, std::less<>>& toolCacheRoles();
    // Path extensions of release artifacts, compared exactly.
    static const std::set<std::string, std::less<>>& releaseArtifactExtensions();
    // The marker tables of build-output folders by folder name; "build/gradle" and "out/idea" are
    // the second tables of "build" in a Gradle project and of "out" in a project holding ".idea".
    static const std::map<std::string, std::vector<ProjectMarker>, std::less<>>& markerTables();

    // The registry's entry for "projectEnvironments".
    ProviderDescriptor descriptor() const override;
    // Walks every project root of the scope. Throws CancellationError from a checkpoint or what
    // the candidate factory throws; candidates emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;
    // "node_modules", measured as a dependency tree.
    std::map<std::string, ContentRole, std::less<>> measuredFolderNames() const override;

    // The candidates among the project's top-level folders, from the listing the walk made (each
    // folder with its identity, which its candidate takes as it is), measured from `folder`, the
    // project's folder as the walk opened it, when given.
    void scanProject(const std::string& projectPath, const std::vector<MeasuredEntry>& listing,
                     const ScanContext& context, const Emit& emit,
                     const std::shared_ptr<const FileDescriptor>& folder = nullptr) const;

    // The names of the folder's entries with a release-artifact extension, in listing order.
    static std::vector<std::string> releaseArtifacts(const std::string& folder);
    // The same among `names`, the names the folder lists (as given by a walk that listed it).
    static std::vector<std::string> releaseArtifacts(const std::string& folder, std::vector<std::string> names);

    // The marker that shows a build-output folder was generated, or none.
    static std::optional<LocalizedMessage> generatedFolderEvidence(const std::string& folder,
                                                                   std::string_view folderName,
                                                                   const std::set<std::string>& projectNames,
                                                                   const ScanContext& context);
    // Whether the folder carries a valid CACHEDIR.TAG: a small regular file, not a link nor a
    // cloud placeholder, starting with the tagging signature. Never blocks on a named pipe.
    static bool hasCacheDirTag(const std::string& folder);
    // The first marker of the table present in the folder.
    static std::optional<LocalizedMessage> markerEvidence(const std::vector<ProjectMarker>& table,
                                                          const std::string& folder, const ScanContext& context);
    // setuptools' "lib", "lib.*", "bdist.*", "temp.*" and "scripts-*" layout.
    static std::optional<LocalizedMessage> setuptoolsMarker(const std::string& folder, const ScanContext& context);
    // A source map beside the file it maps, in the folder or in one of its first 20 sub-folders.
    static std::optional<LocalizedMessage> sourceMapMarker(const std::string& folder, const ScanContext& context);
    // The name of a ".map" file whose mapped file stands beside it among the regular files.
    static std::optional<std::string> findSourceMap(const std::vector<MeasuredEntry>& listing);
    // The names of the folder's entries in listing order; empty when it cannot be listed.
    static std::vector<std::string> folderEntryNames(const std::string& folder);

private:
    // Lists the folder at `path` (its entry in the open folder `parent`) and visits it.
    void walk(const FileDescriptor& parent, const std::string& path, int depth, std::int64_t rootDevice,
              const ScanContext& context, const Emit& emit) const;
    // Scans the listed folder when it is a project, then walks its sub-folders on the same volume
    // as the root, relative to `folder` (none when it could not be opened: then they are not walked),
    // in the order the file system lists them when the context waits for walks above, otherwise in
    // the listing's; a root's on several threads, their events sent in that order as one thread
    // would send them. Below a root, a listed entry other than a folder carries no more than its type.
    void visit(const std::string& path, const std::vector<MeasuredEntry>& listing,
               const std::shared_ptr<const FileDescriptor>& folder, int depth, std::int64_t rootDevice,
               const ScanContext& context, const Emit& emit) const;
};

}  // namespace qm
