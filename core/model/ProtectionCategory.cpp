/*
 * Turns a protection category into its title from the message catalog, through a single switch
 * that keeps no state.
 */
#include "core/model/ProtectionCategory.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage title(ProtectionCategory category) {
    namespace model = L::core::model;
    // The switch has one case per enumerator and no default label, so a compiler that warns about
    // unhandled enumerators can point here when a category is added.
    switch (category) {
        case ProtectionCategory::musicProduction:
            return model::protectionCategoryMusicProduction();
        case ProtectionCategory::audioPlugins:
            return model::protectionCategoryAudioPlugins();
        case ProtectionCategory::video:
            return model::protectionCategoryVideo();
        case ProtectionCategory::deviceBackups:
            return model::protectionCategoryDeviceBackups();
        case ProtectionCategory::credentials:
            return model::protectionCategoryCredentials();
        case ProtectionCategory::assistantData:
            return model::protectionCategoryAssistantData();
        case ProtectionCategory::developmentResources:
            return model::protectionCategoryDevelopmentResources();
        case ProtectionCategory::userExclusion:
            return model::protectionCategoryUserExclusion();
        case ProtectionCategory::system:
            return model::protectionCategorySystem();
        case ProtectionCategory::uncertainArchive:
            return model::protectionCategoryUncertainArchive();
        case ProtectionCategory::explicitFile:
            return model::protectionCategoryExplicitFile();
    }
    // Reached only when the value matches no enumerator, as after a cast from an unlisted integer;
    // such a value gets the system title, so every path returns a message.
    return model::protectionCategorySystem();
}

}  // namespace qm
