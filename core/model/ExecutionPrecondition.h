#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/SharedText.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// A check that must still hold when the item is removed: the originals of Final Cut media, or
// the entries beside the item that its source judged it by. The Final Cut checks belong to that
// source; this is the record a plan carries. Its paths are shared texts, so the record that every
// finding of a project carries stays small.
struct ExecutionPrecondition {
    // Generated media of an event may go only while every generated clip still has its original.
    struct FinalCutClipOriginals {
        SharedText generatedFolder;
        SharedText originalsFolder;
        SharedText libraryPath;
        bool operator==(const FinalCutClipOriginals&) const = default;
    };
    // The event's original media must still be present and verified.
    struct FinalCutLibraryOriginals {
        SharedText libraryPath;
        SharedText eventOriginalsFolder;
        bool operator==(const FinalCutLibraryOriginals&) const = default;
    };

    // Entries outside the item that its source read to offer it (a project's own files, the newer
    // logs kept, a runner's version files): each must still be the same item, unchanged, when the
    // item goes, and one that was not there (or could not be looked at) must still not be.
    struct EntriesUnchanged {
        struct Entry {
            SharedText path;
            std::optional<FileIdentity> identity;
            bool operator==(const Entry&) const = default;
        };
        std::vector<Entry> entries;
        bool operator==(const EntriesUnchanged&) const = default;
    };

    std::variant<FinalCutClipOriginals, FinalCutLibraryOriginals, EntriesUnchanged> value;

    bool operator==(const ExecutionPrecondition&) const = default;
};

QM_JSON_CASE(ExecutionPrecondition::FinalCutClipOriginals, "finalCutClipOriginals", generatedFolder, originalsFolder,
             libraryPath)
QM_JSON_CASE(ExecutionPrecondition::FinalCutLibraryOriginals, "finalCutLibraryOriginals", libraryPath,
             eventOriginalsFolder)
QM_JSON_RECORD(ExecutionPrecondition::EntriesUnchanged::Entry, path, identity)
QM_JSON_CASE(ExecutionPrecondition::EntriesUnchanged, "entriesUnchanged", entries)
QM_JSON_WRAPPER(ExecutionPrecondition, value)

}  // namespace qm

template <>
struct std::hash<qm::ExecutionPrecondition> : qm::WrappedValueHash<qm::ExecutionPrecondition> {};
