#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/fs/DirectoryContext.h"
#include "core/protection/DescendantPolicy.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::bench {

// The kinds of trees a scan walks, in the proportions of the mix.
enum class TreeKind { dependencyTree, buildOutput, musicProject, pluginBundle, sourceCode, documents };

// One entry as a folder walk meets it: what it hands to DescendantPolicy::classify.
struct WalkEntry {
    std::string path;
    std::string name;
    bool isDirectory = false;
    const DescendantPolicy* policy = nullptr;
    const DirectoryContext* context = nullptr;
    TreeKind kind = TreeKind::documents;
};

// A deterministic, realistic mix of entries from the trees a cleanup scan inspects: installed
// JavaScript and Python dependencies, Xcode build output, music projects of several DAWs, audio
// plug-in bundles, source repositories and ordinary documents. Each subtree is judged under the
// policy its scan source would ask for, and every folder's context is built as the walk builds it.
class WalkEntryMix {
public:
    WalkEntryMix(const ProtectionEngine& engine, std::size_t targetCount, unsigned seed = 20240611);

    const std::vector<WalkEntry>& entries() const { return entries_; }

    // A file or folder of a generated tree.
    struct Node;

private:
    void walk(const Node& folder, const std::string& path, const DescendantPolicy& policy,
              const DirectoryContext& context, TreeKind kind);
    void addRoot(const ProtectionEngine& engine, const Node& root, const std::string& parentPath, ContentRole role,
                 TreeKind kind);

    std::deque<DescendantPolicy> policies_;
    std::deque<DirectoryContext> contexts_;
    std::vector<WalkEntry> entries_;
};

}  // namespace qm::bench
