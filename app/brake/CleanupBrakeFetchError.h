#pragma once

#include <stdexcept>
#include <string>

namespace qm {

// Why a fetch of the cleanup status document brought no body. The store counts every case alike
// as one failed attempt; the cases only tell tests and logs apart.
class CleanupBrakeFetchError : public std::runtime_error {
public:
    enum class Kind {
        badServerResponse,         // no HTTP response, or a status other than 200
        dataLengthExceedsMaximum,  // more than 131,072 bytes, announced or received
        cancelled,                 // the caller stopped the transfer
        transfer,                  // the network, TLS, a time-out or another error of the client
    };

    CleanupBrakeFetchError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace qm
