#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/plugins/PluginCleanerModel.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/DAWFamily.h"
#include "core/model/PluginFormat.h"

namespace qm {

class AppModel;
class Localizer;

// The texts of the Plugin Cleaner page worked out from its model, one function each, so that the
// page, its panes and their tests word them the same way. Pure; GUI thread only.
namespace PluginPageText {

// The access card's line: "Looking…", "Not scanned yet", or "6 of 9 read" with " · 1 not read"
// when some folders were not read. A folder that does not exist counts in the total only.
LocalizedMessage folderSummary(const PluginCleanerModel& plugins);

// The last-run card's outcome sentence.
LocalizedMessage lastRun(const PluginCleanerModel::LastRun& run);

// In manual mode: the formats the effective hosts (and another host) keep, or that none is checked.
LocalizedMessage keptFormats(const PluginChoices& choices, const std::set<DAWFamily>& detected);

// "DAWs were looked for in ~/Applications and /Applications.": the folders as given.
LocalizedMessage searchLocations(const std::vector<std::string>& folders);

// A format row's count: "3 plug-ins · 3 KB", or why there are none ("Not installed"...).
LocalizedMessage formatCount(const PluginCleanerModel& plugins, PluginFormat format,
                             const PluginFormatSummary& summary);

// A format row's folders, each written short with its read state, joined by "  ·  "; the folders
// the format would have when the last scan reported none.
LocalizedMessage folderLine(const AppModel& app, const PluginCleanerModel& plugins, PluginFormat format);
// Its tooltip: each reported folder in full with its status, one per line.
std::string folderLineHelp(const PluginCleanerModel& plugins, PluginFormat format, const Localizer& localizer);

// The selection bar's summary: none selected, or the count with its estimated size.
LocalizedMessage selectionSummary(const PluginCleanerModel& plugins);

// The status capsule's text, by the first state that holds.
LocalizedMessage scanStatus(const PluginCleanerModel& plugins);

// The hosts pane: the formats a family row shows as loaded natively, over its found hosts.
std::vector<PluginFormat> loadedFormats(const std::optional<HostDetection>& hosts, DAWFamily family);
// A family row's tooltip: its note, then what it loads natively or that nothing is documented.
std::string familyHelp(DAWFamily family, const std::vector<PluginFormat>& loaded, const Localizer& localizer);
// The "Installed" badge's tooltip: one line per found host.
std::string installedHelp(const std::vector<DetectedHost>& found, const Localizer& localizer);
// The status line under the hosts, when there is one.
std::optional<LocalizedMessage> hostsStatus(const PluginCleanerModel& plugins);

}  // namespace PluginPageText

}  // namespace qm
