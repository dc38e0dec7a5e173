// Feeds arbitrary bytes to the helper as a client it has admitted sends them: the connection's
// bytes are read as the request frame and the authorization frame, and the service answers them
// with a stand-in authority and a stand-in mdutil whose output is what the connection held after
// the two frames. The first byte picks the authority's answer and how mdutil ends. Checks that the
// authority is asked only for a well-formed authorization of a request that needs one, that every
// answer encodes and decodes to itself, and that nothing is removed: the authority never grants a
// removal, and the home of the connection's user does not exist.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/scan/VerifiedPluginRules.h"
#include "helper/Authorizing.h"
#include "helper/HelperLimits.h"
#include "helper/HelperService.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Granted, cancelled, denied or failed, as the first byte says; a removal is never granted.
class ScriptedAuthority final : public qm::Authorizing {
    using Kind = Outcome::Kind;

public:
    Kind next = Kind::denied;
    bool mayGrant = false;
    std::atomic<int> asked = 0;

    Outcome check(const qm::AuthorizationSubject&, const std::string& prompt, std::string_view id) override {
        ++asked;
        require(!prompt.empty() && id.size() == 2 * qm::HelperService::authorizationFormBytes);
        if (next == Kind::granted && !mayGrant) return {Kind::denied, 0};
        return {next, next == Kind::failed ? -5 : 0};
    }
};

// mdutil as the input scripts it: its output and how it ended.
class ScriptedTools final : public qm::ToolRunning {
public:
    qm::ToolResult result;

    qm::ToolResult run(const qm::ToolPath&, const std::vector<std::string>&, double) override { return result; }
};

struct Helper {
    std::shared_ptr<ScriptedAuthority> authority = std::make_shared<ScriptedAuthority>();
    std::shared_ptr<ScriptedTools> tools = std::make_shared<ScriptedTools>();
    std::shared_ptr<const qm::HelperService::Context> context;

    Helper() {
        // A home that does not exist: no request of the user can name a file the helper may remove.
        qm::HelperRequestValidator validator{[] {
                                                 return std::vector<std::string>{"/", "/Volumes/Data"};
                                             },
                                             [](std::uint32_t) { return std::string("/nonexistent/fuzz-home"); },
                                             std::make_shared<qm::VerifiedPluginRules>()};
        context = std::make_shared<const qm::HelperService::Context>(qm::HelperService::Context{
            std::move(validator), tools, authority, qm::ToolPath::mdutil, "/nonexistent/fuzz-root-trash"});
    }
};

Helper& helper() {
    static Helper instance;
    return instance;
}

// The bytes as a connection delivers them, the writing end closed after them.
qm::FileDescriptor connectionHolding(std::string_view bytes) {
    int ends[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    qm::FileDescriptor reading(ends[0]);
    const qm::FileDescriptor writing(ends[1]);
    require(::write(writing.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    return reading;
}

std::vector<std::uint8_t> rest(int fd) {
    std::vector<std::uint8_t> bytes;
    char chunk[4096];
    for (ssize_t count; (count = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + count);
    return bytes;
}

bool isWellFormedAuthorization(std::string_view form) {
    return form.size() == qm::HelperService::authorizationFormBytes &&
           std::any_of(form.begin(), form.end(), [](char byte) { return byte != 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // More than a socket buffer holds would block the write; real requests are far smaller.
    if (size == 0 || size > 65536) return 0;
    const std::uint8_t script = data[0];
    const auto connection = connectionHolding(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto deadline = qm::HelperFrame::Clock::now() + std::chrono::seconds(1);
    const auto request = qm::HelperFrame::receive(connection.get(), qm::PrivilegedCodec::maxRequestBytes, deadline);
    if (request.status != qm::HelperFrame::Received::Status::frame) return 0;
    const auto authorization =
        qm::HelperFrame::receive(connection.get(), qm::HelperLimits{}.maxAuthorizationBytes, deadline);
    if (authorization.status != qm::HelperFrame::Received::Status::frame) return 0;

    auto& scripted = helper();
    scripted.tools->result = qm::ToolResult{(script & 4) ? 1 : 0, rest(connection.get()), {}, 0, (script & 8) != 0};
    scripted.authority->next = static_cast<qm::Authorizing::Outcome::Kind>(script & 3);
    scripted.authority->asked = 0;
    bool needsAuthorization = false;
    try {
        const auto decoded = qm::PrivilegedCodec::decodeRequest(request.payload);
        scripted.authority->mayGrant = !std::holds_alternative<qm::PrivilegedRequest::RemovePath>(decoded.value);
        needsAuthorization = qm::HelperService::needsAuthorization(decoded);
    } catch (const std::exception&) {
        scripted.authority->mayGrant = false;
    }

    const qm::HelperService service(scripted.context, 1000, {::getpid(), 1, 1000});
    const auto response = service.handle(request.payload, authorization.payload);
    if (scripted.authority->asked > 0) require(needsAuthorization && isWellFormedAuthorization(authorization.payload));
    require(!std::holds_alternative<qm::PrivilegedResponse::Removed>(response.value) &&
            !std::holds_alternative<qm::PrivilegedResponse::Stopped>(response.value));
    const std::string encoded = qm::PrivilegedCodec::encode(response);
    require(qm::PrivilegedCodec::decode<qm::PrivilegedResponse>(encoded) == response);
    return 0;
}
