// The cleanup status document's strict decoder over arbitrary bodies, and the applicability of
// whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/brake/CleanupBrakeSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto snapshot =
            qm::CleanupBrakeSnapshot::decode(std::string_view(reinterpret_cast<const char*>(data), size));
        qm::CleanupBrakeSnapshot::applicableRules("2.4", 7, snapshot.rules);
    } catch (const qm::json::DecodingError&) {
    }
    return 0;
}
