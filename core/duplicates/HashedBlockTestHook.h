#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// TEST ONLY. While a hook lives, FileHasher calls it after every block it has read and fed to the
// digest, on the thread that hashes, with the file's path and the bytes read from it so far, so a
// test can act at an exact point inside the hashing of a file (cancel the scan, change the file)
// without waiting for time to pass. One hook at a time; production code never creates one.
class HashedBlockTestHook {
public:
    using Observer = std::function<void(const std::string& path, std::uint64_t bytesRead)>;

    explicit HashedBlockTestHook(Observer observer);
    ~HashedBlockTestHook();
    HashedBlockTestHook(const HashedBlockTestHook&) = delete;
    HashedBlockTestHook& operator=(const HashedBlockTestHook&) = delete;

    // Calls the living hook, if any; whatever it throws passes through.
    static void blockHashed(const std::string& path, std::uint64_t bytesRead);
};

}  // namespace qm
