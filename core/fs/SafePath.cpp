/*
 * Cuts paths apart and compares them as plain text, with nothing looked up on disk. validating()
 * lets in only what PathPolicy::normalized accepts; the other members take the text as it stands
 * and do not check its form again.
 */
#include "core/fs/SafePath.h"

#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"

namespace qm {

SafePath SafePath::validating(std::string_view text) {
    auto normal = PathPolicy::normalized(text);
    if (!normal) throw FileSystemError::invalidPath(std::string(text));
    return SafePath{std::move(*normal)};
}

std::optional<std::string> SafePath::normalize(std::string_view text) { return PathPolicy::normalized(text); }

std::optional<SafePath> SafePath::parent() const {
    if (path == "/") return std::nullopt;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    if (slash == 0) return SafePath{"/"};
    return SafePath{path.substr(0, slash)};
}

std::string SafePath::lastComponent() const {
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> SafePath::components() const {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // `start` ends at size + 1, which stops the loop. "/a//b" gives "a" and "b": the pieces before
    // the first "/" and between the double "/" are empty and skipped.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool SafePath::isWithin(const SafePath& folder) const {
    if (folder.path == "/" || path == folder.path) return true;
    // The size comparison comes first so that the index of the last test is in range.
    return path.size() > folder.path.size() && path.starts_with(folder.path) && path[folder.path.size()] == '/';
}

bool SafePath::isWithin(std::string_view folder) const {
    const auto normal = PathPolicy::normalized(folder);
    return normal && isWithin(SafePath{*normal});
}

}  // namespace qm
