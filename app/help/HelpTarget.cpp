/*
 * Answers three lookups for an edition of the manual: its raw name, its own folder and the folders
 * its articles may lie in.
 */
#include "app/help/HelpTarget.h"

namespace qm {

std::string_view rawValue(HelpTarget target) {
    switch (target) {
        case HelpTarget::appStore:
            return "app-store";
        case HelpTarget::developerID:
            return "developer-id";
        case HelpTarget::website:
            return "website";
    }
    // Reached only by a value outside the three enumerators, which then counts as the website.
    return "website";
}

std::string_view helpFolder(HelpTarget target) {
    switch (target) {
        case HelpTarget::appStore:
            return "HelpAppStore";
        case HelpTarget::developerID:
            return "HelpDeveloperID";
        case HelpTarget::website:
            return "HelpWebsite";
    }
    return "HelpWebsite";
}

const std::vector<std::string_view>& allowedArticleFolders(HelpTarget target) {
    // The lists are built once, on first use, and last until the program ends, so callers may keep
    // the returned reference.
    static const std::vector<std::string_view> appStore{helpCommonFolder, "HelpAppStore"};
    static const std::vector<std::string_view> developerID{helpCommonFolder, "HelpDeveloperID"};
    // The website edition also takes articles from the developer ID folder.
    static const std::vector<std::string_view> website{helpCommonFolder, "HelpWebsite", "HelpDeveloperID"};
    switch (target) {
        case HelpTarget::appStore:
            return appStore;
        case HelpTarget::developerID:
            return developerID;
        case HelpTarget::website:
            return website;
    }
    return website;
}

}  // namespace qm
