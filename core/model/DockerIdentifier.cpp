/*
 * Tests identifiers by length first and then character by character, with plain range comparisons
 * that do not depend on the locale.
 */
#include "core/model/DockerIdentifier.h"

#include <algorithm>

namespace qm::DockerIdentifier {
namespace {

bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

template <class Predicate>
bool allOf(std::string_view text, Predicate predicate) {
    // True for empty text, so each caller has to rule out empty input itself where it matters.
    return std::all_of(text.begin(), text.end(), predicate);
}

}  // namespace

bool isContainerID(std::string_view text) {
    return text.size() >= 12 && text.size() <= 64 && allOf(text, isLowerHexDigit);
}

bool isImageID(std::string_view text) {
    constexpr std::string_view digestPrefix = "sha256:";
    // Removed once at most: "sha256:" alone leaves an empty text, which fails the minimum of 12.
    if (text.starts_with(digestPrefix)) text.remove_prefix(digestPrefix.size());
    return isContainerID(text);
}

bool isVolumeName(std::string_view text) {
    // The empty test must come first, since front() on an empty view is undefined.
    if (text.empty() || text.size() > 255 || !isLetterOrDigit(text.front())) return false;
    return allOf(text.substr(1), [](char c) { return isLetterOrDigit(c) || c == '_' || c == '.' || c == '-'; });
}

bool isBuildCacheID(std::string_view text) {
    return text.size() >= 8 && text.size() <= 128 && allOf(text, isLetterOrDigit);
}

}  // namespace qm::DockerIdentifier
