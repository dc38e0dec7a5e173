#pragma once

#include <string>

#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/ExecutionOptions.h"
#include "core/protection/ProtectionEngine.h"

// Folders as a review leaves them for a run: made, measured and planned, with the engine and
// options a run of the app gives them (the music profile for the home, the system's processes).
namespace qm::bench::ReviewedFolders {

// `count` folders `parent`/<stem><n>, each of `subfolders` subfolders of 10 files of 200 bytes.
void make(const std::string& parent, int count, int subfolders = 9, const std::string& stem = "cache");

// The plan of those folders with their identities and inspected contents, by `method`.
DeletionPlan plan(const std::string& parent, int count, const ProtectionEngine& protection, DeletionMethod method,
                  const std::string& stem = "cache");

ProtectionEngine protection(const std::string& home);
// Keeps the removal records of this process in `work`, as the app keeps them in its data folder:
// without them the app makes no permanent removal.
void keepRemovalRecords(const std::string& work);
// The engine's services for a run in `home`, its journal in `work`.
ExecutionEngine::Services services(const std::string& home, const std::string& work);
ExecutionOptions options(const std::string& home);

}  // namespace qm::bench::ReviewedFolders
