#pragma once

#include <cstddef>
#include <string>

namespace qm::testing {

// Mounts a small file system at a folder, or binds a file over another, for the life of the
// value, in a mount namespace of this process's own, so nothing outside the test sees it (not
// even a file as shared as /etc/group). Needs root; mounted() says whether it worked. Each
// CTest test runs in a process of its own, which leaves the namespace when it ends.
class PrivateMount {
public:
    // A tmpfs of `mebibytes` MiB at `target`, a folder, with room for `inodes` files and folders
    // (its root among them) when given.
    static PrivateMount smallVolume(const std::string& target, std::size_t inodes = 0, std::size_t mebibytes = 1);
    // A fresh ext4 file system of `bytes` in the file `image` (made with mkfs.ext4, on a loop
    // device that goes with the mount) at `target`, a folder.
    static PrivateMount ext4Image(const std::string& image, std::size_t bytes, const std::string& target);
    // `source` shown at `target`, both files or both folders.
    static PrivateMount binding(const std::string& source, const std::string& target);
    // An overlay at `target` of the folder `lower` under `upper`, with `work` beside `upper`.
    static PrivateMount overlay(const std::string& lower, const std::string& upper, const std::string& work,
                                const std::string& target);

    ~PrivateMount();
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    bool mounted() const { return mounted_; }

private:
    PrivateMount(const std::string& target, const char* source, const char* type, unsigned long flags,
                 const char* options);

    std::string target_;
    bool mounted_ = false;
};

}  // namespace qm::testing
