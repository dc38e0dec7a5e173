#pragma once

namespace qm {

// Which screen opened the plan under review: the main list or the Plugin Cleaner.
enum class PlanWorkflow { roomfind, pluginCleaner };

}  // namespace qm
