/*
 * Drives DockerProvider through whole scans against canned docker replies and checks the
 * candidates, the coverage row and the exact commands issued. Replies are keyed by argument list
 * and come either from a fake executable started by the real ToolRunner or from an in-memory
 * runner. A scan asks for the daemon's info first, then disk usage and the container list, then
 * container and image details for the ids it found. The later tests break one step at a time: a
 * missing daemon stops the scan, a failed listing or detail call leaves partial results, and a
 * tool that cannot start or a cancellation ends in an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/docker/DockerOutput.h"
#include "core/providers/docker/DockerProvider.h"
#include "core/system/ToolError.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "tests/core/providers/docker/DockerRecordedOutputs.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

namespace recorded = testing::docker;
using Calls = std::vector<std::vector<std::string>>;

// These argument lists serve twice, as keys for the replies and as the expected calls, so a change
// in the provider's arguments has to be repeated here. No other command may follow when this one
// gets no usable answer.
const std::vector<std::string> infoCommand{"info", "--format", "{{json .}}"};
const std::vector<std::string> diskUsageCommand{"system", "df", "-v", "--format", "{{json .}}"};
const std::vector<std::string> listCommand{"ps", "-a", "--no-trunc", "--format", "{{json .}}"};
// The scan appends the ids it found after the format argument. Replies are registered for the
// command without ids, while expected calls are built by adding them.
const std::vector<std::string> inspectCommand{"inspect", "--format", "{{json .}}"};
const std::vector<std::string> imageInspectCommand{"image", "inspect", "--format", "{{json .}}"};

// Takes the command by value, so appending leaves the shared constant unchanged. With
// imageInspectCommand and one id, the four fixed arguments become five.
std::vector<std::string> with(std::vector<std::string> command, const std::vector<std::string>& ids) {
    command.insert(command.end(), ids.begin(), ids.end());
    return command;
}

// The events one scan emitted.
struct Emitted {
    // Kept in the order of emission; several tests pick a candidate by its index.
    std::vector<Candidate> candidates;
    std::vector<LocationCoverage> coverage;
};

// Runs one scan to its end and sorts its events by kind. An exception from the provider passes
// through and the collected events are lost, so the tests that expect a throw collect events
// themselves.
Emitted scan(const DockerProvider& provider, const ScanContext& context) {
    Emitted emitted;
    provider.scan(context, [&](ScanEvent event) {
        if (auto* candidate = std::get_if<ScanEvent::Candidate>(&event.value)) {
            emitted.candidates.push_back(std::move(candidate->candidate));
        } else if (auto* coverage = std::get_if<ScanEvent::Coverage>(&event.value)) {
            emitted.coverage.push_back(std::move(coverage->coverage));
        } else {
            // Records the failure without stopping, so the events that follow are still collected
            // and compared.
            ADD_FAILURE() << "the source emitted an event of the coordinator";
        }
    });
    return emitted;
}

// A scan that runs to its end reports one row for docker as a whole, however many objects it
// found; only the status differs between the tests.
LocationCoverage dockerRow(LocationStatus status) { return {"Docker", ProviderID("docker"), std::move(status), 0}; }

// A docker daemon replayed by a fake tool script run through the real tool runner.
class FakeDocker {
public:
    // Must stay declared before the tool: members are initialised in declaration order, and the
    // tool's path is taken from this tree.
    testing::FixtureTree tree;
    testing::FakeTool tool{tree.path("bin/docker")};

    FakeDocker() { tool.recordingCalls(); }

    // A nonzero exit code does not suppress the output, so a test can pair complete, readable text
    // with a failed run.
    FakeDocker& answering(const std::vector<std::string>& command, const std::string& output, int exitCode = 0) {
        tool.replying(command, output, exitCode);
        return *this;
    }

    // The recorded daemon: every command answers as the realistic daemon did.
    FakeDocker& recorded() {
        return answering(infoCommand, recorded::info)
            .answering(diskUsageCommand, recorded::systemDf)
            .answering(listCommand, recorded::containerList)
            .answering(inspectCommand, recorded::containerDetails)
            .answering(imageInspectCommand, recorded::imageDetails);
    }

    // Installs the script as well as building the provider, so a test sets its replies before
    // calling this. The size limit can be lowered to make a listing of ordinary length count as
    // too large.
    DockerProvider provider(std::size_t maxOutputBytes = DockerOutput::maxOutputBytes) {
        tool.withExitCode(125).install();  // a command nothing answers fails, as docker's unknown ones do
        const ToolPath path{tool.path().string()};
        // The path is captured by value because the provider calls the function later, when this
        // local variable is gone.
        return DockerProvider([path] { return path; }, maxOutputBytes);
    }

    // Uses the real runner, so the fake script runs as a separate process, and points the home
    // into the fixture tree instead of the user's own.
    ScanContext context() const {
        auto fields = testing::contextFields(tree.path("home").string());
        fields.tools = std::make_shared<ToolRunner>();
        return ScanContext(std::move(fields));
    }
};

// A tool runner that answers from results given in code and records each call; for the ends of a
// run that a script cannot reach without waiting (a time-out).
class ScriptedRunner final : public ToolRunning {
public:
    // Searched from the front, and the first entry whose arguments lead the call wins, so a longer
    // key has to come before a shorter one that it starts with.
    std::vector<std::pair<std::vector<std::string>, ToolResult>> answers;
    Calls calls;

    // Compares only the leading arguments, so the three of inspectCommand match a call of eight
    // that carries five ids. The length check comes first because std::equal would otherwise read
    // past the end of a shorter call.
    ToolResult run(const ToolPath&, const std::vector<std::string>& arguments, double) override {
        calls.push_back(arguments);
        for (const auto& [leading, result] : answers) {
            if (arguments.size() >= leading.size() && std::equal(leading.begin(), leading.end(), arguments.begin())) {
                return result;
            }
        }
        // An unanswered command looks like a tool that printed nothing and exited with 1, which
        // tests use for steps they leave out.
        return ToolResult{1, {}, {}, 0, false};
    }
};

// Builds a result whose output is exactly the bytes of the text; by default the run succeeded in
// time.
ToolResult printed(const std::string& text, std::int32_t exitCode = 0, bool timedOut = false) {
    return ToolResult{exitCode, std::vector<std::uint8_t>(text.begin(), text.end()), {}, 0, timedOut};
}

// The outcome depends on the machine, so both cases are covered. The scripted runner has no
// answers and starts nothing, which keeps an installed docker from really being run.
TEST(DockerProviderScanTest, TheInstalledToolOrItsAbsenceForReal) {
    const auto installed = ToolPath::installedDocker();
    const auto runner = std::make_shared<ScriptedRunner>();
    auto fields = testing::contextFields("/Users/example");
    // Both the context and the test share the runner, so its calls can still be read after the
    // fields have been moved away.
    fields.tools = runner;
    if (!installed) {
        const auto emitted = scan(DockerProvider(), ScanContext(std::move(fields)));
        EXPECT_TRUE(emitted.candidates.empty());
        EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{dockerRow({LocationStatus::NotPresent{}})});
        EXPECT_TRUE(runner->calls.empty());
        // Leaving here also keeps the moved-from fields from being used a second time below.
        return;
    }
    // A docker tool is installed on this machine: the scan asks it first whether its daemon answers.
    const auto emitted = scan(DockerProvider(), ScanContext(std::move(fields)));
    // Has to stop the test on failure, since front() of an empty vector is undefined.
    ASSERT_FALSE(runner->calls.empty());
    EXPECT_EQ(runner->calls.front(), infoCommand);
    EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{
                                    dockerRow({LocationStatus::NotScanned{L::core::docker::coverageNotRunning()}})});
}

TEST(DockerProviderScanTest, Descriptor) {
    const auto descriptor = DockerProvider().descriptor();
    EXPECT_EQ(descriptor.id, ProviderID("docker"));
    EXPECT_EQ(descriptor.title.english, "Docker");
    EXPECT_EQ(descriptor.summary.english,
              "Stopped containers, unused images, build cache records and volumes, with the evidence that ties each to "
              "a project.");
    EXPECT_EQ(descriptor.requiredPermission, Permission::dockerRunning);
    EXPECT_EQ(descriptor.rulesSection, "F");
}

TEST(DockerProviderScanTest, RecordedDaemonYieldsEveryObjectAndACompleteRow) {
    FakeDocker docker;
    docker.recorded();
    const auto emitted = scan(docker.provider(), docker.context());

    std::vector<std::string> ids;
    for (const auto& candidate : emitted.candidates) ids.push_back(candidate.id.rawValue);
    // Objects come grouped as containers, images, build cache and volumes. The images carry their
    // full ids here because the image details were answered; without details the id stays short.
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "docker.container:" + recorded::shopWeb1ContainerID,
                       "docker.container:" + recorded::shopDb1ContainerID,
                       "docker.container:" + recorded::lanternCacheContainerID,
                       "docker.container:" + recorded::builderTmpContainerID,
                       "docker.container:" + recorded::scratchRunContainerID,
                       "docker.image:" + recorded::shopWebImageID,
                       "docker.image:" + recorded::postgresImageID,
                       "docker.image:" + recorded::redisImageID,
                       "docker.image:" + recorded::alpineImageID,
                       "docker.image:" + recorded::swiftImageID,
                       "docker.image:" + recorded::danglingImageID,
                       "docker.buildcache:k3v9w1x7q2p4r8s6t0u5y3z1a",
                       "docker.buildcache:m2n4b6v8c0x1z3l5k7j9h1g3f",
                       "docker.volume:shop_pgdata",
                       "docker.volume:lantern-data",
                       "docker.volume:scratch",
                   }));
    std::vector<std::string> selectable;
    for (const auto& candidate : emitted.candidates) {
        if (candidate.isSelectable()) selectable.push_back(candidate.name.english);
    }
    // Five of the sixteen objects can be selected. The call substr(7, 12) skips the seven
    // characters of "sha256:" and keeps the twelve digits used as the short id; the build cache
    // name is likewise cut to twelve characters.
    EXPECT_EQ(selectable, (std::vector<std::string>{"shop-db-1", "scratch-run",
                                                    "untagged " + recorded::danglingImageID.substr(7, 12),
                                                    "Build cache k3v9w1x7q2p4 (regular)", "scratch"}));
    // Every record counts, the build-cache record without an id included.
    EXPECT_EQ(emitted.coverage,
              std::vector<LocationCoverage>{dockerRow({LocationStatus::Scanned{17, ByteCount::zero}})});

    // Each kind of detail is fetched by a single call carrying all its ids. The first five images
    // are asked for by short id, the dangling one by its full id.
    EXPECT_EQ(docker.tool.calls(),
              (Calls{infoCommand, diskUsageCommand, listCommand,
                     with(inspectCommand, {recorded::shopWeb1ContainerID, recorded::shopDb1ContainerID,
                                           recorded::lanternCacheContainerID, recorded::builderTmpContainerID,
                                           recorded::scratchRunContainerID}),
                     with(imageInspectCommand,
                          {recorded::shopWebImageID.substr(7, 12), recorded::postgresImageID.substr(7, 12),
                           recorded::redisImageID.substr(7, 12), recorded::alpineImageID.substr(7, 12),
                           recorded::swiftImageID.substr(7, 12), recorded::danglingImageID})}));
}

// An id such as "-v" or "--filter=dangling" would be read by docker as an option once it stands on
// a command line, so it must be dropped from the arguments, as must an empty one.
TEST(DockerProviderScanTest, IdsThatFailTheChecksNeverReachDocker) {
    FakeDocker docker;
    // A server version alone is enough for the daemon to count as running, whereas an empty object
    // is not.
    docker.answering(infoCommand, R"({"ServerVersion":"26.1.4"})")
        .answering(
            diskUsageCommand,
            R"({"Images":[{"ID":"--filter=dangling","Repository":"x","Tag":"1"},{"ID":"aaaaaaaaaaaa"}],)"
            R"("Containers":[{"ID":"-v","Names":"odd"},{"ID":"","Names":"blank"}],"Volumes":[],"BuildCache":[]})")
        .answering(listCommand, "");
    const auto emitted = scan(docker.provider(), docker.context());
    const auto calls = docker.tool.calls();
    // The four are info, disk usage, the container list and the image details.
    ASSERT_EQ(calls.size(), 4u);  // no container id passes, so "inspect" is not run
    EXPECT_EQ(calls[3], with(imageInspectCommand, {"aaaaaaaaaaaa"}));
    // Rejected ids are kept off the command line only: the two images and two containers still
    // give a row each.
    EXPECT_EQ(emitted.candidates.size(), 4u);
}

TEST(DockerProviderScanTest, DaemonThatDoesNotAnswer) {
    // The exit code alone does not decide. The first three replies fail outright, while the last
    // three exit with 0 but hold server errors, nothing at all, or JSON that lacks its closing
    // brace.
    const std::vector<std::pair<std::string, int>> answers{
        {recorded::infoWithoutDaemon, 1},
        {"", 1},
        {"Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?", 1},
        {R"({"ServerErrors":["error during connect"],"ID":"x"})", 0},
        {"{}", 0},
        {R"({"ServerErrors":[],"ID":"x")", 0},
    };
    for (const auto& [output, exitCode] : answers) {
        FakeDocker docker;
        docker.answering(infoCommand, output, exitCode);
        const auto emitted = scan(docker.provider(), docker.context());
        EXPECT_TRUE(emitted.candidates.empty());
        EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{dockerRow(
                                        {LocationStatus::NotScanned{L::core::docker::coverageNotRunning()}})})
            << output;
        // Nothing else is asked once the first answer is unusable.
        EXPECT_EQ(docker.tool.calls(), Calls{infoCommand});
    }
}

TEST(DockerProviderScanTest, FailedDiskUsageListingIsReportedNotCounted) {
    FakeDocker docker;
    docker.answering(infoCommand, recorded::info)
        .answering(diskUsageCommand, "Error response from daemon: a disk usage operation is already running", 1)
        .answering(listCommand, recorded::containerList)
        .answering(inspectCommand, recorded::containerDetails);
    const auto emitted = scan(docker.provider(), docker.context());
    // The container list and the container details do not depend on the disk usage listing, so
    // their rows survive its failure.
    ASSERT_EQ(emitted.candidates.size(), 5u);  // the containers of the list, without sizes
    for (const auto& candidate : emitted.candidates) EXPECT_FALSE(candidate.size.logical);
    // Although five rows were emitted, the status is the failure and not a scanned count, so
    // partial results do not pass for a complete scan.
    EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{dockerRow(
                                    {LocationStatus::NotScanned{L::core::docker::coverageDiskUsageFailed()}})});
    const auto calls = docker.tool.calls();
    ASSERT_EQ(calls.size(), 4u);  // no images, so no image details
    EXPECT_EQ(calls[3][0], "inspect");
}

TEST(DockerProviderScanTest, UnreadableDiskUsageListingsAreReported) {
    // The whole recorded listing is the most the provider reads here: one byte more is too large.
    const std::size_t limit = recorded::systemDf.size();
    // Covers a listing cut in half, text that is not JSON, JSON of the wrong shape, and the full
    // listing plus a space. The space leaves the JSON valid, so only the size limit can reject the
    // last one.
    for (const std::string& output : {recorded::systemDf.substr(0, recorded::systemDf.size() / 2),
                                      std::string("not json"), std::string("[]"), recorded::systemDf + " "}) {
        FakeDocker docker;
        docker.answering(infoCommand, recorded::info).answering(diskUsageCommand, output).answering(listCommand, "");
        const auto emitted = scan(docker.provider(limit), docker.context());
        EXPECT_TRUE(emitted.candidates.empty());
        EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{dockerRow(
                                        {LocationStatus::NotScanned{L::core::docker::coverageDiskUsageUnreadable()}})});
    }
}

TEST(DockerProviderScanTest, TimedOutDiskUsageListingIsReported) {
    auto fields = testing::contextFields("/Users/example");
    const auto runner = std::make_shared<ScriptedRunner>();
    // The partial listing carries exit code 143, the usual 128 + 15 for a process ended by
    // SIGTERM, together with the time-out mark. The row must name the time-out, not a plain
    // failure.
    runner->answers = {{infoCommand, printed(recorded::info)},
                       {diskUsageCommand, printed(recorded::systemDf.substr(0, 300), 143, true)},
                       {listCommand, printed(recorded::containerList)}};
    fields.tools = runner;
    const auto emitted =
        scan(DockerProvider([] { return ToolPath{"/usr/local/bin/docker"}; }), ScanContext(std::move(fields)));
    EXPECT_EQ(emitted.candidates.size(), 5u);
    EXPECT_EQ(emitted.coverage, std::vector<LocationCoverage>{dockerRow(
                                    {LocationStatus::NotScanned{L::core::docker::coverageDiskUsageTimedOut()}})});
    // The fourth call is for container details. It has no scripted answer and therefore fails, yet
    // the five listed containers remain.
    EXPECT_EQ(runner->calls.size(), 4u);
}

TEST(DockerProviderScanTest, FailingDetailsLeaveWhatTheListingsGave) {
    FakeDocker docker;
    docker.answering(infoCommand, recorded::info)
        .answering(diskUsageCommand, recorded::systemDf)
        .answering(listCommand, recorded::containerList)
        .answering(inspectCommand, recorded::containerDetails, 1)
        .answering(imageInspectCommand, "Error: No such image", 1);
    const auto emitted = scan(docker.provider(), docker.context());
    ASSERT_EQ(emitted.candidates.size(), 16u);
    // Without details the paused container keeps the list's state, which still holds it back.
    EXPECT_FALSE(emitted.candidates[3].isSelectable());
    // The image is still found used through the container's image text.
    EXPECT_EQ(emitted.candidates[5].id.rawValue, "docker.image:" + recorded::shopWebImageID.substr(7, 12));
    EXPECT_FALSE(emitted.candidates[5].isSelectable());
    EXPECT_EQ(emitted.coverage.size(), 1u);
}

TEST(DockerProviderScanTest, ToolThatCannotStartFailsTheSource) {
    testing::FixtureTree tree;
    // The file exists but cannot be executed as a program. That is an error of the source itself,
    // so it leaves scan() as a ToolError and not as a coverage row.
    tree.file("bin/docker", "not a program");
    const ToolPath path{tree.path("bin/docker").string()};
    auto fields = testing::contextFields(tree.path("home").string());
    fields.tools = std::make_shared<ToolRunner>();
    std::vector<ScanEvent> events;
    EXPECT_THROW(DockerProvider([path] {
                     return path;
                 }).scan(ScanContext(std::move(fields)), [&](ScanEvent event) { events.push_back(std::move(event)); }),
                 ToolError);
    EXPECT_TRUE(events.empty());
}

TEST(DockerProviderScanTest, CancelledAtTheSecondContainer) {
    FakeDocker docker;
    docker.recorded();
    const auto context = docker.context();
    std::vector<ScanEvent> events;
    // The callback cancels while the first container is being delivered, and the scan notices
    // before it emits the second. It then throws, so neither another candidate nor the coverage
    // row arrives.
    EXPECT_THROW(docker.provider().scan(context,
                                        [&](ScanEvent event) {
                                            events.push_back(std::move(event));
                                            context.control->cancel();
                                        }),
                 CancellationError);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ScanEvent::Candidate>(events[0].value));
}

}  // namespace
}  // namespace qm
