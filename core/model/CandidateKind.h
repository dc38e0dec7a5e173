#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/base/SharedText.h"
#include "core/model/Json.h"

namespace qm {

// What a candidate is: a path, a Docker object, a simulator device or runtime, or an information
// row that only reports. Every case carries one text; a path shares its candidate's identifier.
struct CandidateKind {
    struct Path {
        SharedText path;
        bool operator==(const Path&) const = default;
    };
    struct DockerContainer {
        SharedText id;
        bool operator==(const DockerContainer&) const = default;
    };
    struct DockerImage {
        SharedText id;
        bool operator==(const DockerImage&) const = default;
    };
    struct DockerVolume {
        SharedText name;
        bool operator==(const DockerVolume&) const = default;
    };
    struct DockerBuildCache {
        SharedText id;
        bool operator==(const DockerBuildCache&) const = default;
    };
    struct SimulatorDevice {
        SharedText udid;
        bool operator==(const SimulatorDevice&) const = default;
    };
    struct SimulatorRuntime {
        SharedText id;
        bool operator==(const SimulatorRuntime&) const = default;
    };
    struct Information {
        SharedText text;
        bool operator==(const Information&) const = default;
    };

    std::variant<Path, DockerContainer, DockerImage, DockerVolume, DockerBuildCache, SimulatorDevice, SimulatorRuntime,
                 Information>
        value;

    // The path of a `path` kind; none for every other kind, `information` included.
    std::optional<std::string> pathValue() const;
    // The same without a copy: null for every kind but `path`.
    const SharedText* pathOrNull() const;

    bool operator==(const CandidateKind&) const = default;
};

QM_JSON_CASE_UNLABELLED(CandidateKind::Path, "path", path)
QM_JSON_CASE(CandidateKind::DockerContainer, "dockerContainer", id)
QM_JSON_CASE(CandidateKind::DockerImage, "dockerImage", id)
QM_JSON_CASE(CandidateKind::DockerVolume, "dockerVolume", name)
QM_JSON_CASE(CandidateKind::DockerBuildCache, "dockerBuildCache", id)
QM_JSON_CASE(CandidateKind::SimulatorDevice, "simulatorDevice", udid)
QM_JSON_CASE(CandidateKind::SimulatorRuntime, "simulatorRuntime", id)
QM_JSON_CASE_UNLABELLED(CandidateKind::Information, "information", text)
QM_JSON_WRAPPER(CandidateKind, value)

}  // namespace qm

template <>
struct std::hash<qm::CandidateKind> : qm::WrappedValueHash<qm::CandidateKind> {};
