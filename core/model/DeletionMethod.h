/*
 * Describes one way of removing an item as a variant of small structs, each carrying no more than
 * the Docker or simulator identifier its removal needs. The path of an item is not held here. An
 * alternative appears as a struct, in the variant and in a JSON case below, and the three have to
 * stay in step. Equality and the hash go through the variant, so a method can serve as a key.
 */
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/base/SharedText.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// How an item is removed; the execution engine dispatches on it.
struct DeletionMethod {
    // Even the empty alternatives declare operator==, because comparing two variants requires it
    // of every alternative.
    struct MoveToTrash {
        bool operator==(const MoveToTrash&) const = default;
    };
    struct PermanentDelete {
        bool operator==(const PermanentDelete&) const = default;
    };
    struct PrivilegedDelete {
        bool operator==(const PrivilegedDelete&) const = default;
    };
    struct DockerRemoveContainer {
        SharedText id;
        bool operator==(const DockerRemoveContainer&) const = default;
    };
    struct DockerRemoveImage {
        SharedText id;
        bool operator==(const DockerRemoveImage&) const = default;
    };
    // Volumes go by name, unlike containers, images and build cache, which go by id.
    struct DockerRemoveVolume {
        SharedText name;
        bool operator==(const DockerRemoveVolume&) const = default;
    };
    struct DockerRemoveBuildCache {
        SharedText id;
        bool operator==(const DockerRemoveBuildCache&) const = default;
    };
    struct SimulatorDelete {
        SharedText udid;
        bool operator==(const SimulatorDelete&) const = default;
    };
    struct SimulatorRuntimeDelete {
        SharedText id;
        bool operator==(const SimulatorRuntimeDelete&) const = default;
    };
    struct EmptyTrash {
        bool operator==(const EmptyTrash&) const = default;
    };

    // A default-constructed variant holds its first alternative, so a DeletionMethod given no
    // value is a move to the Trash. Putting another alternative first would change that default.
    std::variant<MoveToTrash, PermanentDelete, PrivilegedDelete, DockerRemoveContainer, DockerRemoveImage,
                 DockerRemoveVolume, DockerRemoveBuildCache, SimulatorDelete, SimulatorRuntimeDelete, EmptyTrash>
        value;

    // The method's title from the message catalog; the Docker or simulator identifier is not part
    // of it.
    LocalizedMessage title() const;

    // False only for `moveToTrash`: every other method, emptying the Trash included, removes at once.
    bool removesImmediately() const;

    // Compares the alternative first and then its fields: a container and an image with the same
    // id are different methods.
    bool operator==(const DeletionMethod&) const = default;
};

QM_JSON_CASE(DeletionMethod::MoveToTrash, "moveToTrash")
QM_JSON_CASE(DeletionMethod::PermanentDelete, "permanentDelete")
QM_JSON_CASE(DeletionMethod::PrivilegedDelete, "privilegedDelete")
QM_JSON_CASE(DeletionMethod::DockerRemoveContainer, "dockerRemoveContainer", id)
QM_JSON_CASE(DeletionMethod::DockerRemoveImage, "dockerRemoveImage", id)
QM_JSON_CASE(DeletionMethod::DockerRemoveVolume, "dockerRemoveVolume", name)
QM_JSON_CASE(DeletionMethod::DockerRemoveBuildCache, "dockerRemoveBuildCache", id)
QM_JSON_CASE(DeletionMethod::SimulatorDelete, "simulatorDelete", udid)
QM_JSON_CASE(DeletionMethod::SimulatorRuntimeDelete, "simulatorRuntimeDelete", id)
QM_JSON_CASE(DeletionMethod::EmptyTrash, "emptyTrash")
QM_JSON_WRAPPER(DeletionMethod, value)

}  // namespace qm

// Stands outside qm because a specialisation of std::hash cannot be declared inside that
// namespace.
template <>
struct std::hash<qm::DeletionMethod> : qm::WrappedValueHash<qm::DeletionMethod> {};
