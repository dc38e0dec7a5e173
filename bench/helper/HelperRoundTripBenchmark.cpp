// Round trips through the real helper: 1,000 inspect requests sent one after another through the
// app's client, as a regular user, to the helper's test variant (which serves this program), then
// the helper's resident memory once it is at rest; beside them the floor, the same frames echoed
// by a process that does nothing else, a new connection for each. Run as root (the helper runs as
// root, the client as uid 1000): build/<dir>/bench/bench-helper-round-trips [--small] [work folder]
// (--small: 10 requests)
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/privileged/HelperClient.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/UnixSocket.h"
#include "helper/HelperActivator.h"
#include "support/UnprivilegedChild.h"

namespace {

constexpr uid_t kRegularUser = 1000;

std::string residentMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return line.substr(6);
    }
    return "unknown";
}

// A process that answers every connection on its socket with the request frame it received, as
// fast as a round trip on a new Unix-socket connection can be. Ends its process when destroyed.
class EchoServer {
public:
    explicit EchoServer(const std::string& path) : path_(path) {
        auto listening = qm::UnixSocket::listen(path, 0666, 16);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("cannot start the echo server");
        if (pid_ == 0) {
            for (;;) {
                const qm::FileDescriptor connection(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (!connection.isOpen()) continue;
                try {
                    auto request = qm::HelperFrame::receive(connection.get(), 1 << 20, std::nullopt);
                    const auto form = qm::HelperFrame::receive(connection.get(), 1024, std::nullopt);
                    qm::HelperFrame::send(connection.get(), request.payload);
                } catch (const std::exception&) {
                }
            }
        }
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    ~EchoServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

    // Seconds for `count` echoes of the request's frames, each on a connection of its own.
    double secondsFor(int count, const std::string& request) const {
        const std::string form(32, 'f');
        return qm::bench::secondsOf([&] {
            for (int index = 0; index < count; ++index) {
                const auto connection = qm::UnixSocket::connect(path_);
                qm::HelperFrame::send(connection.get(), request);
                qm::HelperFrame::send(connection.get(), form);
                if (qm::HelperFrame::receive(connection.get(), 1 << 20, std::nullopt).payload != request) {
                    throw std::runtime_error("the echo differs");
                }
            }
        });
    }

private:
    std::string path_;
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "run as root: the helper runs as root and its client as uid %d\n", kRegularUser);
        return 1;
    }
    const auto arguments = qm::bench::BenchmarkArguments::parse(argc, argv);
    const int requests = arguments.small ? 10 : 1000;
    return qm::bench::guardedMain([&] {
        const qm::bench::WorkFolder folder(arguments.at(0, fs::temp_directory_path().string()));
        const std::string& work = folder.path();
        fs::permissions(work, fs::perms(0755));
        const std::string home = work + "/home";
        const std::string item = home + "/Library/Caches/bench";
        fs::create_directories(item + "/sub");
        for (int index = 0; index < 20; ++index) std::ofstream(item + "/sub/file" + std::to_string(index)) << "data";
        int status = 0;
        {
            const EchoServer echo(work + "/echo.sock");
            qm::testing::HelperActivator activator(work + "/helper.sock");
            activator.start({"--home", home});
            const auto outcome = qm::testing::UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
                qm::HelperClient::Options options;
                options.socketPath = activator.path();
                const qm::HelperClient client(nullptr, std::nullopt, "", options);
                const qm::PrivilegedRequest inspect{qm::PrivilegedRequest::InspectPath{item}};
                const double floor = echo.secondsFor(requests, qm::PrivilegedCodec::encode(inspect));
                const double seconds = qm::bench::secondsOf([&] {
                    for (int index = 0; index < requests; ++index) {
                        const auto answer = client.send(inspect);
                        if (!std::holds_alternative<qm::PrivilegedResponse::Inspected>(answer.value)) {
                            throw std::runtime_error("not inspected: " + qm::PrivilegedCodec::encode(answer));
                        }
                    }
                });
                return std::to_string(seconds) + " " + std::to_string(floor);
            });
            if (!outcome.succeeded) {
                std::fprintf(stderr, "client failed: %s\n", outcome.failure.c_str());
                status = 1;
            } else {
                std::size_t split = 0;
                const double seconds = std::stod(outcome.value, &split);
                const double floor = std::stod(outcome.value.substr(split));
                std::printf("%d inspect requests (an item of 21 entries) in %.3f s: %.0f round trips per second\n",
                            requests, seconds, requests / seconds);
                std::printf("round trip %.1f us, echo floor %.1f us (a new connection each): %.2fx the floor\n",
                            seconds / requests * 1e6, floor / requests * 1e6, seconds / floor);
                std::printf("helper resident memory at rest:%s\n", residentMemory(activator.pid()).c_str());
            }
        }
        return status;
    });
}
