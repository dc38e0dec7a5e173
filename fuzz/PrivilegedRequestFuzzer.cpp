// Feeds arbitrary bytes to the helper's reading of a request and, when they decode, to the
// request validator, as the helper does for every request it receives; the bytes also go to the
// app's re-localisation of a helper reason. Checks that a decoded request is within the bounds,
// encodes and decodes to itself, and that every refusal is one of the expected errors.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/FileSystemError.h"
#include "core/model/JsonError.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/HelperRequestValidator.h"
#include "core/privileged/HelperValidationError.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/scan/VerifiedPluginRules.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const qm::HelperRequestValidator& validator() {
    // A home that does not exist: nothing on disk is needed to check a request.
    static const qm::HelperRequestValidator instance{
        [] {
            return std::vector<std::string>{"/", "/Volumes/Data"};
        },
        [](std::uint32_t) { return std::string("/nonexistent/fuzz-home"); },
        std::make_shared<qm::VerifiedPluginRules>()};
    return instance;
}

void validate(const qm::PrivilegedRequest& request) {
    try {
        const auto checked = validator().validate(request, 1000);
        require(checked.request.value.index() == request.value.index());
    } catch (const qm::HelperValidationError& error) {
        require(!error.description().empty());
    } catch (const qm::FileSystemError&) {
        // A path the search for links could not examine: refused.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<qm::PrivilegedRequest> request;
    try {
        request = qm::PrivilegedCodec::decodeRequest(bytes);
    } catch (const qm::json::DecodingError& error) {
        require(!error.description().empty());
    }
    if (request) {
        require(size <= qm::PrivilegedCodec::maxRequestBytes);
        const std::string encoded = qm::PrivilegedCodec::encode(*request);
        require(qm::PrivilegedCodec::decode<qm::PrivilegedRequest>(encoded) == *request);
        validate(*request);
    }
    const std::string reason(bytes);
    require(qm::HelperReply::message(reason).english == reason);
    return 0;
}
