#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "core/fs/FileSystemError.h"
#include "core/removal/RemovalStats.h"

namespace qm {

// A permanent removal that stopped at an unexpected error after removing at least one entry:
// exactly how far it got, a rough count of what is left, and the error that stopped it.
class PartialRemovalError : public std::exception {
public:
    PartialRemovalError(RemovalStats stats, std::int64_t left, FileSystemError error);

    const RemovalStats& stats() const { return stats_; }
    // An estimate for the user; the statistics are exact.
    std::int64_t left() const { return left_; }
    const FileSystemError& error() const { return error_; }

    // "Removal stopped at an error after 3 items were removed: " and the error's English text
    // ("1 item was removed" for one).
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const PartialRemovalError& other) const {
        return stats_ == other.stats_ && left_ == other.left_ && error_ == other.error_;
    }

private:
    RemovalStats stats_;
    std::int64_t left_;
    FileSystemError error_;
    std::string description_;
};

}  // namespace qm

template <>
struct std::hash<qm::PartialRemovalError> {
    std::size_t operator()(const qm::PartialRemovalError& error) const;
};
