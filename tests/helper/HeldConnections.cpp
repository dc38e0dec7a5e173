#include "tests/helper/HeldConnections.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/privileged/HelperFrame.h"
#include "support/ErrnoError.h"
#include "support/UnprivilegedChild.h"
#include "tests/helper/HelperExchange.h"

namespace qm::testing {

namespace {

std::array<FileDescriptor, 2> pipeOfTwo() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throwErrno("making a pipe");
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

}  // namespace

HeldConnections::HeldConnections(const std::string& socketPath, uid_t uid, std::size_t count,
                                 const std::optional<Call>& call) {
    auto [readyRead, readyWrite] = pipeOfTwo();
    auto [releaseRead, releaseWrite] = pipeOfTwo();
    holder_ = ::fork();
    if (holder_ < 0) throwErrno("starting the holder");
    if (holder_ == 0) {
        // The root side of the holder: only the child of `uid` must keep the pipes' ends it uses.
        releaseWrite.reset();
        readyRead.reset();
        // Lambdas here take no structured bindings: clang 14 cannot capture them.
        const int ready = readyWrite.get();
        const int release = releaseRead.get();
        const auto outcome = UnprivilegedChild(uid, uid).run([&] {
            std::vector<FileDescriptor> held;
            for (std::size_t index = 0; index < count; ++index) {
                held.push_back(connectTo(socketPath));
                if (call) {
                    HelperFrame::sendBoth(held.back().get(), call->request, call->authorization);
                    continue;
                }
                // Past the user's share the helper closes a connection at once, maybe before
                // its byte is sent: that connection was still made.
                const char first = 0;
                if (::send(held.back().get(), &first, 1, MSG_NOSIGNAL) != 1 && errno != EPIPE && errno != ECONNRESET)
                    throwErrno("sending a first byte");
            }
            const char made = 1;
            if (::write(ready, &made, 1) != 1) throwErrno("telling the connections are made");
            char none = 0;
            if (::read(release, &none, 1) < 0) throwErrno("waiting to let go");
            return std::string();
        });
        if (!outcome.succeeded) std::fprintf(stderr, "holder: %s\n", outcome.failure.c_str());
        ::_exit(outcome.succeeded ? 0 : 1);
    }
    readyWrite.reset();
    release_ = std::move(releaseWrite);
    char made = 0;
    if (::read(readyRead.get(), &made, 1) != 1) throw std::runtime_error("the holder made no connections");
}

HeldConnections::~HeldConnections() {
    release_.reset();
    ::waitpid(holder_, nullptr, 0);
}

}  // namespace qm::testing
