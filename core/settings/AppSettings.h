#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/base/Timestamp.h"
#include "core/model/DeletionMethod.h"
#include "core/model/Json.h"
#include "core/model/PluginChoices.h"
#include "core/model/ProtectionProfile.h"
#include "core/model/ScanScope.h"
#include "core/model/ScanSummary.h"

namespace qm {

// Everything the user set, saved as settings.json. The first four keys are required when read
// (a file without one is damaged); the optional ones are left out when absent.
struct AppSettings {
    ScanScope scope;
    bool autoScanOnLaunch = true;
    DeletionMethod defaultMethod;  // moveToTrash
    // The user's switch per protection rule id.
    std::map<std::string, bool> protectionRuleOverrides;
    std::optional<ScanSummary> lastScan;
    // When the user approved the privileged helper.
    std::optional<Timestamp> helperApprovedAt;
    std::optional<PluginChoices> pluginChoices;

    // A new user's settings: the default scope for the home folder, scan at launch, move to the
    // Trash, nothing else.
    static AppSettings defaults(const std::string& home);

    // The profile with each rule named in `protectionRuleOverrides` switched as stored; other
    // rules, their order and every other field stay as they are.
    ProtectionProfile applyingOverrides(ProtectionProfile profile) const;

    bool operator==(const AppSettings&) const = default;
};
QM_JSON_RECORD(AppSettings, scope, autoScanOnLaunch, defaultMethod, protectionRuleOverrides, lastScan, helperApprovedAt,
               pluginChoices)

}  // namespace qm
