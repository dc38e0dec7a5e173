/*
 * Wraps a libcurl URL handle: parse fills it once, part copies single components out of it, and
 * copies of the object share the handle.
 */
#include "app/brake/BrakeUrl.h"

namespace qm {

std::optional<BrakeUrl> BrakeUrl::parse(const std::string& text) {
    std::shared_ptr<CURLU> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return BrakeUrl(std::move(url));
}

std::optional<std::string> BrakeUrl::part(CURLUPart which) const {
    char* value = nullptr;
    if (curl_url_get(url_.get(), which, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    // libcurl allocates the part for the caller, so it is copied and then released with curl_free.
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace qm
