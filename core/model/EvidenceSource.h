#pragma once

#include <functional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/base/InternedText.h"
#include "core/model/Json.h"

namespace qm {

// Where a line of evidence comes from; `tool` names the command-line tool (such as "docker")
// whose output the line rests on.
struct EvidenceSource {
    struct Filesystem {
        bool operator==(const Filesystem&) const = default;
    };
    struct Process {
        bool operator==(const Process&) const = default;
    };
    struct Tool {
        InternedText name;  // of the few tools the sources run, so kept once
        bool operator==(const Tool&) const = default;
    };
    struct Rule {
        bool operator==(const Rule&) const = default;
    };
    struct UserSetting {
        bool operator==(const UserSetting&) const = default;
    };
    struct ProtectionProfile {
        bool operator==(const ProtectionProfile&) const = default;
    };

    std::variant<Filesystem, Process, Tool, Rule, UserSetting, ProtectionProfile> value;

    bool operator==(const EvidenceSource&) const = default;
};

QM_JSON_CASE(EvidenceSource::Filesystem, "filesystem")
QM_JSON_CASE(EvidenceSource::Process, "process")
QM_JSON_CASE_UNLABELLED(EvidenceSource::Tool, "tool", name)
QM_JSON_CASE(EvidenceSource::Rule, "rule")
QM_JSON_CASE(EvidenceSource::UserSetting, "userSetting")
QM_JSON_CASE(EvidenceSource::ProtectionProfile, "protectionProfile")
QM_JSON_WRAPPER(EvidenceSource, value)

}  // namespace qm

template <>
struct std::hash<qm::EvidenceSource> : qm::WrappedValueHash<qm::EvidenceSource> {};
