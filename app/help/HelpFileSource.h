#pragma once

#include <optional>
#include <string>

namespace qm {

// What the help loader reads its files from, by path relative to the resource folder.
class HelpFileSource {
public:
    struct File {
        enum class Status { found, missing, unreadable };
        Status status = Status::missing;
        std::string bytes;
    };

    virtual ~HelpFileSource() = default;
    // Missing when nothing is there or it is a folder; unreadable when it cannot be read whole.
    virtual File read(const std::string& relativePath) const = 0;
};

// The help files in the app bundle's resource folder.
class HelpResourceFolder final : public HelpFileSource {
public:
    explicit HelpResourceFolder(std::string root) : root_(std::move(root)) {}
    File read(const std::string& relativePath) const override;

private:
    std::string root_;
};

}  // namespace qm
