// Round trips through the real helper: 1,000 inspect requests sent one after another through the
// app's client, as a regular user, to the helper's test variant (which serves this program), then
// the helper's resident memory once it is at rest. Run as root (the helper runs as root, the
// client as uid 1000): build/<dir>/bench/bench-helper-round-trips [--small] [work folder]
// (--small: 10 requests)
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
#include "core/privileged/PrivilegedCodec.h"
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
            qm::testing::HelperActivator activator(work + "/helper.sock");
            activator.start({"--home", home});
            const auto outcome = qm::testing::UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
                qm::HelperClient::Options options;
                options.socketPath = activator.path();
                const qm::HelperClient client(nullptr, std::nullopt, "", options);
                const qm::PrivilegedRequest inspect{qm::PrivilegedRequest::InspectPath{item}};
                const double seconds = qm::bench::secondsOf([&] {
                    for (int index = 0; index < requests; ++index) {
                        const auto answer = client.send(inspect);
                        if (!std::holds_alternative<qm::PrivilegedResponse::Inspected>(answer.value)) {
                            throw std::runtime_error("not inspected: " + qm::PrivilegedCodec::encode(answer));
                        }
                    }
                });
                return std::to_string(seconds);
            });
            if (!outcome.succeeded) {
                std::fprintf(stderr, "client failed: %s\n", outcome.failure.c_str());
                status = 1;
            } else {
                const double seconds = std::stod(outcome.value);
                std::printf("%d inspect requests (an item of 21 entries) in %.3f s: %.0f round trips per second\n",
                            requests, seconds, requests / seconds);
                std::printf("helper resident memory at rest:%s\n", residentMemory(activator.pid()).c_str());
            }
        }
        return status;
    });
}
