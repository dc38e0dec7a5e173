#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

// Reads the extended attributes of an item and tells which differences between two copies of a
// file matter: Finder tags, a Finder comment, a resource fork or any other attribute make copies
// with equal contents not interchangeable. Linux keeps user attributes in the "user." namespace;
// they are named here without that prefix, and the other namespaces (security, system, trusted)
// are left out, as they hold the platform's own bookkeeping.
namespace qm::ExtendedAttributes {

using AttributeSet = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

inline constexpr std::string_view resourceFork = "com.apple.ResourceFork";
inline constexpr std::string_view finderTags = "com.apple.metadata:_kMDItemUserTags";
inline constexpr std::string_view finderComment = "com.apple.metadata:kMDItemFinderComment";
// The attribute namespace that holds the attributes compared here.
inline constexpr std::string_view userNamespace = "user.";

// The ten attributes never compared: download marks, usage dates, labels, Finder layout and
// file-provider bookkeeping.
const std::set<std::string, std::less<>>& ignoredForComparison();

// The item's own attributes (a final symbolic link is not followed), names without the "user."
// prefix, decoded as UTF-8 with replacement. Throws FileSystemError when the names cannot be
// listed; a value that cannot be read counts as empty, and one that vanished is left out.
AttributeSet list(const std::string& path);

// The differences that matter, by attribute name in ascending order: present only in the
// first, only in the second, or with different values. Never fails.
std::vector<LocalizedMessage> meaningfulDifferences(const AttributeSet& first, const AttributeSet& second);

}  // namespace qm::ExtendedAttributes
