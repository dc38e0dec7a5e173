// Feeds arbitrary bytes to the app's reading of the helper's answer, as the helper client decodes
// a reply frame, and hands what decodes to the parts of the app that act on answers: a removal's
// outcome, an inspection and the listing of the root user's Trash. Checks that a decoded answer
// encodes and decodes to itself, that the parts turn any answer into a result without failing, and
// that the codec reads JSON exactly as nlohmann does.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "core/model/JsonError.h"
#include "core/model/JsonReader.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/PrivilegedExecuting.h"
#include "core/privileged/PrivilegedInspector.h"
#include "core/privileged/PrivilegedRemover.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A helper that gives the same answer to every request.
class FixedAnswer final : public qm::PrivilegedExecuting {
public:
    explicit FixedAnswer(qm::PrivilegedResponse response) : response_(std::move(response)) {}
    qm::PrivilegedResponse perform(const qm::PrivilegedRequest&) override { return response_; }

private:
    qm::PrivilegedResponse response_;
};

// The codec's reader takes exactly the documents nlohmann's strict parser takes, alike.
void requireReadAsNlohmannDoes(std::string_view bytes) {
    std::optional<qm::json::Value> expected;
    try {
        expected = qm::json::Value::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception&) {
    }
    const auto read = qm::json::readDocument(bytes);
    require(read.has_value() == expected.has_value());
    if (read) require(*read == *expected && read->dump() == expected->dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    requireReadAsNlohmannDoes(bytes);
    std::optional<qm::PrivilegedResponse> response;
    try {
        response = qm::PrivilegedCodec::decode<qm::PrivilegedResponse>(bytes);
    } catch (const qm::json::DecodingError& error) {
        require(!error.description().empty());
    }
    if (!response) return 0;
    require(qm::PrivilegedCodec::decode<qm::PrivilegedResponse>(qm::PrivilegedCodec::encode(*response)) == *response);
    (void)qm::PrivilegedRemover::outcome(*response);
    qm::PrivilegedInspector inspector(std::make_shared<FixedAnswer>(*response));
    (void)inspector.inspect("/Library/Caches/fuzz");
    const auto trash = inspector.listRootTrash();
    if (trash) require(std::holds_alternative<qm::PrivilegedResponse::TrashListing>(response->value));
    return 0;
}
