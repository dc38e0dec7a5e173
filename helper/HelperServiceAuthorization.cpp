/*
 * Tells which requests need consent, words the question put to the user and turns the authority's
 * answer into either nothing or a refusal text. The first two steps look only at the request,
 * while authorize sees only the form and a finished prompt. The prompt must therefore be made from
 * the very request that is carried out afterwards. Only an empty result from authorize lets a
 * request go ahead.
 */
#include "helper/HelperService.h"

#include <algorithm>
#include <string>

#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/catalog/MessageDate.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/HelperReply.h"

namespace qm {

namespace {

// A path without a slash comes back whole, and one ending in a slash gives an empty name:
// "/a/b.txt" gives "b.txt", "/a/" gives "".
std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The form as text, to name the check to the authority.
std::string hexadecimal(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The byte is taken as unsigned because a negative char would index before the table. 0x3A
    // becomes "3a", so a full form gives 64 characters.
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

}  // namespace

bool HelperService::needsAuthorization(const PrivilegedRequest& request) {
    // Every other kind answers false, so a new kind of request that changes something has to be
    // added here.
    return std::holds_alternative<PrivilegedRequest::RemovePath>(request.value) ||
           std::holds_alternative<PrivilegedRequest::SpotlightRebuild>(request.value);
}

std::string HelperService::authorizationPrompt(const PrivilegedRequest& request) {
    if (const auto* removal = std::get_if<PrivilegedRequest::RemovePath>(&request.value)) {
        const auto time = formatMessageDate(removal->reviewed.inspectedAt, DateStyle::omitted, TimeStyle::shortened);
        // The finished sentence is cleaned, not the path alone, which covers both the item's name
        // and its full path.
        return utf8WithoutControls(
            L::helper::authRemovePrompt(removal->reviewed.entryCount, lastComponent(removal->path), time, removal->path)
                .english);
    }
    if (const auto* rebuild = std::get_if<PrivilegedRequest::SpotlightRebuild>(&request.value)) {
        return utf8WithoutControls(L::helper::authSpotlightPrompt(rebuild->volume).english);
    }
    return HelperIdentity::authorizationRightDescription();
}

std::optional<std::string> HelperService::authorize(std::string_view authorization, const std::string& prompt) const {
    // The length goes first: the test for zeros below is also true of an empty form, which would
    // then be reported as invalid instead of missing.
    if (authorization.size() != authorizationFormBytes) return HelperReply::missingAuthorization().english;
    // The client draws the form from the kernel's random source; all zeros is a client that made none.
    if (std::all_of(authorization.begin(), authorization.end(), [](char byte) { return byte == 0; })) {
        return HelperReply::invalidAuthorization().english;
    }
    const auto outcome = context_->authority->check(subject_, prompt, hexadecimal(authorization));
    switch (outcome.kind) {
        case Authorizing::Outcome::Kind::granted:
            return std::nullopt;
        case Authorizing::Outcome::Kind::cancelled:
            return HelperReply::authorizationCancelled().english;
        case Authorizing::Outcome::Kind::denied:
            return HelperReply::authorizationDenied().english;
        case Authorizing::Outcome::Kind::failed:
            // Leaves the switch so that the status reaches the refusal text.
            break;
    }
    return HelperReply::authorizationFailed(outcome.status).english;
}

}  // namespace qm
