#pragma once

#include "app/ui/kit/Workspace.h"

namespace qm {

// The desktop's: a file opens in the application the desktop picks for it; an item is shown by
// the file manager (revealInFileManager). Never a shell command.
class DesktopWorkspace final : public Workspace {
public:
    void open(const std::string& path) override;
    void reveal(const std::string& path) override;
};

}  // namespace qm
