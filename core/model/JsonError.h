#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qm::json {

// Why a JSON read failed, with the keys and array positions down to the failing place.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, std::vector<std::string> codingPath, std::string description);

    Kind kind() const { return kind_; }
    const std::vector<std::string>& codingPath() const { return codingPath_; }
    const std::string& description() const { return description_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
    std::string description_;
};

// A value that has no JSON form: a floating-point value that is not finite.
class EncodingError : public std::runtime_error {
public:
    explicit EncodingError(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace qm::json
