/*
 * Reads request bytes into a typed request while bounding what a sender can make the helper
 * handle. The size of the whole document is checked first, then the JSON is decoded, then a
 * visitor measures the texts of the decoded case. Each breach ends in the same kind of decoding
 * error, whose coding path names the offending field.
 */
#include "core/privileged/PrivilegedCodec.h"

#include <fmt/format.h>

namespace qm::PrivilegedCodec {

namespace {

[[noreturn]] void tooLarge(std::vector<std::string> codingPath, std::string description) {
    throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, std::move(codingPath), std::move(description));
}

// Counts bytes, not characters, and the bound itself is allowed: 4096 bytes pass, 4097 are
// refused.
void checkText(const std::string& text, std::vector<std::string> codingPath) {
    if (text.size() > maxTextBytes) tooLarge(std::move(codingPath), fmt::format("Longer than {} bytes.", maxTextBytes));
}

// The texts of each case that the helper works with, each within its bound.
struct Bounds {
    void operator()(const PrivilegedRequest::Ping&) const {}
    void operator()(const PrivilegedRequest::ListRootTrash&) const {}
    void operator()(const PrivilegedRequest::RemovePath& removal) const {
        checkText(removal.path, {"removePath", "path"});
        checkText(removal.reviewed.digest, {"removePath", "reviewed", "digest"});
        const auto& paths = removal.additionalProtectedPaths;
        // The number of paths is checked before the loop, so an overlong list is refused without
        // looking at its entries.
        if (paths.size() > maxProtectedPaths) {
            tooLarge({"removePath", "additionalProtectedPaths"}, fmt::format("More than {} paths.", maxProtectedPaths));
        }
        for (std::size_t index = 0; index < paths.size(); ++index) {
            // The position joins the coding path, so the third entry is reported under "Index 2".
            checkText(paths[index], {"removePath", "additionalProtectedPaths", "Index " + std::to_string(index)});
        }
    }
    void operator()(const PrivilegedRequest::InspectPath& inspection) const {
        checkText(inspection.path, {"inspectPath", "path"});
    }
    void operator()(const PrivilegedRequest::SpotlightStatus& status) const {
        checkText(status.volume, {"spotlightStatus", "volume"});
    }
    void operator()(const PrivilegedRequest::SpotlightIndexSize& size) const {
        checkText(size.volume, {"spotlightIndexSize", "volume"});
    }
    void operator()(const PrivilegedRequest::SpotlightRebuild& rebuild) const {
        checkText(rebuild.volume, {"spotlightRebuild", "volume"});
        checkText(rebuild.confirmationToken, {"spotlightRebuild", "confirmationToken"});
    }
};

}  // namespace

PrivilegedRequest decodeRequest(std::string_view bytes) {
    // Checked before parsing, so an oversized document costs nothing.
    if (bytes.size() > maxRequestBytes) tooLarge({}, fmt::format("Longer than {} bytes.", maxRequestBytes));
    auto request = decode<PrivilegedRequest>(bytes);
    // Throws on the first text beyond its bound, so the caller receives only a request that passed
    // them all.
    std::visit(Bounds{}, request.value);
    return request;
}

}  // namespace qm::PrivilegedCodec
