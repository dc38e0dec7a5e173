/*
 * Keeps one flag per thread; each hook saves the earlier value and restores it, so nested hooks
 * end in the right state.
 */
#include "core/removal/FullRecordsVolumeTestHook.h"

namespace qm {
namespace {

thread_local bool recordsVolumeFull = false;

}  // namespace

FullRecordsVolumeTestHook::FullRecordsVolumeTestHook() : previous_(recordsVolumeFull) { recordsVolumeFull = true; }

FullRecordsVolumeTestHook::~FullRecordsVolumeTestHook() { recordsVolumeFull = previous_; }

bool FullRecordsVolumeTestHook::active() { return recordsVolumeFull; }

}  // namespace qm
