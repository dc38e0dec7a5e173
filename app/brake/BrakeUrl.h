#pragma once

#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

namespace qm {

// An absolute URL as libcurl parses it, asked for its parts one by one.
class BrakeUrl {
public:
    // None when the text does not parse as an absolute URL.
    static std::optional<BrakeUrl> parse(const std::string& text);

    // A part the URL carries explicitly (no default port, scheme or path is filled in); none
    // when it carries none.
    std::optional<std::string> part(CURLUPart which) const;

private:
    explicit BrakeUrl(std::shared_ptr<CURLU> url) : url_(std::move(url)) {}
    std::shared_ptr<CURLU> url_;
};

}  // namespace qm
