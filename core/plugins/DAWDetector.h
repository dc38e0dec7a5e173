#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/MeasuredEntry.h"
#include "core/model/DAWFamily.h"
#include "core/plugins/HostDetection.h"

// Finds the installed music hosts: applications directly in the searched folders or one ordinary
// folder below, recognised by their names and confirmed by the bundle identifiers of their
// Info.plist. Reads nothing of an application but Contents/Info.plist (at most 1 MiB), follows no
// link below the searched folders, and never fails. Stateless; blocks its caller while it reads.
namespace qm::DAWDetector {

// The name prefixes that recognise a family's applications, in the order they are tried.
const std::vector<std::string>& namePrefixes(DAWFamily family);
// The bundle identifier prefixes that confirm a family's applications.
const std::vector<std::string>& bundlePrefixes(DAWFamily family);

// The first family, in family order, one of whose name prefixes begins the name (letter case
// ignored); none when no prefix does.
std::optional<DAWFamily> familyByName(const std::string& name);

// The hosts in the folders, searched in order. Once `isCancelled` answers true, every further
// top-level entry is skipped, so the detection ends quickly with what it has.
HostDetection detect(const std::vector<std::string>& folders, const std::function<bool()>& isCancelled);

// "CFBundleIdentifier" and "CFBundleShortVersionString" of the application's Info.plist, where
// usable; none when it could not be read or is no dictionary. No link is followed.
std::optional<std::map<std::string, std::string>> readAppInfo(const std::string& appPath);

// The folder's entries; none when it cannot be listed, which is recorded in the detection unless
// the folder is missing or no folder.
std::vector<MeasuredEntry> listFolder(const std::string& folder, HostDetection& detection);

}  // namespace qm::DAWDetector
