#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/IdleMonitor.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/UnixSocket.h"
#include "helper/HelperListener.h"
#include "support/AddressSanitizerRuntime.h"
#include "support/ErrnoError.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::UnprivilegedChild;

std::string runningBinary() {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size() - 1);
    if (length <= 0) testing::throwErrno("reading the running binary");
    return std::string(target.data(), static_cast<std::size_t>(length));
}

// The lowest descriptor number free now: a limit of open files at it lets no new one open.
rlim_t lowestFreeDescriptor() {
    const FileDescriptor probe(::dup(0));
    if (!probe.isOpen()) testing::throwErrno("probing descriptors");
    return static_cast<rlim_t>(probe.get());
}

// A listener in this process, serving this process's own regular-user child as the app: the
// child sends a ping before the listener runs and reads the reply once it has ended.
TEST(HelperListenerTests, AcceptWithoutDescriptorsPausesAndGoesOn) {
    // The sanitizers probe memory through a pipe of their own, so with no descriptor left their
    // type check reports a false error before the listener's pause can be seen.
    if (testing::underAddressSanitizer) GTEST_SKIP() << "needs descriptors the sanitizer runtime takes for itself";
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "the app's peer needs root to be played";
    testing::FixtureTree tree;
    const auto folder = tree.folder("own");
    if (::chown(folder.c_str(), 1000, 1000) != 0) testing::throwErrno("handing the folder over");
    const std::string socketPath = (folder / "helper.sock").string();
    const std::string binary = runningBinary();
    // Once with descriptors to spare, once without.
    const auto servedOnce = [&](bool withoutDescriptors) {
        ::unlink(socketPath.c_str());
        auto listening = UnixSocket::listen(socketPath, 0600, 4);
        const auto client = UnixSocket::connect(socketPath);
        HelperFrame::send(client.get(), PrivilegedCodec::encode(PrivilegedRequest{PrivilegedRequest::Ping{}}));
        HelperFrame::send(client.get(), std::string(32, 'f'));
        rlimit usual{};
        if (::getrlimit(RLIMIT_NOFILE, &usual) != 0) testing::throwErrno("reading the descriptor limit");
        int pauses = 0;
        HelperRequestValidator validator([] { return std::vector<std::string>{}; },
                                         [](std::uint32_t) { return std::string("/nonexistent"); }, nullptr);
        HelperListener listener(std::move(listening), ClientCheck(binary),
                                std::make_shared<const HelperService::Context>(
                                    HelperService::Context{std::move(validator), nullptr, nullptr}),
                                std::make_shared<IdleMonitor>(0.3, [] { return std::chrono::system_clock::now(); }),
                                HelperLimits{.idlePoll = 0.02}, [&](double) {
                                    // Descriptors are free again when the pause ends.
                                    ++pauses;
                                    if (::setrlimit(RLIMIT_NOFILE, &usual) != 0)
                                        testing::throwErrno("restoring the descriptor limit");
                                });
        const rlimit none{lowestFreeDescriptor(), usual.rlim_max};
        if (withoutDescriptors && ::setrlimit(RLIMIT_NOFILE, &none) != 0) {
            testing::throwErrno("lowering the descriptor limit");
        }
        listener.run();
        return std::to_string(pauses) + " " + HelperFrame::receive(client.get(), 1024, std::nullopt).payload;
    };
    // The listener admits only a peer running `binary`, which it looks at as the peer's user does
    // here; a build below a folder closed to that user (/root) leaves nothing to admit.
    constexpr const char* unreachable = "unreachable";
    const auto outcome = UnprivilegedChild(1000, 1000).run([&] {
        if (::access(binary.c_str(), X_OK) != 0) return std::string(unreachable);
        return servedOnce(false) + "|" + servedOnce(true);
    });
    if (outcome.value == unreachable) GTEST_SKIP() << "uid 1000 cannot reach the test binary " << binary;
    const auto pong = PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}});
    EXPECT_EQ(outcome.value, "0 " + pong + "|1 " + pong) << outcome.failure;
}

}  // namespace
}  // namespace qm
