/*
 * Builds default settings and applies stored switches to a copy of a protection profile.
 */
#include "core/settings/AppSettings.h"

namespace qm {

AppSettings AppSettings::defaults(const std::string& home) {
    AppSettings settings;
    settings.scope = ScanScope::defaultScope(home);
    return settings;
}

ProtectionProfile AppSettings::applyingOverrides(ProtectionProfile profile) const {
    for (auto& rule : profile.rules) {
        // Only the profile's rules are visited, so an override for an unknown id does nothing.
        if (const auto found = protectionRuleOverrides.find(rule.id); found != protectionRuleOverrides.end()) {
            rule.isEnabled = found->second;
        }
    }
    return profile;
}

}  // namespace qm
