#pragma once

#include <exception>
#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/PutBackState.h"
#include "core/fs/FileSystemError.h"

namespace qm {

// Why putting an item back was refused by the put back itself.
class PutBackError : public std::exception, public PresentableError {
public:
    // The item is not ready to go back, for the state given.
    struct NotReady {
        PutBackState state;
        bool operator==(const NotReady&) const = default;
    };
    // The original path lies outside every location this app may change.
    struct OutsideAllowedRoots {
        std::string path;
        bool operator==(const OutsideAllowedRoots&) const = default;
    };
    struct FileSystem {
        FileSystemError error;
        bool operator==(const FileSystem&) const = default;
    };
    using Case = std::variant<NotReady, OutsideAllowedRoots, FileSystem>;

    explicit PutBackError(Case value);
    // Out of line, filling its case in place: otherwise g++ 12 at -O3 falsely reports the state's
    // other alternatives as used uninitialised where it is moved.
    static PutBackError notReady(PutBackState state);
    static PutBackError outsideAllowedRoots(std::string path) {
        return PutBackError(OutsideAllowedRoots{std::move(path)});
    }
    static PutBackError fileSystem(FileSystemError error) { return PutBackError(FileSystem{std::move(error)}); }

    const Case& value() const { return value_; }

    // notReady: "Not put back: " and the state's English explanation, shown unchanged (no key).
    LocalizedMessage message() const override;
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const PutBackError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm
