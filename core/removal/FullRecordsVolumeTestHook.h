#pragma once

namespace qm {

// TEST ONLY. Stands for a records folder on a volume of its own that has no room left, which a
// test cannot mount: while a hook lives on a thread, a record made there finds no room for a new
// file (ENOSPC), so only a kept file (the spare, the one reused) can hold it, and the records
// folder shares a volume with no other folder. Production code never creates one.
class FullRecordsVolumeTestHook {
public:
    FullRecordsVolumeTestHook();
    ~FullRecordsVolumeTestHook();
    FullRecordsVolumeTestHook(const FullRecordsVolumeTestHook&) = delete;
    FullRecordsVolumeTestHook& operator=(const FullRecordsVolumeTestHook&) = delete;

    // Whether a hook lives on the calling thread.
    static bool active();

private:
    bool previous_;
};

}  // namespace qm
