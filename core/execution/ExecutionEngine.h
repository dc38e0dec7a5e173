#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/fs/FileIdentity.h"
#include "core/model/ContentInspection.h"
#include "core/model/Json.h"
#include "core/model/LocalizedMessage.h"
#include "core/model/ProcessOwner.h"
#include "core/protection/ProtectionEngine.h"
#include "core/protection/RunningProcess.h"

namespace qm {

// Runs a deletion plan item by item. These are the small decisions it makes right before it
// removes an item, in several places; each is a pure function of its arguments and none throws.
class ExecutionEngine {
public:
    // The result of walking an item's contents again right before removal (path items and
    // simulator devices). In memory only.
    struct Verification {
        // The contents still match the review: the manifest permanent removal checks each entry
        // against, and what the walk found.
        struct Verified {
            std::map<std::string, FileIdentity> manifest;
            ContentInspection inspection;
            bool operator==(const Verified&) const = default;
        };
        // The item must not be removed, for the reason given.
        struct Refused {
            LocalizedMessage reason;
            bool operator==(const Refused&) const = default;
        };

        std::variant<Verified, Refused> value;

        bool operator==(const Verification&) const = default;
    };

    // The first word of the Compose project whose resources must carry Compose labels, lower case.
    static constexpr std::string_view composeProjectWord = "lantern";

    // A presentable error's own message; for any other error its description, shown verbatim.
    static LocalizedMessage errorMessage(const std::exception& error);

    // The display name of the first owner, in order, with a running process: the owner's name,
    // else the name of its matching process with the lowest pid. None when no owner runs.
    static std::optional<std::string> firstRunningOwner(const std::vector<ProcessOwner>& owners,
                                                        const std::vector<RunningProcess>& processes);

    // The object a tool printed: a top-level object, or the one object of a one-element array.
    // None for anything else, output that is not JSON included.
    static std::optional<json::Value> toolJSONObject(std::string_view output);

    // Why a Docker object must not be removed now: protected by the profile's Docker rules, or
    // named like the Compose project without a Compose label that ties it to it. None lets it go.
    static std::optional<LocalizedMessage> dockerRecheck(const ProtectionEngine& protection,
                                                         const std::vector<std::string>& names,
                                                         const std::map<std::string, std::string>& labels);
};

}  // namespace qm
