#pragma once

#include <string>

namespace qm {

// What the row menu does with a path outside the app: show it in the file manager and put it on
// the clipboard. An interface so tests can watch the calls without a desktop.
class PathActions {
public:
    virtual ~PathActions() = default;
    virtual void reveal(const std::string& path) = 0;
    // The path's bytes exactly: no quoting, no line break, no "~".
    virtual void copy(const std::string& path) = 0;
};

// The desktop's: the file manager shows the item (revealInFileManager); never a shell command.
class DesktopPathActions final : public PathActions {
public:
    void reveal(const std::string& path) override;
    void copy(const std::string& path) override;
};

}  // namespace qm
