/*
 * Runs removeDockerObject against a scripted docker and compares its outcome, and often the exact
 * commands, with what is expected. An item first has its method and identifier checked, is then
 * looked up again in Docker, and for images and volumes a `ps` query asks for containers that use
 * it before the removing command runs. The number of recorded calls therefore shows how far a run
 * got: none after a refused identifier, one after a failed lookup, two after a failed or positive
 * use query. Replies have to be set before `remove`, which installs the script and builds a new
 * engine.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "support/FakeTool.h"
#include "tests/core/execution/ExecutionEngineFixture.h"

namespace qm {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Twelve lower-case hex digits are Docker's short form of a container id. The full form below
// begins with the same digits and is padded to 64, 12 + 52. It is built from this constant, so
// this one must be defined first.
const std::string containerID = "0123456789ab";
const std::string fullContainerID = containerID + std::string(52, 'c');
const std::string imageID = std::string(64, 'e');
// The Go template that makes docker print an object as JSON. The inspect and `system df` commands
// are expected to pass it unchanged.
const std::string inspectFormat = "{{json .}}";

// The id is derived from `kind` while the method is passed apart, so a test can make the two
// disagree. The estimate of 4000 bytes is what a successful removal is expected to report.
PlanItem dockerItem(CandidateKind kind, DeletionMethod method, std::optional<ByteCount> bytes = ByteCount{4000}) {
    PlanItem item{CandidateID::forKind(kind), ProviderID{"docker"}, kind, LocalizedMessage::verbatim("object"), "",
                  std::move(method)};
    item.estimatedBytes = bytes;
    return item;
}

PlanItem container(const std::string& id, const std::string& methodID) {
    return dockerItem({CandidateKind::DockerContainer{id}}, {DeletionMethod::DockerRemoveContainer{methodID}});
}
PlanItem container(const std::string& id = containerID) { return container(id, id); }
PlanItem image(const std::string& id) {
    return dockerItem({CandidateKind::DockerImage{id}}, {DeletionMethod::DockerRemoveImage{id}});
}
PlanItem volume(const std::string& name) {
    return dockerItem({CandidateKind::DockerVolume{name}}, {DeletionMethod::DockerRemoveVolume{name}});
}
PlanItem buildCache(const std::string& id) {
    return dockerItem({CandidateKind::DockerBuildCache{id}}, {DeletionMethod::DockerRemoveBuildCache{id}});
}

// `running` and `status` are independent, so an answer may contradict itself. The values are
// pasted in without escaping and must not contain quotes or backslashes.
std::string containerJSON(const std::string& id, bool running = false, const std::string& status = "exited",
                          const std::string& name = "/web") {
    return R"({"Id":")" + id + R"(","Name":")" + name + R"(","State":{"Running":)" + (running ? "true" : "false") +
           R"(,"Status":")" + status + R"("},"Config":{"Image":"nginx","Labels":{}}})";
}

// An engine whose docker is a fake script in the fixture, answering each command as a test says.
struct DockerFixture {
    // Must be declared before `docker`, whose path is taken from this tree while the members are
    // being initialised.
    testing::EngineFixture engine;
    testing::FakeTool docker{engine.tree.path("bin/docker")};

    DockerFixture() { docker.recordingCalls(); }

    ItemOutcome remove(const PlanItem& item, ExecutionOptions options) {
        // Installing here rather than in the constructor leaves a test time to add its replies
        // first.
        docker.install();
        auto services = engine.services();
        // The first path does not exist, so the runs through this fixture also show that the
        // engine goes on to the next candidate.
        services.dockerCandidates = {ToolPath{engine.tree.path("missing/docker").string()},
                                     ToolPath{docker.path().string()}};
        return ExecutionEngine(std::move(services)).removeDockerObject(item, options);
    }
    ItemOutcome remove(const PlanItem& item) { return remove(item, engine.options()); }
};

// The bytes reported are the plan's estimate and not a measured amount, hence the same default as
// in `dockerItem`.
ItemOutcome removed(std::optional<ByteCount> bytes = ByteCount{4000}) { return {ItemOutcome::Removed{bytes}}; }

TEST(ExecutionEngineDocker, WithoutTheToolNothingElseIsLookedAt) {
    testing::EngineFixture fixture;
    auto services = fixture.services();
    services.dockerCandidates = {ToolPath{fixture.tree.path("a/docker").string()},
                                 ToolPath{fixture.tree.path("b/docker").string()}};
    // The file exists but cannot be run, so it has to be passed over just like the missing
    // "a/docker".
    fixture.tree.file("b/docker", "not executable");
    // The item's method names another container as well. Getting the "not found" reason shows that
    // the tool is looked for before the method is compared.
    EXPECT_EQ(ExecutionEngine(std::move(services))
                  .removeDockerObject(container(containerID, "ffffffffffff"), fixture.options()),
              ItemOutcome::skipped(L::exec::reasonDockerCliNotFound()));
}

TEST(ExecutionEngineDocker, RefusesMismatchedMethodsAndUnexpectedIdentifiersWithoutRunningAnything) {
    // The container ids fail by upper-case letters, by having 11 digits and by an inner space; the
    // image has 65 digits after its prefix. A volume called "-data" could be read by docker as an
    // option. The build cache id "abc" is refused, while the ten-character one used further down
    // is accepted.
    const struct {
        PlanItem item;
        LocalizedMessage reason;
    } cases[] = {
        {container(containerID, "ffffffffffff"), L::exec::reasonDockerMethodMismatch()},
        {dockerItem({CandidateKind::DockerImage{imageID}}, {DeletionMethod::DockerRemoveContainer{imageID}}),
         L::exec::reasonDockerMethodMismatch()},
        {container("0123456789AB"), L::exec::reasonDockerUnexpectedContainerID()},
        {container("0123456789a"), L::exec::reasonDockerUnexpectedContainerID()},
        {container("0123456789 ab"), L::exec::reasonDockerUnexpectedContainerID()},
        {image("sha256:" + imageID + "0"), L::exec::reasonDockerUnexpectedImageID()},
        {volume("-data"), L::exec::reasonDockerUnexpectedVolumeName()},
        {volume("data;rm"), L::exec::reasonDockerUnexpectedVolumeName()},
        {buildCache("abc"), L::exec::reasonDockerUnexpectedBuildCacheID()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.english);
        DockerFixture fixture;
        EXPECT_EQ(fixture.remove(c.item), ItemOutcome::skipped(c.reason));
        // No calls at all, not even a lookup: a refused identifier never reaches a command line.
        EXPECT_EQ(fixture.docker.calls(), Calls{});
    }
}

TEST(ExecutionEngineDocker, RemovesAStoppedContainerReportedWithItsFullId) {
    DockerFixture fixture;
    // The plan holds 12 digits and Docker answers with 64, so the match is by prefix. The commands
    // keep using the planned short id. `rm` has no reply set here, and the script then succeeds
    // without output.
    fixture.docker.replying({"container", "inspect"}, containerJSON(fullContainerID) + "\n");
    EXPECT_EQ(fixture.remove(container()), removed());
    EXPECT_EQ(fixture.docker.calls(),
              (Calls{{"container", "inspect", "--format", inspectFormat, containerID}, {"rm", containerID}}));
}

TEST(ExecutionEngineDocker, ContainerAnswersThatRefuseTheRemoval) {
    const auto notReported = L::exec::reasonDockerContainerNotReported();
    // Either sign of life is enough to refuse: a status of "paused" with Running false, or Running
    // true with a status of "exited". Prefix matching goes one way only: the reported id must
    // begin with the planned one, so "0123456789" and the empty id do not match. "/web" with the
    // same empty labels passes in other tests, so in the last case the name alone causes the
    // refusal.
    const struct {
        const char* name;
        std::string answer;
        LocalizedMessage reason;
    } cases[] = {
        {"paused", containerJSON(containerID, false, "paused"), L::exec::reasonDockerContainerState("paused")},
        {"running", containerJSON(containerID, true, "exited"), L::exec::reasonDockerContainerState("exited")},
        {"two objects", "[" + containerJSON(containerID) + "," + containerJSON(containerID) + "]", notReported},
        {"a shorter Id the plan begins with", containerJSON("0123456789"), notReported},
        {"an empty Id", containerJSON(""), notReported},
        {"another container", containerJSON("ffffffffffff"), notReported},
        {"no state", R"({"Id":")" + containerID + R"("})", notReported},
        {"named for the Compose project without its labels",
         containerJSON(containerID, false, "exited", "/lantern-web"), L::exec::reasonDockerComposeOwnership()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockerFixture fixture;
        fixture.docker.replying({"container", "inspect"}, c.answer);
        EXPECT_EQ(fixture.remove(container()), ItemOutcome::skipped(c.reason));
        // The single call is the lookup, so `rm` was not run.
        EXPECT_EQ(fixture.docker.calls().size(), 1u);
    }
}

// Only Docker's own "no such" answer means the object is gone; a daemon that cannot be reached
// says nothing about it, so the item fails and is not reported as already removed.
TEST(ExecutionEngineDocker, AFailedReidentificationIsAFailureUnlessDockerSaysTheObjectIsGone) {
    // The error text is reported without its trailing newline. When docker prints nothing, the
    // exit code takes its place, as in "exit code 125".
    const struct {
        std::string err;
        int exitCode;
        ItemOutcome expected;
    } cases[] = {
        {"Error: No such container: 0123456789ab\n", 1, ItemOutcome::skipped(L::exec::reasonDockerContainerGone())},
        {"Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?\n", 1,
         ItemOutcome::failed(L::exec::reasonDockerQueryFailed(
             "Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?"))},
        {"", 125, ItemOutcome::failed(L::exec::reasonDockerQueryFailed("exit code 125"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        DockerFixture fixture;
        fixture.docker.replying({"container", "inspect"}, "", c.exitCode, c.err);
        EXPECT_EQ(fixture.remove(container()), c.expected);
        EXPECT_EQ(fixture.docker.calls().size(), 1u);
    }
}

// A tool run that outlived its time-out, as the runner reports it.
class TimingOutTools final : public ToolRunning {
public:
    // Records the arguments and returns at once, so the test does not wait for a real time-out.
    ToolResult run(const ToolPath&, const std::vector<std::string>& arguments, double) override {
        calls.push_back(arguments);
        ToolResult result;
        // A non-zero code without error text would otherwise be reported as "exit code" and the
        // number. Setting both fields shows that the time-out is what gets reported.
        result.exitCode = SIGTERM;
        result.timedOut = true;
        return result;
    }
    Calls calls;
};

TEST(ExecutionEngineDocker, AReidentificationThatTimesOutIsAFailure) {
    DockerFixture fixture;
    // The script is never run, because `tools` is replaced below. It must still exist as an
    // executable, or the engine would stop at "CLI not found".
    fixture.docker.install();
    auto services = fixture.engine.services();
    // The test keeps its own shared pointer so that it can read the calls after the services have
    // been moved into the engine.
    const auto tools = std::make_shared<TimingOutTools>();
    services.tools = tools;
    services.dockerCandidates = {ToolPath{fixture.docker.path().string()}};
    ExecutionEngine engine(std::move(services));
    EXPECT_EQ(engine.removeDockerObject(volume("data"), fixture.engine.options()),
              ItemOutcome::failed(L::exec::reasonDockerQueryTimedOut()));
    EXPECT_EQ(tools->calls.size(), 1u);
}

TEST(ExecutionEngineDocker, ImagesAreMatchedWithOrWithoutTheDigestPrefixAndNeverRemovedWhileUsed) {
    // The "sha256:" prefix is ignored when ids are compared, on whichever side it stands. A `ps`
    // answer of only a newline means no users, while one id line is enough to keep the image, even
    // if that container is stopped.
    const struct {
        const char* name;
        std::string planned;
        std::string reported;
        std::string users;
        ItemOutcome expected;
    } cases[] = {
        {"prefixed on both sides", "sha256:" + imageID, "sha256:" + imageID, "", removed()},
        {"prefixed only as reported", imageID, "sha256:" + imageID, "\n", removed()},
        {"another image", imageID, "sha256:" + std::string(64, 'f'), "",
         ItemOutcome::skipped(L::exec::reasonDockerImageNotReported())},
        {"used by a stopped container", imageID, "sha256:" + imageID, std::string(64, '1') + "\n",
         ItemOutcome::skipped(L::exec::reasonDockerImageInUse())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DockerFixture fixture;
        fixture.docker.replying({"image", "inspect"}, R"({"Id":")" + c.reported + R"(","RepoTags":["web:1"]})")
            .replying({"ps"}, c.users);
        EXPECT_EQ(fixture.remove(image(c.planned)), c.expected);
        if (c.expected == removed()) {
            // The id goes to all three commands as it was planned, with or without its prefix.
            // `-a` makes `ps` list stopped containers too.
            EXPECT_EQ(fixture.docker.calls(),
                      (Calls{{"image", "inspect", "--format", inspectFormat, c.planned},
                             {"ps", "-a", "-q", "--no-trunc", "--filter", "ancestor=" + c.planned},
                             {"rmi", c.planned}}));
        }
    }
}

TEST(ExecutionEngineDocker, AnInUseQueryThatFailsKeepsTheObject) {
    DockerFixture fixture;
    // An array holding one object is accepted like a bare object, and null labels do no harm: the
    // run gets as far as `ps`.
    fixture.docker.replying({"volume", "inspect"}, R"([{"Name":"data","Labels":null}])")
        .replying({"ps"}, "", 1, "daemon gone\n");
    // When the use of a volume cannot be found out, it is treated as possibly used. The item is
    // skipped and `volume rm` is not run, whereas a failed lookup would make the item fail.
    EXPECT_EQ(fixture.remove(volume("data")), ItemOutcome::skipped(L::exec::reasonDockerVolumeUseUnconfirmed()));
    EXPECT_EQ(fixture.docker.calls().size(), 2u);
}

TEST(ExecutionEngineDocker, RemovesAnUnusedVolumeOfTheSameName) {
    DockerFixture fixture;
    // No reply is set for `ps`, so it succeeds with empty output, which counts as no users.
    fixture.docker.replying({"volume", "inspect"}, R"({"Name":"data","Labels":{"a":"b"}})");
    EXPECT_EQ(fixture.remove(volume("data")), removed());
    EXPECT_EQ(fixture.docker.calls(), (Calls{{"volume", "inspect", "--format", inspectFormat, "data"},
                                             {"ps", "-a", "-q", "--no-trunc", "--filter", "volume=data"},
                                             {"volume", "rm", "data"}}));

    DockerFixture other;
    // "data2" begins with "data" but is another volume. Names must be equal in full, unlike
    // container ids, where a prefix is enough.
    other.docker.replying({"volume", "inspect"}, R"({"Name":"data2"})");
    EXPECT_EQ(other.remove(volume("data")), ItemOutcome::skipped(L::exec::reasonDockerVolumeNotReported()));

    DockerFixture used;  // a container made since the review mounts it
    used.docker.replying({"volume", "inspect"}, R"({"Name":"data"})").replying({"ps"}, fullContainerID + "\n");
    EXPECT_EQ(used.remove(volume("data")), ItemOutcome::skipped(L::exec::reasonDockerVolumeInUse()));
    EXPECT_EQ(used.docker.calls().size(), 2u);
}

TEST(ExecutionEngineDocker, BuildCacheRecordsInUseAreKept) {
    const std::string id = "k3x9q2m1v7";
    // The flag may arrive as a JSON string or as a boolean, and both spellings must lead to the
    // same outcome. A record without the flag counts as not in use.
    const struct {
        std::string inUse;  // the JSON value, or empty for none
        ItemOutcome expected;
    } cases[] = {
        {R"("true")", ItemOutcome::skipped(L::exec::reasonDockerBuildCacheInUse())},
        {"true", ItemOutcome::skipped(L::exec::reasonDockerBuildCacheInUse())},
        {R"("false")", removed()},
        {"false", removed()},
        {"", removed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inUse);
        DockerFixture fixture;
        // For the first case this gives {"ID":"k3x9q2m1v7","InUse":"true"}; for the empty one the
        // comma and the field are both left out.
        const auto entry = R"({"ID":")" + id + "\"" + (c.inUse.empty() ? "" : R"(,"InUse":)" + c.inUse) + "}";
        // The record in front has no ID. The search must step over it and still find the wanted
        // one.
        fixture.docker.replying({"system", "df"}, R"({"BuildCache":[{"Size":"1"},)" + entry + "]}");
        EXPECT_EQ(fixture.remove(buildCache(id)), c.expected);
        if (c.expected == removed()) {
            // The record's own flag answers the question of use, so no `ps` comes between the
            // lookup and the prune. The id filter limits the prune to this one record.
            EXPECT_EQ(fixture.docker.calls(), (Calls{{"system", "df", "-v", "--format", inspectFormat},
                                                     {"buildx", "prune", "--force", "--filter", "id=" + id}}));
        }
    }
    DockerFixture gone;
    // The list is read successfully but lacks the record, so the item is skipped as gone and does
    // not fail.
    gone.docker.replying({"system", "df"}, R"({"BuildCache":[]})");
    EXPECT_EQ(gone.remove(buildCache(id)), ItemOutcome::skipped(L::exec::reasonDockerBuildCacheRecordGone()));
}

TEST(ExecutionEngineDocker, TheRemovingCommandsFailureAndTheLiveBrake) {
    DockerFixture failing;
    // The lookup succeeds and only `rm` fails, so its error text, without the newline, becomes the
    // reason as it stands.
    failing.docker.replying({"container", "inspect"}, containerJSON(containerID))
        .replying({"rm"}, "", 1, "boom: in use\n");
    EXPECT_EQ(failing.remove(container()), ItemOutcome::failed(LocalizedMessage::verbatim("boom: in use")));

    DockerFixture unsized;
    unsized.docker.replying({"container", "inspect"}, containerJSON(containerID));
    auto item = container();
    // A missing estimate does not stop the removal. The outcome then carries no size, which is
    // different from reporting 0 bytes.
    item.estimatedBytes.reset();
    EXPECT_EQ(unsized.remove(item), removed(std::nullopt));

    DockerFixture braked;
    braked.docker.replying({"container", "inspect"}, containerJSON(containerID));
    auto options = braked.engine.options();
    const auto pause = LocalizedMessage::verbatim("Paused for Docker.");
    // The pause is keyed by the provider "docker", the one `dockerItem` gives its items. The
    // lambda refers to `pause`, which must outlive the call to `remove`.
    options.livePolicy = [&] { return RemovalPolicy{CleanupBrake{std::nullopt, {{ProviderID{"docker"}, pause}}}}; };
    EXPECT_EQ(braked.remove(container(), options), ItemOutcome::skipped(L::exec::reasonNothingRemovedSuffix(pause)));
    // The lookup was made but `rm` was not, so the policy is asked after the container has been
    // identified and before anything is removed.
    EXPECT_EQ(braked.docker.calls().size(), 1u);
}

}  // namespace
}  // namespace qm
