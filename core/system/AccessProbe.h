#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/FullDiskAccessStatus.h"
#include "core/system/ProtectedLocationAccess.h"

// Tells whether the user granted Full Disk Access by trying to open six folders of the home
// folder that the system's privacy protection guards. It only opens and closes folders.
namespace qm::AccessProbe {

struct Location {
    LocalizedMessage name;
    std::string path;
    LocalizedMessage purpose;
};

// The six locations in their fixed order: device backups, Trash, Safari, Safari's container,
// Mail, Messages; each path is `home` followed directly by the location's own part.
std::vector<Location> locations(const std::string& home);

// Opens a path as a folder: 0 when that works (the folder is closed again), else the errno.
int tryOpenDirectory(const std::string& path);

// Each location with the state `check` reports for its path (called once per location, in
// order): 0 is readable, ENOENT and ENOTDIR are absent, every other error denied.
std::vector<ProtectedLocationAccess> probe(const std::string& home,
                                           const std::function<int(const std::string&)>& check = tryOpenDirectory);

// The overall status from the locations that exist: none gives unknown, none denied gives
// granted, all denied gives not granted, anything else partial.
FullDiskAccessStatus summarize(const std::vector<ProtectedLocationAccess>& accesses);

}  // namespace qm::AccessProbe
