#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/apps/InstalledApp.h"

namespace qm {

// The largest information property list read; real ones are a few kilobytes.
inline constexpr std::size_t kLargestInfoPlist = 1024 * 1024;

// The application bundle at `bundlePath` from its "Contents/Info.plist". The bundle folder may be
// reached through a link, as the caller named it; "Contents" and "Info.plist" are opened without
// following links, and the property list is read only when it is a regular file of at most
// kLargestInfoPlist bytes. None when it is missing, unreadable or not a dictionary.
std::optional<InstalledApp> readAppBundle(std::string_view bundlePath);

// The application a property list (XML or binary) describes, for the bundle at `bundlePath`:
// none unless it is a dictionary. Keys whose values are not text count as missing.
std::optional<InstalledApp> installedAppFromPropertyList(std::span<const std::uint8_t> propertyList,
                                                         std::string_view bundlePath);

}  // namespace qm
