#pragma once

#include <exception>
#include <string>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Refuses to set a data file aside that its store can read: "settings.json can be read, so it
// was not set aside."
class SavedFileError : public std::exception, public PresentableError {
public:
    struct Readable {
        std::string fileName;
        bool operator==(const Readable&) const = default;
    };

    explicit SavedFileError(Readable value);
    static SavedFileError readable(std::string fileName) { return SavedFileError(Readable{std::move(fileName)}); }

    const Readable& value() const { return value_; }

    LocalizedMessage message() const override;
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const SavedFileError& other) const { return value_ == other.value_; }

private:
    Readable value_;
    std::string description_;
};

}  // namespace qm
