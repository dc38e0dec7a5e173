#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "core/privileged/HelperRequestValidator.h"
#include "core/privileged/PrivilegedResponse.h"
#include "core/system/ToolPath.h"
#include "core/system/ToolRunning.h"
#include "helper/AuthorizationSubject.h"
#include "helper/Authorizing.h"

namespace qm {

// Answers the requests of one accepted connection: decodes each strictly, validates it for the
// connection's uid, asks the authority before anything that changes the disk, carries it out with
// the core's own code and always answers with a response; refusals and failures are responses.
// Holds no state between requests, so requests of one connection may run at the same time.
class HelperService {
public:
    // What every connection's service is made with; the paths are fixed in the helper and
    // injected only by tests.
    struct Context {
        HelperRequestValidator validator;
        std::shared_ptr<ToolRunning> tools;
        std::shared_ptr<Authorizing> authority;
        ToolPath mdutil = ToolPath::mdutil;
        std::string rootTrash = "/private/var/root/.Trash";
    };

    // The form of an authorization is exactly this long.
    static constexpr std::size_t authorizationFormBytes = 32;

    HelperService(std::shared_ptr<const Context> context, std::uint32_t connectionUID, AuthorizationSubject subject);

    // The response to the request bytes with the client's authorization form. Never throws.
    PrivilegedResponse handle(std::string_view requestBytes, std::string_view authorization) const;

    // Only a removal and an index rebuild change anything, and only they ask the authority.
    static bool needsAuthorization(const PrivilegedRequest& request);
    // The text the authority shows in its dialog: the request in the user's words, with every
    // control character and ill-formed byte of the paths replaced by U+FFFD, so a name cannot
    // rewrite the dialog's lines.
    static std::string authorizationPrompt(const PrivilegedRequest& request);
    // None when the authority granted the request; otherwise the reason it is refused.
    std::optional<std::string> authorize(std::string_view authorization, const std::string& prompt) const;

private:
    PrivilegedResponse carryOut(const HelperRequestValidator::Checked& checked) const;
    PrivilegedResponse spotlightStatus(const std::string& volume) const;
    PrivilegedResponse spotlightIndexSize(const std::string& volume) const;
    PrivilegedResponse spotlightRebuild(const std::string& volume) const;
    PrivilegedResponse rootTrashListing() const;

    std::shared_ptr<const Context> context_;
    std::uint32_t connectionUID_;
    AuthorizationSubject subject_;
};

}  // namespace qm
