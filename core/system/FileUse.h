#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Whether any of a set of processes has a file, or its working directory, inside a folder.
struct FileUse {
    // No process uses the folder, as far as could be seen.
    struct Unused {
        bool operator==(const Unused&) const = default;
    };
    // The first process found using the folder.
    struct Used {
        std::string by;  // the process's name
        std::int32_t pid = 0;
        bool operator==(const Used&) const = default;
    };
    // The use could not be established.
    struct Unobservable {
        LocalizedMessage message;
        bool operator==(const Unobservable&) const = default;
    };

    std::variant<Unused, Used, Unobservable> value;

    static FileUse unused() { return {Unused{}}; }
    static FileUse used(std::string by, std::int32_t pid) { return {Used{std::move(by), pid}}; }
    static FileUse unobservable(LocalizedMessage message) { return {Unobservable{std::move(message)}}; }

    bool operator==(const FileUse&) const = default;
};

}  // namespace qm
