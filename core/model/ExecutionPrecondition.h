#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/model/Json.h"

namespace qm {

// A check that must still hold when the item is removed: the originals of Final Cut media.
// The checks themselves belong to the Final Cut source; this is the record a plan carries.
struct ExecutionPrecondition {
    // Generated media of an event may go only while every generated clip still has its original.
    struct FinalCutClipOriginals {
        std::string generatedFolder;
        std::string originalsFolder;
        std::string libraryPath;
        bool operator==(const FinalCutClipOriginals&) const = default;
    };
    // The event's original media must still be present and verified.
    struct FinalCutLibraryOriginals {
        std::string libraryPath;
        std::string eventOriginalsFolder;
        bool operator==(const FinalCutLibraryOriginals&) const = default;
    };

    std::variant<FinalCutClipOriginals, FinalCutLibraryOriginals> value;

    bool operator==(const ExecutionPrecondition&) const = default;
};

QM_JSON_CASE(ExecutionPrecondition::FinalCutClipOriginals, "finalCutClipOriginals", generatedFolder, originalsFolder,
             libraryPath)
QM_JSON_CASE(ExecutionPrecondition::FinalCutLibraryOriginals, "finalCutLibraryOriginals", libraryPath,
             eventOriginalsFolder)
QM_JSON_WRAPPER(ExecutionPrecondition, value)

}  // namespace qm

template <>
struct std::hash<qm::ExecutionPrecondition> {
    std::size_t operator()(const qm::ExecutionPrecondition& precondition) const {
        return qm::hashValue(precondition.value);
    }
};
