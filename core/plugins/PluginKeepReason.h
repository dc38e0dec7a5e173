#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why a plug-in format is kept. `hosts` are host names without repeats: an install's name, a
// family's display name, or "another host" for the user's other host. No reason at all means the
// format may be released.
struct PluginKeepReason {
    struct NoHostChosen {  // in DAW mode, no host chosen yet
        bool operator==(const NoHostChosen&) const = default;
    };
    struct Needed {  // these hosts are documented to load the format
        std::vector<std::string> hosts;
        bool operator==(const Needed&) const = default;
    };
    struct Conditional {  // these hosts load it under the condition the note names
        std::vector<std::string> hosts;
        LocalizedMessage note;
        bool operator==(const Conditional&) const = default;
    };
    struct Unknown {  // nothing is documented for these hosts
        std::vector<std::string> hosts;
        bool operator==(const Unknown&) const = default;
    };

    std::variant<NoHostChosen, Needed, Conditional, Unknown> value;

    // The text shown for the reason.
    LocalizedMessage message() const;

    bool operator==(const PluginKeepReason&) const = default;
};

}  // namespace qm
