#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/PluginChoices.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginKeepContext.h"
#include "core/plugins/PluginKeepReason.h"

// The keep rules: from the host choices in force and the detected installs, whether a plug-in
// format stays and why. They release a format only when every host in the context is documented
// not to load it; a host that loads it, may load it or has nothing documented keeps it. Pure.
namespace qm::PluginKeepRules {

// The name the rules give the user's other host.
inline constexpr const char* anotherHost = "another host";

// Why the format is kept under the context; none when it may be released.
std::optional<PluginKeepReason> reason(PluginFormat format, const PluginKeepContext& context);

// The same answer, under the name the Plugin Cleaner asks it by.
std::optional<PluginKeepReason> decide(PluginFormat format, const PluginKeepContext& context);

// The families in force: the checked ones and the detected ones the user did not uncheck.
std::set<DAWFamily> effectiveFamilies(const PluginChoices& choices, const std::set<DAWFamily>& detected);

// Checking adds the family and forgets that it was declined; unchecking does the reverse.
void setFamily(PluginChoices& choices, DAWFamily family, bool checked);

// The host names joined by ", ", each shown unchanged except "another host", which is translated.
LocalizedMessage hostList(const std::vector<std::string>& hosts);

}  // namespace qm::PluginKeepRules
