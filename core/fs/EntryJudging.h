#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fs/DirectoryContext.h"
#include "core/fs/EntryVerdict.h"
#include "core/model/ContentRole.h"
#include "core/model/ProtectedMatch.h"
#include "core/model/ProtectionCategory.h"

namespace qm {

// How a folder walk (or an archive listing) judges the entries below the root it inspects. The
// walk declares what it asks; the protection engine's policy for one subtree answers. Answers
// look at the texts given, never at the disk, and may be asked from walk threads without locks.
class EntryJudging {
public:
    // Each link met inside a plug-in bundle, by its path relative to the bundle folder
    // ("Contents/x", no leading "/"), with its target text as read, or none when it could not be read.
    using LinkTargets = std::unordered_map<std::string, std::optional<std::string>>;

    virtual ~EntryJudging() = default;

    // The role given for the inspected root.
    virtual ContentRole rootRole() const = 0;
    // Categories whose rules do not apply in this subtree.
    virtual const std::set<ProtectionCategory>& exemptions() const = 0;

    // The context of the walked root, from the names of its entries (none for a root that is a file).
    virtual DirectoryContext rootContext(const std::vector<std::string_view>& entryNames) const = 0;
    // The context of a subfolder (`forDirectory` is its path), from its name, the names of its own
    // entries and the context of the folder that holds it.
    virtual DirectoryContext context(std::string_view forDirectory, std::string_view name,
                                     const std::vector<std::string_view>& entryNames,
                                     const DirectoryContext& parent) const = 0;
    // The verdict for one entry: its full path as the walk built it, its name, whether its own
    // file type is a directory (a link is not), and the context of the folder that holds it.
    virtual EntryVerdict classify(const std::string& path, std::string_view name, bool isDirectory,
                                  const DirectoryContext& context) const = 0;
    // The links of an inspected plug-in bundle that keep it whole, as protected matches, from the
    // links the walk read and the relative paths of every entry it found in the bundle.
    virtual std::vector<ProtectedMatch> bundleLinkBlockers(const LinkTargets& links,
                                                           const std::vector<std::string>& entries,
                                                           const std::string& bundlePath) const = 0;

protected:
    EntryJudging() = default;
    EntryJudging(const EntryJudging&) = default;
    EntryJudging& operator=(const EntryJudging&) = default;
};

}  // namespace qm
