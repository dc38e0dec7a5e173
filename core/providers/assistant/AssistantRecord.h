#pragma once

#include <map>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/providers/assistant/AssistantGroup.h"

namespace qm {

// One assistant tool and what it is known to keep in its folder of the home folder.
struct AssistantRecord {
    std::string name;    // shown in the source's texts, e.g. "Claude Code"
    std::string folder;  // directly in the home folder, with its leading dot
    LocalizedMessage purpose;
    LocalizedMessage impact;
    std::map<std::string, AssistantGroup> groups;  // by exact, case-sensitive entry name

    bool operator==(const AssistantRecord&) const = default;
};
QM_JSON_RECORD(AssistantRecord, name, folder, purpose, impact, groups)

}  // namespace qm
