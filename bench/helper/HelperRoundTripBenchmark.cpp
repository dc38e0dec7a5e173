// Round trips through the real helper: 1,000 inspect requests sent one after another through the
// app's client, as a regular user, to the helper's test variant (which serves this program), then
// 10,000 pings from 4 clients at once, within the user's share of 4, sent without the client's
// retries so that every refusal counts (goal: none), and the helper's resident memory once it is
// at rest; beside them the floor, the same frames echoed by a process that does nothing else, a
// new connection for each (goal: a round trip at most 3 times the floor). Run as root (the helper
// runs as root, the client as uid 1000):
//   build/<dir>/bench/bench-helper-round-trips [--small] [work folder]   (--small: 10 and 100 calls)
// The same as whole processes, to time side by side: one process serves both sockets in a folder
// until it is stopped (SIGTERM), and each client process makes its calls on one of them:
//   build/<dir>/bench/bench-helper-round-trips --serve FOLDER &
//   build/<dir>/bench/bench-helper-round-trips --calls COUNT FOLDER   (inspect requests, the client)
//   build/<dir>/bench/bench-helper-round-trips --pings COUNT FOLDER   (pings: the connection alone)
//   build/<dir>/bench/bench-helper-round-trips --echo COUNT FOLDER    (the inspect frames, echoed)
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

namespace fs = std::filesystem;

constexpr uid_t kRegularUser = 1000;
constexpr int kShare = 4;

std::string residentMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return line.substr(6);
    }
    return "unknown";
}

// The sockets and the inspected item of a bench folder.
struct Layout {
    std::string folder;
    std::string home() const { return folder + "/home"; }
    std::string item() const { return home() + "/Library/Caches/bench"; }
    std::string helperSocket() const { return folder + "/helper.sock"; }
    std::string echoSocket() const { return folder + "/echo.sock"; }
};

// The home with the item of 21 entries the calls inspect.
void makeHome(const Layout& layout) {
    fs::create_directories(layout.folder);
    fs::permissions(layout.folder, fs::perms(0755));
    fs::create_directories(layout.item() + "/sub");
    for (int index = 0; index < 20; ++index) {
        std::ofstream(layout.item() + "/sub/file" + std::to_string(index)) << "data";
    }
}

std::string inspectRequest(const Layout& layout) {
    return qm::PrivilegedCodec::encode(qm::PrivilegedRequest{qm::PrivilegedRequest::InspectPath{layout.item()}});
}

// A process that answers every connection on its socket with the request frame it received, as
// fast as a round trip on a new Unix-socket connection can be. Ends its process when destroyed.
class EchoServer {
public:
    explicit EchoServer(const std::string& path) {
        auto listening = qm::UnixSocket::listen(path, 0666, SOMAXCONN);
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

private:
    pid_t pid_ = -1;
};

// `count` echoes of the request's frames, each on a connection of its own.
void echoes(const std::string& socket, int count, const std::string& request) {
    const std::string form(32, 'f');
    for (int index = 0; index < count; ++index) {
        const auto connection = qm::UnixSocket::connect(socket);
        qm::HelperFrame::send(connection.get(), request);
        qm::HelperFrame::send(connection.get(), form);
        if (qm::HelperFrame::receive(connection.get(), 1 << 20, std::nullopt).payload != request) {
            throw std::runtime_error("the echo differs");
        }
    }
}

// `count` calls of the request through the app's client, each answered with `Answer`.
template <class Answer>
void calls(const Layout& layout, int count, const qm::PrivilegedRequest& request) {
    qm::HelperClient::Options options;
    options.socketPath = layout.helperSocket();
    const qm::HelperClient client(nullptr, std::nullopt, "", options);
    for (int index = 0; index < count; ++index) {
        const auto answer = client.send(request);
        if (!std::holds_alternative<Answer>(answer.value)) {
            throw std::runtime_error("unexpected answer: " + qm::PrivilegedCodec::encode(answer));
        }
    }
}

void inspections(const Layout& layout, int count) {
    calls<qm::PrivilegedResponse::Inspected>(layout, count,
                                             qm::PrivilegedRequest{qm::PrivilegedRequest::InspectPath{layout.item()}});
}

// Pings from `kShare` clients at once, `count` in all, each client calling again as soon as it has
// its reply; how many the helper closed unanswered.
int refusedOfOverlapping(const std::string& socket, int count) {
    const auto ping = qm::PrivilegedCodec::encode(qm::PrivilegedRequest{qm::PrivilegedRequest::Ping{}});
    const std::string form(32, 'f');
    std::atomic<int> refused = 0;
    {
        std::vector<std::jthread> clients;
        for (int client = 0; client < kShare; ++client) {
            clients.emplace_back([&, client] {
                for (int call = client; call < count; call += kShare) {
                    const auto connection = qm::UnixSocket::connect(socket);
                    try {
                        qm::HelperFrame::send(connection.get(), ping);
                        qm::HelperFrame::send(connection.get(), form);
                    } catch (const std::system_error&) {
                        // Closed before the request was sent: the reply tells.
                    }
                    const auto reply = qm::HelperFrame::receive(connection.get(), 1 << 20, std::nullopt);
                    if (reply.status != qm::HelperFrame::Received::Status::frame) ++refused;
                }
            });
        }
    }
    return refused.load();
}

// This process becomes the regular user, as the app runs.
void becomeRegularUser() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kRegularUser) != 0 || ::setuid(kRegularUser) != 0) {
        throw std::runtime_error("cannot become uid " + std::to_string(kRegularUser));
    }
}

// Serves the helper and the echo on the folder's sockets until SIGTERM or SIGINT.
int serve(const Layout& layout) {
    makeHome(layout);
    const EchoServer echo(layout.echoSocket());
    qm::testing::HelperActivator activator(layout.helperSocket());
    // Kept running between the client processes, as it is between the calls of a running app.
    activator.start({"--home", layout.home(), "--idle-limit", "86400"});
    // Blocked only now, so that the two servers can still be stopped with the signal.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stopping, nullptr);
    std::printf("serving %s and %s\n", layout.helperSocket().c_str(), layout.echoSocket().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopping, &signal);
    return 0;
}

int inProcess(const qm::bench::BenchmarkArguments& arguments) {
    const int requests = arguments.small ? 10 : 1000;
    const int overlapping = arguments.small ? 100 : 10000;
    const qm::bench::WorkFolder folder(arguments.at(0, fs::temp_directory_path().string()));
    const Layout layout{folder.path()};
    makeHome(layout);
    const EchoServer echo(layout.echoSocket());
    qm::testing::HelperActivator activator(layout.helperSocket());
    activator.start({"--home", layout.home()});
    const auto outcome = qm::testing::UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        const double floor =
            qm::bench::secondsOf([&] { echoes(layout.echoSocket(), requests, inspectRequest(layout)); });
        const double seconds = qm::bench::secondsOf([&] { inspections(layout, requests); });
        const int refused = refusedOfOverlapping(layout.helperSocket(), overlapping);
        return std::to_string(seconds) + " " + std::to_string(floor) + " " + std::to_string(refused);
    });
    if (!outcome.succeeded) {
        std::fprintf(stderr, "client failed: %s\n", outcome.failure.c_str());
        return 1;
    }
    double seconds = 0;
    double floor = 0;
    int refused = 0;
    if (std::sscanf(outcome.value.c_str(), "%lf %lf %d", &seconds, &floor, &refused) != 3) return 1;
    std::printf("%d inspect requests (an item of 21 entries) in %.3f s: %.0f round trips per second\n", requests,
                seconds, requests / seconds);
    std::printf("round trip %.1f us, echo floor %.1f us (a new connection each): %.2fx the floor\n",
                seconds / requests * 1e6, floor / requests * 1e6, seconds / floor);
    std::printf("%d pings from %d clients at once: %d closed unanswered\n", overlapping, kShare, refused);
    std::printf("helper resident memory at rest:%s\n", residentMemory(activator.pid()).c_str());
    return refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::fprintf(stderr, "run as root: the helper runs as root and its client as uid %d\n", kRegularUser);
        return 1;
    }
    return qm::bench::guardedMain([&] {
        const std::string_view mode = argc > 1 ? argv[1] : "";
        if (mode == "--serve" && argc == 3) return serve(Layout{argv[2]});
        if ((mode == "--calls" || mode == "--pings" || mode == "--echo") && argc == 4) {
            const Layout layout{argv[3]};
            const int count = std::stoi(argv[2]);
            becomeRegularUser();
            if (mode == "--calls") {
                inspections(layout, count);
            } else if (mode == "--pings") {
                calls<qm::PrivilegedResponse::Pong>(layout, count,
                                                    qm::PrivilegedRequest{qm::PrivilegedRequest::Ping{}});
            } else {
                echoes(layout.echoSocket(), count, inspectRequest(layout));
            }
            return 0;
        }
        return inProcess(qm::bench::BenchmarkArguments::parse(argc, argv));
    });
}
