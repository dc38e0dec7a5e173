// One whole scan as the app runs it: every registered source through the scan coordinator, two at
// a time, all walks under one I/O budget of two permits, with the hidden-folder review on, over a
// home tree; the tests' context for that home (music-production profile, no Always keep entries)
// with the system's process table, tool runner and clock. The project folders of the tree ("code"
// and "projects" beside those the default scope finds) are its project roots. Prints the
// candidates and seconds of each source that ran, the seconds of the scan and the process's peak memory.
//   bench-whole-scan HOME [FINDINGS]  (FINDINGS: a file to write every candidate and coverage record
//                                      to, as sorted JSON lines without times, to compare two builds)
//   bench-whole-scan [--small]  (a new tree of 100,000 file entries, or 200, in a work folder)
// bench/whole-scan-vs-du.sh runs it beside `du -s` (and gdu or ncdu) of the same tree.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/model/Json.h"
#include "core/providers/DefaultProviders.h"
#include "core/scan/ScanCoordinator.h"
#include "core/system/SystemProcessInspector.h"
#include "core/system/ToolRunner.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace {

qm::ScanContext contextFor(const std::string& home) {
    qm::ScanScope scope = qm::ScanScope::defaultScope(home);
    scope.includeAdvancedReview = true;
    for (const char* folder : {"/code", "/projects"}) scope.projectRoots.push_back(home + folder);
    qm::ScanContextFields fields = qm::testing::contextFields(home, std::move(scope));
    fields.processes = std::make_shared<qm::SystemProcessInspector>();
    fields.tools = std::make_shared<qm::ToolRunner>();
    fields.now = [] { return std::chrono::system_clock::now(); };
    return qm::ScanContext(std::move(fields));
}

// The JSON of a finding without its times, which differ from scan to scan.
template <class Finding>
std::string timeless(const Finding& finding) {
    qm::json::Value value = qm::json::encode(finding, qm::json::Encoder::planDigest());
    const auto strip = [](auto& self, qm::json::Value& node) -> void {
        if (node.is_object()) {
            for (const char* key : {"discoveredAt", "inspectedAt", "duration"}) node.erase(key);
        }
        if (node.is_structured()) {
            for (auto& child : node) self(self, child);
        }
    };
    strip(strip, value);
    return value.dump();
}

// The candidate or coverage record of the event, if it is one, as timeless JSON.
void keepFinding(const qm::ScanEvent& event, std::vector<std::string>& found) {
    if (const auto* item = std::get_if<qm::ScanEvent::Candidate>(&event.value)) {
        found.push_back(timeless(item->candidate));
    } else if (const auto* coverage = std::get_if<qm::ScanEvent::Coverage>(&event.value)) {
        found.push_back(timeless(coverage->coverage));
    }
}

// Scans the home with every source and prints what the scan found and took; with `findings`,
// writes every candidate and coverage record there too.
void scan(const std::string& home, const std::string& findings) {
    const qm::ScanContext context = contextFor(home);
    auto coordinator = std::make_shared<qm::ScanCoordinator>(qm::ProviderRegistry::defaultProviders(), 2);
    std::map<std::string, std::int64_t> finished;
    // When each source started and how long it ran, as the stream shows them.
    std::map<std::string, std::chrono::steady_clock::time_point> started;
    std::map<std::string, double> seconds;
    std::size_t failed = 0;
    std::int64_t candidates = 0;
    std::vector<std::string> found;
    const double scanSeconds = qm::bench::secondsOf([&] {
        auto stream = coordinator->start(context);
        while (auto event = stream->next()) {
            if (const auto* start = std::get_if<qm::ScanEvent::Started>(&event->value)) {
                started[start->providerID.rawValue] = std::chrono::steady_clock::now();
            } else if (const auto* done = std::get_if<qm::ScanEvent::ProviderFinished>(&event->value)) {
                finished[done->providerID.rawValue] = done->candidateCount;
                seconds[done->providerID.rawValue] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started[done->providerID.rawValue])
                        .count();
            } else if (const auto* failure = std::get_if<qm::ScanEvent::ProviderFailed>(&event->value)) {
                std::printf("failed         %s: %s\n", failure->providerID.rawValue.c_str(), failure->message.c_str());
                failed += 1;
            } else if (const auto* end = std::get_if<qm::ScanEvent::Finished>(&event->value)) {
                candidates = end->summary.candidateCount;
            } else if (!findings.empty()) {
                keepFinding(*event, found);
            }
        }
        coordinator->waitUntilFinished();
    });
    for (const auto& [source, count] : finished)
        std::printf("  %-20s %lld (%.3f s)\n", source.c_str(), static_cast<long long>(count), seconds[source]);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("sources        %zu finished, %zu failed\n", finished.size(), failed);
    std::printf("candidates     %lld\n", static_cast<long long>(candidates));
    std::printf("scan           %.3f s\n", scanSeconds);
    std::printf("peak memory    %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (findings.empty()) return;
    std::ranges::sort(found);
    std::ofstream written(findings);
    for (const std::string& line : found) written << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::guardedMain([&] {
        const auto arguments = qm::bench::BenchmarkArguments::parse(argc, argv);
        if (!arguments.positional.empty()) {
            scan(arguments.at(0, "."), arguments.at(1, ""));
            return 0;
        }
        const qm::bench::WorkFolder work("/var/tmp");
        const std::string home = work.path() + "/home";
        qm::bench::run({QUILLMOOR_PYTHON, QUILLMOOR_MAKE_TREE, home, "--files", arguments.small ? "200" : "100000"});
        scan(home, "");
        return 0;
    });
}
