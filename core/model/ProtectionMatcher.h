/*
 * Defines a value that holds one of six kinds of match, with its equality, its JSON form and its
 * hash. Each kind is a small struct with a single field, and the variant records which one is
 * active. The hash walks the same field lists that the JSON macros declare.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <variant>

#include "core/model/Json.h"

namespace qm {

// What a protection rule matches. How a matcher is applied belongs to the protection engine; this
// only carries the values. The two sets have no order and hold each string once.
struct ProtectionMatcher {
    struct PathPrefix {
        std::string path;
        bool operator==(const PathPrefix&) const = default;
    };
    struct ExactPath {
        std::string path;
        bool operator==(const ExactPath&) const = default;
    };
    struct Glob {
        std::string pattern;
        bool operator==(const Glob&) const = default;
    };
    struct FileExtension {
        std::set<std::string> extensions;
        bool operator==(const FileExtension&) const = default;
    };
    struct NameContains {
        std::set<std::string> fragments;
        bool operator==(const NameContains&) const = default;
    };
    struct DockerResource {
        std::string pattern;
        bool operator==(const DockerResource&) const = default;
    };

    // A default-constructed matcher holds the first alternative, a PathPrefix with an empty path.
    // The position of each alternative also seeds its hash.
    std::variant<PathPrefix, ExactPath, Glob, FileExtension, NameContains, DockerResource> value;

    bool operator==(const ProtectionMatcher&) const = default;
};

// A field left out of its line here would still count for equality but would no longer reach the
// hash.
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::PathPrefix, "pathPrefix", path)
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::ExactPath, "exactPath", path)
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::Glob, "glob", pattern)
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::FileExtension, "fileExtension", extensions)
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::NameContains, "nameContains", fragments)
QM_JSON_CASE_UNLABELLED(ProtectionMatcher::DockerResource, "dockerResource", pattern)
QM_JSON_WRAPPER(ProtectionMatcher, value)

}  // namespace qm

template <>
struct std::hash<qm::ProtectionMatcher> {
    std::size_t operator()(const qm::ProtectionMatcher& matcher) const;
};
