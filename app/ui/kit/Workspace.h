#pragma once

#include <string>

namespace qm {

// What the history screens ask of the desktop: open a file in its default application and show
// one item selected in a file manager window. Neither answer is used; an interface so tests can
// watch the calls.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual void open(const std::string& path) = 0;
    virtual void reveal(const std::string& path) = 0;
};

}  // namespace qm
