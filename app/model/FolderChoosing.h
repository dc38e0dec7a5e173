#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qm {

// Lets the user pick one folder (the screens fill it with the platform's open panel, which does
// not block the event loop).
class FolderChoosing {
public:
    using Chosen = std::function<void(std::optional<std::string>)>;

    virtual ~FolderChoosing() = default;
    // Offers folders only, starting in `startFolder`, with `prompt` on the confirming button;
    // `chosen` runs once on the GUI thread with the folder's path, or with none when the user
    // cancelled.
    virtual void chooseFolder(const std::string& prompt, const std::string& startFolder, Chosen chosen) = 0;
};

}  // namespace qm
