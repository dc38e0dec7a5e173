#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/fs/MeasuredEntry.h"
#include "core/model/Candidate.h"
#include "core/plugins/PluginRoot.h"
#include "core/plugins/PluginScanEvent.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ScanContext.h"

// The Plugin Cleaner's scan: the music hosts first, then every plug-in folder in turn, one row per
// plug-in bundle of the folder's format (completed by the candidate factory) and per symbolic link
// with a plug-in name (never offered), and each folder's coverage with notes on what was passed
// over. Everything runs in the caller's thread, one step at a time; each event is handed to `emit`
// before the scan goes on. Not one of the registered sources: it shares only the context.
namespace qm::PluginInventoryService {

using Emit = std::function<void(PluginScanEvent)>;

// Runs the scan. Never fails: a cancelled scan control ends it with finished(cancelled: true).
void scan(const ScanContext& context, const Emit& emit);

// The description of one bundle row, its vendor folders outermost first. Touches nothing on disk.
CandidateFactory::PathDescription bundleDescription(const std::string& path,
                                                    const std::vector<std::string>& vendorFolders,
                                                    const PluginRoot& root, const ScanContext& context);

// The row of a symbolic link with a plug-in name in the root: shown, never offered. Reads the
// link's target and nothing else.
Candidate linkCandidate(const MeasuredEntry& link, const PluginRoot& root, Timestamp now);

}  // namespace qm::PluginInventoryService
