#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Evidence.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/ProcessOwner.h"

namespace qm {

// What is learnt once about one runner folder before its candidates are built; lives only while
// that folder is handled.
struct RunnerFacts {
    std::string root;                                // as the search listed it
    std::string runnerName;                          // last path component of root: the candidates' group and owner
    std::optional<std::string> activeVersion;        // e.g. "2.311.0"
    std::optional<std::string> externalsLinkTarget;  // as stored in the link, never resolved
    // The files and the link the active version was read from, as they were: an old version's
    // externals go only while these still name the same version.
    ExecutionPrecondition::EntriesUnchanged versionSources;
    std::vector<Evidence> baseEvidence;  // shared by every candidate of the runner
    ProcessOwner workerOwner;            // a running job blocks removal
    ProcessOwner listenerOwner;
    std::optional<LocalizedMessage> onlineNote;  // when a listener of this runner runs
};

}  // namespace qm
