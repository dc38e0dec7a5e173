#pragma once

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/fs/MeasuredEntry.h"
#include "core/providers/browser/KnownApp.h"

// What the browser cache source knows: the applications it looks at, in the order it looks at
// them, and the folder names it recognises. Every table is built once, on first use from any
// thread, and never changes.
namespace qm::BrowserCacheTables {

// The sixteen known applications, in scan order.
const std::vector<KnownApp>& knownApps();

// "Default", "Guest Profile", "System Profile".
const std::vector<std::string>& profileFolders();
// The eight cache folders inside one Chromium profile.
const std::vector<std::string>& profileCacheFolders();
// The nine cache folders directly in a Chromium application's support folder.
const std::vector<std::string>& topLevelCacheFolders();
// The ten cache folders in an Electron application's support folder.
const std::vector<std::string>& electronCacheFolders();
// The sixteen entries that mark a folder as holding browser profile data.
const std::vector<std::string>& profileDataMarkers();

// The names in a folder's listing that begin with "Profile ", whatever kind of entry they are, in
// plain Unicode order (so "Profile 10" before "Profile 2"). Only the names are read.
std::vector<std::string> numberedProfileFolders(const std::vector<MeasuredEntry>& listing);

// The profile list of a folder that holds Chromium profiles, from its listing: the fixed profile
// folders, then the numbered ones in it.
std::vector<std::string> profileList(const std::vector<MeasuredEntry>& listing);

// How a cache folder is named to the user; a name it does not know is its own, verbatim label.
LocalizedMessage cacheLabel(const std::string& folderName);

}  // namespace qm::BrowserCacheTables
