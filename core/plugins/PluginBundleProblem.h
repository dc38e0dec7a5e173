#pragma once

#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The one problem that keeps a folder from being a readable plug-in bundle, as a value.
struct PluginBundleProblem {
    struct NotAFolder {  // a file, or a symbolic link
        bool operator==(const NotAFolder&) const = default;
    };
    struct Unreadable {  // the bundle folder could not be opened
        std::string reason;
        bool operator==(const Unreadable&) const = default;
    };
    struct NoContents {
        bool operator==(const NoContents&) const = default;
    };
    struct InfoPlist {  // Contents/Info.plist could not be read or is no dictionary
        LocalizedMessage message;
        bool operator==(const InfoPlist&) const = default;
    };
    struct NoExecutableNamed {
        bool operator==(const NoExecutableNamed&) const = default;
    };
    struct UnsafeExecutableName {
        std::string name;
        bool operator==(const UnsafeExecutableName&) const = default;
    };
    struct Executable {  // the program could not be opened or read
        LocalizedMessage message;
        bool operator==(const Executable&) const = default;
    };

    std::variant<NotAFolder, Unreadable, NoContents, InfoPlist, NoExecutableNamed, UnsafeExecutableName, Executable>
        value;

    // The text shown for the problem.
    LocalizedMessage message() const;

    bool operator==(const PluginBundleProblem&) const = default;
};

}  // namespace qm
