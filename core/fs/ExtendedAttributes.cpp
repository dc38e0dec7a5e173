/*
 * Reads an item's user attributes without following a final link and turns two such sets into
 * messages about how they differ. list() asks for the size of the name list, fetches the names,
 * then fetches each value through valueOf(). meaningfulDifferences() works on the sets passed to
 * it and never touches the disk; it leaves out the ignored names and words each remaining
 * difference through messageFor(). The ignored names matter in the comparison alone, so list()
 * still returns them.
 */
#include "core/fs/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <optional>

#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"

namespace qm::ExtendedAttributes {

namespace {

// Nothing when the value's size cannot be asked (the attribute vanished); an empty value when
// the value itself cannot be read.
std::optional<std::vector<std::uint8_t>> valueOf(const std::string& path, const std::string& rawName) {
    const ssize_t size = ::lgetxattr(path.c_str(), rawName.c_str(), nullptr, 0);
    if (size < 0) {
        return std::nullopt;
    }
    // A second call with a zero-sized buffer would only ask for the size again, so an empty value
    // is answered here.
    if (size == 0) {
        return std::vector<std::uint8_t>{};
    }
    std::vector<std::uint8_t> value(static_cast<std::size_t>(size));
    const ssize_t read = ::lgetxattr(path.c_str(), rawName.c_str(), value.data(), value.size());
    if (read < 0) {
        return std::vector<std::uint8_t>{};
    }
    // The value may have shrunk since its size was asked; without the cut, trailing zero bytes
    // would count as content and show up as a difference.
    value.resize(static_cast<std::size_t>(read));
    return value;
}

enum class Difference { onlyFirst, onlySecond, differs };

LocalizedMessage messageFor(Difference difference, const std::string& name) {
    using namespace L::core::fs;
    switch (difference) {
        case Difference::onlyFirst:
            if (name == resourceFork) return metadataOnlyFirstResourceFork();
            if (name == finderTags) return metadataOnlyFirstFinderTags();
            if (name == finderComment) return metadataOnlyFirstFinderComment();
            return metadataOnlyFirstOther(name);
        case Difference::onlySecond:
            if (name == resourceFork) return metadataOnlySecondResourceFork();
            if (name == finderTags) return metadataOnlySecondFinderTags();
            if (name == finderComment) return metadataOnlySecondFinderComment();
            return metadataOnlySecondOther(name);
        case Difference::differs:
            break;
    }
    if (name == resourceFork) return metadataDiffersResourceFork();
    if (name == finderTags) return metadataDiffersFinderTags();
    if (name == finderComment) return metadataDiffersFinderComment();
    return metadataDiffersOther(name);
}

}  // namespace

const std::set<std::string, std::less<>>& ignoredForComparison() {
    static const std::set<std::string, std::less<>> names{
        "com.apple.quarantine",
        "com.apple.lastuseddate#PS",
        "com.apple.macl",
        "com.apple.provenance",
        "com.apple.metadata:kMDItemDownloadedDate",
        "com.apple.metadata:kMDItemWhereFroms",
        "com.apple.metadata:kMDLabel",
        "com.apple.FinderInfo",
        "com.apple.fileprovider.fpfs#P",
        "com.apple.icloud.itemName#PS",
    };
    return names;
}

AttributeSet list(const std::string& path) {
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    if (size == 0) {
        return {};
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    // A list that grew since its size was asked makes this call fail with ERANGE, which is thrown;
    // one that shrank is cut to its real length below.
    const ssize_t listed = ::llistxattr(path.c_str(), names.data(), names.size());
    if (listed < 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    names.resize(static_cast<std::size_t>(listed));

    AttributeSet attributes;
    std::size_t start = 0;
    while (start < names.size()) {
        // Names arrive as one run of NUL-ended strings: in "user.a\0user.b\0" the first name ends
        // at 6 and the next starts at 7. The min covers a last name without its NUL.
        const std::size_t end = std::min(names.find('\0', start), names.size());
        const std::string rawName = names.substr(start, end - start);
        start = end + 1;
        // A bare "user." is skipped too, since no name would be left once the prefix is cut.
        if (!rawName.starts_with(userNamespace) || rawName.size() == userNamespace.size()) {
            continue;
        }
        if (auto value = valueOf(path, rawName)) {
            attributes[utf8Repaired(std::string_view(rawName).substr(userNamespace.size()))] = std::move(*value);
        }
    }
    return attributes;
}

std::vector<LocalizedMessage> meaningfulDifferences(const AttributeSet& first, const AttributeSet& second) {
    // A sorted union of both sets' names, so a name present in both is judged once.
    std::set<std::string, std::less<>> names;
    for (const auto* set : {&first, &second}) {
        for (const auto& [name, value] : *set) {
            if (!ignoredForComparison().contains(name)) {
                names.insert(name);
            }
        }
    }
    std::vector<LocalizedMessage> messages;
    for (const auto& name : names) {
        const auto inFirst = first.find(name);
        const auto inSecond = second.find(name);
        // Each name came from at least one set, so one missing here must be in the first; the last
        // branch can therefore dereference both iterators.
        if (inSecond == second.end()) {
            messages.push_back(messageFor(Difference::onlyFirst, name));
        } else if (inFirst == first.end()) {
            messages.push_back(messageFor(Difference::onlySecond, name));
        } else if (inFirst->second != inSecond->second) {
            messages.push_back(messageFor(Difference::differs, name));
        }
    }
    return messages;
}

}  // namespace qm::ExtendedAttributes
