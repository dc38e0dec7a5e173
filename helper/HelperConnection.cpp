#include "helper/HelperConnection.h"

#include <chrono>
#include <exception>
#include <utility>

#include "core/privileged/HelperFrame.h"
#include "core/privileged/PrivilegedCodec.h"

namespace qm::HelperConnection {

namespace {

// The idle monitor counts the request in flight for as long as this lives.
class InFlight {
public:
    explicit InFlight(IdleMonitor& idle) : idle_(idle) { idle_.begin(); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    ~InFlight() { idle_.end(); }

private:
    IdleMonitor& idle_;
};

HelperFrame::Clock::duration after(double seconds) {
    return std::chrono::duration_cast<HelperFrame::Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string encoded(const PrivilegedResponse& response) {
    try {
        return PrivilegedCodec::encode(response);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

void serve(FileDescriptor connection, const std::function<void()>& freePlace, const ClientCheck& check,
           std::shared_ptr<const HelperService::Context> context, IdleMonitor& idle, const HelperLimits& limits) {
    try {
        const auto subject = check.admit(connection.get());
        if (!subject) return;
        const auto start = HelperFrame::Clock::now();
        if (!HelperFrame::pollReadable(connection.get(), start + after(limits.firstBytesSeconds))) return;
        const auto deadline = start + after(limits.receiveSeconds);
        // A sound client sends both frames at once: they are mostly there by now.
        constexpr auto first = HelperFrame::FirstRead::takesWhatCame;
        auto request = HelperFrame::receive(connection.get(), PrivilegedCodec::maxRequestBytes, deadline,
                                            HelperFrame::pollReadable, first);
        if (request.status != HelperFrame::Received::Status::frame) return;
        auto authorization = HelperFrame::receive(connection.get(), limits.maxAuthorizationBytes, deadline,
                                                  HelperFrame::pollReadable, first);
        if (authorization.status != HelperFrame::Received::Status::frame) return;
        const InFlight inFlight(idle);
        const HelperService service(std::move(context), subject->uid, *subject);
        const auto reply = encoded(service.handle(request.payload, authorization.payload));
        // A client that never reads would keep this thread for ever.
        HelperFrame::send(connection.get(), reply, freePlace, HelperFrame::Clock::now() + after(limits.sendSeconds));
    } catch (const std::exception&) {
        // The client sees the connection close without a reply.
    }
}

}  // namespace qm::HelperConnection
