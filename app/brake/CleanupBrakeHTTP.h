#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace qm {

// Fetches the cleanup status document with one HTTP GET and hands back the raw body. Redirects
// are never followed, nothing is kept between fetches (no cookies, credentials, cache or netrc),
// the server's certificate and host name are always verified, and every transfer is bounded to
// 3 seconds and 131,072 bytes. Immutable; fetches may run on several threads at once.
class CleanupBrakeHTTP {
public:
    // The text values of the app's Info.plist (keys holding anything else are left out).
    using Info = std::map<std::string, std::string, std::less<>>;

    static constexpr std::size_t maxBodyBytes = 131072;
    static constexpr std::chrono::milliseconds timeout{3000};
    // The domain of the cloud-functions service that hosts the endpoint, with its leading dot.
    static constexpr std::string_view requiredHostSuffix = ".cloudfunctions.net";

    // The status URL the Info.plist configures, or none when any of its checks fails: the
    // website channel, a production or staging environment, and an https URL without user
    // information, port, query or fragment on the required host, ending in "cleanupStatus".
    static std::optional<std::string> makeEndpoint(const Info& info);
    // What a fetch or a saved answer over maxBodyBytes is refused with.
    static std::string bodyTooLongMessage();
    // The text value of `key`, none when the Info.plist has none.
    static std::optional<std::string> infoText(const Info& info, std::string_view key);

    // A certificate (PEM) trusted in place of the system's store. Only tests make one: it cannot
    // come from the Info.plist.
    struct TestTrustAnchor {
        std::string pem;
    };

    // Throws std::invalid_argument for a URL that is not http(s) or that carries user information.
    explicit CleanupBrakeHTTP(std::string endpoint, std::optional<TestTrustAnchor> testTrustAnchor = std::nullopt);

    const std::string& endpoint() const { return endpoint_; }
    bool hasTestTrustAnchor() const { return testTrustAnchor_.has_value(); }

    // The body of a 200 response, 0 to 131,072 bytes. Throws CleanupBrakeFetchError; a stop
    // request ends the transfer within moments.
    std::string fetch(std::stop_token stop = {}) const;

private:
    std::string endpoint_;
    std::string scheme_;
    std::optional<TestTrustAnchor> testTrustAnchor_;
};

}  // namespace qm
