#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace qm {

// Which edition of the manual is loaded; the app loads the website's.
enum class HelpTarget { appStore, developerID, website };

inline constexpr std::array<HelpTarget, 3> allHelpTargets{HelpTarget::appStore, HelpTarget::developerID,
                                                          HelpTarget::website};

// "app-store", "developer-id" or "website".
std::string_view rawValue(HelpTarget target);
// The target's own resource folder: "HelpAppStore", "HelpDeveloperID" or "HelpWebsite".
std::string_view helpFolder(HelpTarget target);
// The folders an article of the target may lie in, in the order messages name them.
const std::vector<std::string_view>& allowedArticleFolders(HelpTarget target);

// The folder every edition shares.
inline constexpr std::string_view helpCommonFolder = "HelpCommon";

}  // namespace qm
