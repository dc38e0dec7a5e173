/*
 * Decides from the app's Info.plist values whether there is a status URL to use at all.
 * makeEndpoint tests the parsed parts as well as the raw text, because the parser can normalise
 * away what the text still shows. A failed check gives none without saying which one failed.
 */
#include "app/brake/CleanupBrakeHTTP.h"

#include "app/brake/BrakeUrl.h"

namespace qm {

std::string CleanupBrakeHTTP::bodyTooLongMessage() {
    return "The cleanup status document is longer than " + std::to_string(maxBodyBytes) + " bytes.";
}

std::optional<std::string> CleanupBrakeHTTP::infoText(const Info& info, std::string_view key) {
    const auto found = info.find(key);
    if (found == info.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> CleanupBrakeHTTP::makeEndpoint(const Info& info) {
    // A missing key compares unequal to the text, so it is refused like a wrong channel.
    if (infoText(info, "QuillmoorDistributionChannel") != "website") return std::nullopt;
    const auto environment = infoText(info, "TideWellServiceEnvironment");
    if (!environment) return std::nullopt;
    const auto text = infoText(info, "TideWellCleanupStatusURL");
    if (!text) return std::nullopt;
    const auto url = BrakeUrl::parse(*text);
    if (!url) return std::nullopt;

    const auto host = url->part(CURLUPART_HOST);
    if (!host || host->empty()) return std::nullopt;
    // The parser drops an empty query or fragment, and a user part may hide in the authority;
    // the text itself must not carry them either.
    if (url->part(CURLUPART_USER) || url->part(CURLUPART_PASSWORD) || url->part(CURLUPART_QUERY) ||
        url->part(CURLUPART_FRAGMENT) || text->find_first_of("?#") != std::string::npos) {
        return std::nullopt;
    }
    const auto path = url->part(CURLUPART_PATH).value_or("");
    // The slash makes the name a whole path segment: "/v1/cleanupStatus" passes,
    // "/mycleanupStatus" does not.
    if (!path.ends_with("/cleanupStatus")) return std::nullopt;

    if (*environment != "production" && *environment != "staging") return std::nullopt;
    // Compared with the raw text, so the scheme must be written in lower case.
    if (!text->starts_with("https://")) return std::nullopt;
    const auto authority = std::string_view(*text).substr(8, text->find('/', 8) - 8);
    if (url->part(CURLUPART_PORT) || authority.find_first_of(":@") != std::string_view::npos) return std::nullopt;
    // The suffix starts with a dot, so neither the bare domain nor a longer name that merely ends
    // in the same letters passes.
    if (!authority.ends_with(requiredHostSuffix)) return std::nullopt;
    // The configured text is returned as written, not in a form rebuilt by the parser.
    return *text;
}

}  // namespace qm
