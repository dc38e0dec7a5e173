/*
 * Turns a keep reason into display text by visiting its variant, so a new alternative needs its
 * own overload here before the code compiles.
 */
#include "core/plugins/PluginKeepReason.h"

#include "core/catalog/L.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm {

LocalizedMessage PluginKeepReason::message() const {
    struct Visitor {
        LocalizedMessage operator()(const NoHostChosen&) const { return L::plugins::keepNoHostChosen(); }
        LocalizedMessage operator()(const Needed& c) const {
            return L::plugins::keepNeeded(PluginKeepRules::hostList(c.hosts));
        }
        LocalizedMessage operator()(const Conditional& c) const {
            return L::plugins::keepConditional(PluginKeepRules::hostList(c.hosts), c.note);
        }
        LocalizedMessage operator()(const Unknown& c) const {
            // The whole list must equal this one placeholder: {"another host"} gets its own
            // sentence, while a list that also names a second host takes the general wording.
            if (c.hosts == std::vector<std::string>{PluginKeepRules::anotherHost})
                return L::plugins::keepOtherHostOnly();
            return L::plugins::keepNotDocumented(PluginKeepRules::hostList(c.hosts));
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace qm
