#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qm::testing {

// A fresh temporary folder for one test's fixture files, removed whole (without following
// symbolic links, and even where a test took permissions away) when the tree goes out of scope.
//
// The folder is made with a numbered name under $TMPDIR (or /tmp) and opened to mode 0755, so that a
// child dropped to another uid (see UnprivilegedChild) can reach what it holds as long as the
// folders above it can be searched. Folders the tree creates get 0755 and files 0644 whatever
// the umask.
//
// Every `rel` is relative to the root and may not leave it (no absolute paths, no ".."); each
// creating method makes missing parent folders and returns the absolute path it made. Failures
// throw std::system_error (or std::invalid_argument for a bad `rel`).
class FixtureTree {
public:
    // Where the tree is made: under $TMPDIR (or /tmp), or, for a test that writes user extended
    // attributes, under the first of those and /var/tmp whose file system keeps them (tmpfs
    // does only from Linux 6.6 on).
    enum class Placement { temporaryFolder, keepingUserAttributes };

    explicit FixtureTree(Placement placement = Placement::temporaryFolder);
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // The absolute root folder, and an absolute path inside it (which need not exist).
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path path(const std::filesystem::path& rel) const;

    // A regular file of `size` bytes, each 'x' (so files of one size have the same content),
    // with the given modification time if there is one. An existing file is overwritten.
    std::filesystem::path file(const std::filesystem::path& rel, std::uintmax_t size,
                               std::optional<std::chrono::system_clock::time_point> mtime = std::nullopt);
    // A regular file holding exactly `content`. An existing file is overwritten.
    std::filesystem::path file(const std::filesystem::path& rel, const std::string& content);

    // A folder; one that exists already is left as it is.
    std::filesystem::path folder(const std::filesystem::path& rel);

    // A symbolic link holding `target` verbatim; the target need not exist.
    std::filesystem::path symlink(const std::filesystem::path& rel, const std::filesystem::path& target);

    // A second name for the existing file at `existingRel` (itself, not what a link points to).
    std::filesystem::path hardLink(const std::filesystem::path& rel, const std::filesystem::path& existingRel);

    // A named pipe.
    std::filesystem::path fifo(const std::filesystem::path& rel);

    // Sets the modification time of the entry itself (a symbolic link's own, not its target's);
    // the access time is left alone.
    void setModificationTime(const std::filesystem::path& rel, std::chrono::system_clock::time_point time);

    // Sets the permission bits of a file or folder; the empty `rel` means the root. Symbolic
    // links are refused, since chmod would change what they point to.
    void chmod(const std::filesystem::path& rel, mode_t mode);

private:
    // Creates every missing folder from the root down to `absolute`.
    void makeFolders(const std::filesystem::path& absolute) const;

    std::filesystem::path root_;
};

// Whether an entry of any kind is at `path`; a symbolic link counts itself, not what it points to.
bool present(const std::filesystem::path& path);

}  // namespace qm::testing
