#pragma once

#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Whether an item in the Trash can be put back now, and if not, why. No JSON form.
struct PutBackState {
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    // No longer in the Trash, and the recorded item stands at its original path.
    struct BackInPlace {
        bool operator==(const BackInPlace&) const = default;
    };
    // Gone from the Trash and not back in place.
    struct NotInTrash {
        bool operator==(const NotInTrash&) const = default;
    };
    // Something stands at the original path.
    struct OriginalOccupied {
        bool operator==(const OriginalOccupied&) const = default;
    };
    // The folder it came from is missing or no longer a folder.
    struct FolderMissing {
        bool operator==(const FolderMissing&) const = default;
    };
    // A folder on the way back is now a symbolic link: `path`.
    struct UnsafeFolder {
        std::string path;
        bool operator==(const UnsafeFolder&) const = default;
    };
    // Something other than the recorded item is at its place in the Trash.
    struct Changed {
        bool operator==(const Changed&) const = default;
    };
    // The report lacks what a safe check needs, or names a place outside the user's Trash.
    struct Unverifiable {
        bool operator==(const Unverifiable&) const = default;
    };
    // A check failed with this message.
    struct Unreadable {
        LocalizedMessage message;
        bool operator==(const Unreadable&) const = default;
    };
    // The system refused to move it out of the Trash.
    struct NotPermitted {
        bool operator==(const NotPermitted&) const = default;
    };

    std::variant<Ready, BackInPlace, NotInTrash, OriginalOccupied, FolderMissing, UnsafeFolder, Changed, Unverifiable,
                 Unreadable, NotPermitted>
        value;

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }

    // The sentence that tells the user what the state means.
    LocalizedMessage explanation() const;

    bool operator==(const PutBackState&) const = default;
};

}  // namespace qm
