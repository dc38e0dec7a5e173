#pragma once

#include <string>
#include <vector>

#include "core/fs/EntryJudging.h"
#include "core/model/ProtectedMatch.h"

// The rule for symbolic links inside an audio plug-in bundle: a plug-in may depend on whatever a
// link leads to, so a link that does not lead exactly to something inside the bundle keeps the
// whole bundle. It works on what a walk of the bundle recorded and touches no file.
namespace qm::PluginRules {

// The links a walk read inside the bundle (EntryJudging::LinkTargets).
using LinkTargets = EntryJudging::LinkTargets;

// The links that keep the bundle, in canonical order of their relative paths: one protected match
// "PC-link" per link whose target is unreadable, absolute, empty, climbs out of the bundle, leads
// to something not among `entries` (the relative paths of every entry found in the bundle) or
// passes more than 32 links. A link through other links inside the bundle that ends at an entry
// keeps nothing. Paths compare as bytes. Matches carry `bundlePath` + "/" + the link's path.
std::vector<ProtectedMatch> linkBlockers(const LinkTargets& links, const std::vector<std::string>& entries,
                                         const std::string& bundlePath);

}  // namespace qm::PluginRules
