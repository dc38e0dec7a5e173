#pragma once

#include <optional>
#include <string>

namespace qm {

// Lets the user pick a folder (the screens fill it with the platform's open panel).
class FolderChoosing {
public:
    virtual ~FolderChoosing() = default;
    // The chosen folder's path, or none when the user cancelled; starts in `startFolder`.
    virtual std::optional<std::string> chooseFolder(const std::string& startFolder) = 0;
};

}  // namespace qm
