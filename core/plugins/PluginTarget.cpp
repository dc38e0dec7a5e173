/*
 * Builds the allowance for a bundle from its scope, its format and the depth at which folder names
 * start to count.
 */
#include "core/plugins/PluginTarget.h"

#include "core/plugins/PluginFolders.h"

namespace qm {

ProtectionAllowance PluginTarget::protectionAllowance() const {
    std::string folderRule = "MP-home:Library/Audio";
    // Only the system scope tells AAX apart, with its rule under Avid's folder; in the user scope
    // every format shares the home rule.
    if (root.scope == PluginRootScope::system) {
        folderRule =
            format == PluginFormat::aax ? "MP-system:/Library/Application Support/Avid" : "MP-system:/Library/Audio";
    }
    return {{folderRule},        root.path,
            {"MP-plugin-ext"},   std::string(PluginFolders::bundleExtension(format)),
            {"MP-folder-names"}, static_cast<int>(nameRulesFromComponent)};
}

}  // namespace qm
