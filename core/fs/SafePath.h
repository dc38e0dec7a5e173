#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Json.h"

namespace qm {

// A path in the normal form of PathPolicy::normalized when made with validating(). Decoding
// JSON and unchecked() take the text as it is, so only validating() guarantees the form.
struct SafePath {
    std::string path{};

    // Throws FileSystemError::invalidPath carrying `text` when the text cannot be normalised.
    static SafePath validating(std::string_view text);
    static SafePath unchecked(std::string text) { return SafePath{std::move(text)}; }
    // The normalisation rule (PathPolicy::normalized).
    static std::optional<std::string> normalize(std::string_view text);

    // The path without its last component ("/a/b" -> "/a", "/a" -> "/"); none for "/".
    std::optional<SafePath> parent() const;
    // The last component ("/a/b" -> "b"); "/" for "/".
    std::string lastComponent() const;
    // The components in order, without empty pieces; none for "/".
    std::vector<std::string> components() const;
    // Whether this path is `folder` or lies inside it; every path lies inside "/".
    bool isWithin(const SafePath& folder) const;
    // The same after normalising `folder`; a refused text holds nothing.
    bool isWithin(std::string_view folder) const;

    const std::string& description() const { return path; }

    auto operator<=>(const SafePath&) const = default;
};
QM_JSON_RECORD(SafePath, path)

}  // namespace qm

template <>
struct std::hash<qm::SafePath> {
    std::size_t operator()(const qm::SafePath& path) const { return std::hash<std::string>{}(path.path); }
};
