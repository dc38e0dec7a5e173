#pragma once

#include <exception>
#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why the Always keep list was not changed.
class ExclusionStoreError : public std::exception, public PresentableError {
public:
    // The list's file could not be read, so every change is refused; carries the store's problem.
    struct Unreadable {
        LocalizedMessage problem;
        bool operator==(const Unreadable&) const = default;
    };
    // A path that cannot be made a full path (relative, "~user", with ".."), as it was passed in.
    struct InvalidPath {
        std::string path;
        bool operator==(const InvalidPath&) const = default;
    };
    // A path with a name in other bytes than UTF-8, which the list cannot hold as it is: as given,
    // or as a folder chooser gives it, with U+FFFD in their place, naming nothing.
    struct NotNamedExactly {
        std::string path;
        bool operator==(const NotNamedExactly&) const = default;
    };
    using Case = std::variant<Unreadable, InvalidPath, NotNamedExactly>;

    explicit ExclusionStoreError(Case value);
    static ExclusionStoreError unreadable(LocalizedMessage problem) {
        return ExclusionStoreError(Unreadable{std::move(problem)});
    }
    static ExclusionStoreError invalidPath(std::string path) {
        return ExclusionStoreError(InvalidPath{std::move(path)});
    }
    static ExclusionStoreError notNamedExactly(std::string path) {
        return ExclusionStoreError(NotNamedExactly{std::move(path)});
    }

    const Case& value() const { return value_; }

    // "The Always keep list could not be read, so it was not changed: <problem>", or the refused
    // path's message.
    LocalizedMessage message() const override;
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ExclusionStoreError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm
