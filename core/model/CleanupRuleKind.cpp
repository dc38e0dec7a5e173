/*
 * Gives each cleanup rule its content role, catalog title and folder below the home folder. The
 * switches name every case and have no default, so a compiler that warns about unhandled cases
 * points here when a rule is added, whereas contentRole would silently treat the new rule as a
 * dependency tree.
 */
#include "core/model/CleanupRuleKind.h"

#include <string>
#include <utility>

#include "core/catalog/L.h"

namespace qm {

ContentRole contentRole(CleanupRuleKind kind) {
    return kind == CleanupRuleKind::maestroDriverCache ? ContentRole::buildOutput : ContentRole::dependencyTree;
}

LocalizedMessage title(CleanupRuleKind kind) {
    switch (kind) {
        case CleanupRuleKind::nodeDownload:
            return L::core::cleanupRule::titleNodeDownload();
        case CleanupRuleKind::maestroDriverCache:
            return L::core::cleanupRule::titleMaestroDriverCache();
        case CleanupRuleKind::firebaseEmulatorDownload:
            return L::core::cleanupRule::titleFirebaseEmulatorDownload();
        case CleanupRuleKind::seleniumDownload:
            return L::core::cleanupRule::titleSeleniumDownload();
    }
    // Reached only by a value outside the four cases, such as one cast from an integer.
    return L::core::cleanupRule::titleNodeDownload();
}

LocalizedMessage sentenceTitle(CleanupRuleKind kind) {
    const LocalizedMessage message = title(kind);
    std::string english = message.english;
    // The titles are fixed ASCII texts, so lower-casing them byte by byte is the whole conversion.
    for (char& byte : english) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    // Only the English text changes, the key stays that of title(): "Node.js downloads kept by
    // nvm" becomes "node.js downloads kept by nvm".
    return LocalizedMessage(message.key, std::move(english), {});
}

std::string_view rootPath(CleanupRuleKind kind) {
    switch (kind) {
        case CleanupRuleKind::nodeDownload:
            return ".nvm/.cache";
        case CleanupRuleKind::maestroDriverCache:
            return ".maestro";
        case CleanupRuleKind::firebaseEmulatorDownload:
            return ".cache/firebase/emulators";
        case CleanupRuleKind::seleniumDownload:
            return ".cache/selenium";
    }
    return "";
}

}  // namespace qm
