/*
 * Decides whether a plug-in format must stay by asking the compatibility table about each host in
 * the context and sorting the answers into three lists by strength. The strongest non-empty list
 * becomes the reason, and three empty lists mean that the format may be released. The functions on
 * PluginChoices work out which families count as in force, and hostList turns the collected names
 * into display text. No state is kept between calls.
 */
#include "core/plugins/PluginKeepRules.h"

#include <algorithm>

#include "core/catalog/L.h"
#include "core/model/Uniqued.h"
#include "core/plugins/DAWCompatibility.h"
#include "core/plugins/PluginFolders.h"

namespace qm::PluginKeepRules {

std::optional<PluginKeepReason> reason(PluginFormat format, const PluginKeepContext& context) {
    // Only DAW mode treats an empty choice as a reason to keep. In another mode the same empty
    // context passes through with three empty lists and releases the format.
    if (context.mode == PluginChoiceMode::daw && context.families.empty() && !context.otherHost) {
        return PluginKeepReason{PluginKeepReason::NoHostChosen{}};
    }
    std::vector<std::string> needed;
    std::vector<std::string> conditional;
    std::vector<std::string> unknown;
    std::optional<LocalizedMessage> note;
    for (const DAWFamily family : context.families) {  // family order
        std::vector<HostInstall> installs;
        // The installs are copied because the next step may add an entry to the list, which the
        // const context does not allow.
        if (const auto found = context.installs.find(family); found != context.installs.end()) installs = found->second;
        // A family without a detected install is judged once, by its name and without a version.
        if (installs.empty()) installs.push_back({PluginFolders::displayName(family), std::nullopt});
        for (const HostInstall& install : installs) {
            const auto [support, fact] = DAWCompatibility::support(family, install.majorVersion, format);
            switch (support) {
                case FormatSupport::supported:
                    needed.push_back(install.name);
                    break;
                case FormatSupport::conditional:
                    conditional.push_back(install.name);
                    // The first note met in family order serves the whole list; later conditional
                    // hosts are named beside it, but their own notes are dropped.
                    if (!note && fact && fact->note) note = fact->note;
                    break;
                case FormatSupport::unknown:
                    unknown.push_back(install.name);
                    break;
                case FormatSupport::unsupported:
                    break;
            }
        }
    }
    if (context.otherHost) unknown.push_back(anotherHost);
    // Only the strongest group is named: with one host in needed and two in unknown, the reason is
    // Needed and lists that one host.
    if (!needed.empty()) return PluginKeepReason{PluginKeepReason::Needed{uniqued(needed)}};
    if (!conditional.empty()) {
        return PluginKeepReason{
            PluginKeepReason::Conditional{uniqued(conditional), note.value_or(L::plugins::compatNoteDefault())}};
    }
    if (!unknown.empty()) return PluginKeepReason{PluginKeepReason::Unknown{uniqued(unknown)}};
    return std::nullopt;
}

std::optional<PluginKeepReason> decide(PluginFormat format, const PluginKeepContext& context) {
    return reason(format, context);
}

std::set<DAWFamily> effectiveFamilies(const PluginChoices& choices, const std::set<DAWFamily>& detected) {
    std::set<DAWFamily> inForce = choices.families;
    // Declining only holds back a detected family. One in choices.families stays in force even if
    // it is also in declined.
    for (const DAWFamily family : detected) {
        if (!choices.declined.contains(family)) inForce.insert(family);
    }
    return inForce;
}

void setFamily(PluginChoices& choices, DAWFamily family, bool checked) {
    if (checked) {
        choices.families.insert(family);
        choices.declined.erase(family);
    } else {
        choices.families.erase(family);
        // The refusal must be remembered: erasing the family alone would let effectiveFamilies add
        // it again as soon as it is detected.
        choices.declined.insert(family);
    }
}

LocalizedMessage hostList(const std::vector<std::string>& hosts) {
    std::vector<LocalizedMessage> parts;
    for (const std::string& host : hosts) {
        parts.push_back(host == anotherHost ? L::plugins::anotherHost() : LocalizedMessage::verbatim(host));
    }
    return LocalizedMessage::joined(parts, ", ");
}

}  // namespace qm::PluginKeepRules
