/*
 * Drives SpotlightService with a fake mdutil, a fixed process list, a scripted helper and a
 * scripted authenticator. The status tests follow one volume through the tool's report, the size
 * of its index folder and the count of Spotlight processes, where the helper is asked just when
 * the folder cannot be read directly. The rebuild tests follow a request through its stages: a
 * helper must exist, the user must authenticate, the live policy must allow it, and the helper
 * must accept. After nearly every stop they check the recorded prompts or requests, to show how
 * far the request got.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/catalog/L.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/SpotlightError.h"
#include "core/privileged/SpotlightService.h"
#include "core/system/StaticProcessInspector.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/privileged/ScriptedHelper.h"

namespace qm {
namespace {

using testing::ScriptedHelper;

// Answers every prompt with one outcome and records the prompts.
class ScriptedAuthenticator final : public Authenticating {
public:
    explicit ScriptedAuthenticator(AuthenticationOutcome answer) : answer_(std::move(answer)) {}
    BiometricsAvailability availability() override { return {}; }
    // Forwards to the overload below, so a prompt is recorded once whichever form the service
    // calls.
    AuthenticationOutcome authenticate(const std::string& reason) override {
        return authenticate(LocalizedMessage::verbatim(reason));
    }
    AuthenticationOutcome authenticate(const LocalizedMessage& reason) override {
        prompts.push_back(reason);
        return answer_;
    }
    std::vector<LocalizedMessage> prompts;

private:
    AuthenticationOutcome answer_;
};

const AuthenticationOutcome confirmed{AuthenticationOutcome::Succeeded{"Password"}};
const RebuildConfirmation rebuildDisk{"/Volumes/Disk", "Disk", {}};

class SpotlightServiceTests : public ::testing::Test {
protected:
    // Declared before the fake tool, whose path is taken from it.
    testing::FixtureTree tree;
    testing::FakeTool mdutil{tree.path("bin/mdutil")};
    std::vector<RunningProcess> processes;
    // Null unless a test sets it, which stands for an app without a helper.
    std::shared_ptr<ScriptedHelper> helper;

    // Uses `processes` and `helper` as they are at the call, so a test sets them first and then
    // asks for a new service.
    SpotlightService service(ToolPath tool) const {
        return SpotlightService(std::make_shared<ToolRunner>(), std::make_shared<StaticProcessInspector>(processes),
                                helper, std::move(tool));
    }
    SpotlightService service() const { return service(ToolPath{mdutil.path().string()}); }

    VolumeInfo volume(const std::string& name) { return VolumeInfo{.mountPoint = tree.folder(name).string()}; }
};

TEST_F(SpotlightServiceTests, IndexingStateFromTheToolsReport) {
    // The report is searched in both streams and without regard to case: the last row finds
    // "Indexing enabled" on stderr and trusts it despite exit code 1. When no state is found, exit
    // code 0 gives "Unknown" with the trimmed text in brackets, and a failing exit code gives
    // "Status unavailable". In both of those cases the state stays unset, not false.
    const struct {
        std::string stdoutText;
        std::string stderrText;
        int exitCode;
        std::optional<bool> enabled;
        std::string text;
    } cases[] = {
        {"/Volumes/Disk:\n\tIndexing ENABLED.\n", "", 0, true, "Indexing enabled"},
        {"/:\n\tIndexing and searching disabled.\n", "", 0, false, "Indexing disabled"},
        {"/:\n\tIndexing disabled.\n", "", 0, false, "Indexing disabled"},
        {"", "  Error: unknown volume\n", 0, std::nullopt, "Unknown (Error: unknown volume)"},
        {"", "mdutil: no such volume\n", 1, std::nullopt, "Status unavailable"},
        {"/:\n", "\tIndexing enabled.\n", 1, true, "Indexing enabled"},
    };
    const auto disk = volume("disk");
    for (const auto& report : cases) {
        mdutil.withStdout(report.stdoutText)
            .withStderr(report.stderrText)
            .withExitCode(report.exitCode)
            .recordingCalls()
            .install();
        const auto status = service().status(disk);
        EXPECT_EQ(status.indexingEnabled, report.enabled) << report.stdoutText << report.stderrText;
        EXPECT_EQ(status.statusText.english, report.text);
        // Expects one call per row, so the record has to start afresh each time the tool is
        // installed.
        EXPECT_EQ(mdutil.calls(), (std::vector<std::vector<std::string>>{{"-s", disk.mountPoint}}));
    }
}

TEST_F(SpotlightServiceTests, ToolNotInstalledGivesStatusUnavailable) {
    // The indexing tool's own path: absent on this system.
    const auto status = service(ToolPath::mdutil).status(volume("disk"));
    // Unset means "not known"; false would claim that indexing is off.
    EXPECT_EQ(status.indexingEnabled, std::nullopt);
    EXPECT_EQ(status.statusText.english, "Status unavailable");
}

TEST_F(SpotlightServiceTests, VolumeWithoutIndexFolderAsksNoHelper) {
    // A helper that throws if asked. status() absorbs that error, so the test has to look at
    // `asked` to notice a needless request.
    helper = std::make_shared<ScriptedHelper>(std::nullopt);
    const auto status = service().status(volume("disk"));
    EXPECT_EQ(status.indexSize, std::nullopt);
    EXPECT_EQ(status.indexSizeNote.english, "There is no index folder on this volume.");
    EXPECT_TRUE(helper->asked.empty());
}

TEST_F(SpotlightServiceTests, ReadableIndexFolderIsMeasuredDirectly) {
    helper = std::make_shared<ScriptedHelper>(std::nullopt);
    tree.file("disk/.Spotlight-V100/store.db", 10000);
    const auto status = service().status(volume("disk"));
    ASSERT_TRUE(status.indexSize);
    // A lower bound, since the measure may count more than the file's own 10000 bytes.
    EXPECT_GE(status.indexSize->bytes, 10000);
    EXPECT_EQ(status.indexSizeNote.english, "Measured directly.");
    EXPECT_TRUE(helper->asked.empty());
}

TEST_F(SpotlightServiceTests, IndexFolderTheUserCannotReadIsMeasuredByTheHelper) {
    // Root reads a folder whatever its mode, so the denial can be staged only where the test
    // starts as root and a child can give that up.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "denied access needs root to drop";
    tree.file("disk/.Spotlight-V100/private/store.db", 10000);
    // Closes just the inner folder to others: the index folder is still found, but measuring it is
    // cut short, and that is what sends the service to the helper.
    tree.chmod("disk/.Spotlight-V100/private", 0700);
    const auto disk = volume("disk");
    using Size = PrivilegedResponse::SpotlightIndexSize;
    // The first two rows carry the same 4096 bytes and differ in the note alone. A partial measure
    // is dropped instead of being shown as the size, and it ends in the same message as a failed
    // or unreachable helper.
    const struct {
        std::optional<PrivilegedResponse> answer;
        std::optional<std::uint64_t> size;
        std::string note;
    } cases[] = {
        {PrivilegedResponse{Size{ByteCount{4096}, "Measured by the helper."}}, 4096, "Measured by the helper."},
        {PrivilegedResponse{Size{ByteCount{4096}, "Partially measured (3 denied)."}}, std::nullopt,
         "Unavailable: the index folder could not be fully measured, even by the administrator helper."},
        {PrivilegedResponse{PrivilegedResponse::Failed{"boom"}}, std::nullopt,
         "Unavailable: the index folder could not be fully measured, even by the administrator helper."},
        {std::nullopt, std::nullopt,
         "Unavailable: the index folder could not be fully measured, even by the administrator helper."},
    };
    for (const auto& row : cases) {
        const auto outcome = testing::UnprivilegedChild().run([&] {
            // Set inside the child's run, next to the check of `asked`, because what is recorded
            // there is not seen outside.
            helper = std::make_shared<ScriptedHelper>(row.answer);
            const auto status = service().status(disk);
            // Exactly one request, naming the mount point and not the index folder.
            if (helper->asked !=
                std::vector<PrivilegedRequest>{{PrivilegedRequest::SpotlightIndexSize{disk.mountPoint}}}) {
                return std::string("asked otherwise");
            }
            // Packs size and note into one string, the form in which the result leaves the child:
            // "4096|Measured by the helper." or "-|Unavailable…".
            return (status.indexSize ? std::to_string(status.indexSize->bytes) : "-") + "|" +
                   status.indexSizeNote.english;
        });
        EXPECT_EQ(outcome.value, (row.size ? std::to_string(*row.size) : "-") + "|" + row.note) << outcome.failure;
    }
    // `helper` is still null here, because the assignments above were made within the child runs
    // and do not carry over. The message expected next is the one for having no helper at all.
    const auto withoutHelper =
        testing::UnprivilegedChild().run([&] { return service().status(disk).indexSizeNote.english; });
    EXPECT_EQ(withoutHelper.value, "Index size is unavailable without Full Disk Access or administrator access.");
}

TEST_F(SpotlightServiceTests, RootVolumeIndexLiesOnTheDataVolume) {
    // For "/" the folder is not simply the mount point plus the name, as it is for the other
    // volume; joining the two would look in the wrong place.
    EXPECT_EQ(SpotlightService::indexFolder("/"), "/System/Volumes/Data/.Spotlight-V100");
    EXPECT_EQ(SpotlightService::indexFolder("/Volumes/Disk"), "/Volumes/Disk/.Spotlight-V100");
}

RunningProcess named(std::string name) {
    RunningProcess process;
    process.name = std::move(name);
    return process;
}

TEST_F(SpotlightServiceTests, ObservedActivityCountsSpotlightWorkers) {
    const auto disk = volume("disk");
    EXPECT_EQ(service().status(disk).observedActivity.english,
              "No Spotlight worker processes observed right now. macOS does not report indexing progress.");
    // Three of the four count: both mdworker_shared processes, each on its own, and "MDS", as case
    // is ignored. "mdsx" does not, so a name that merely begins with "mds" is not enough.
    processes = {named("mdworker_shared"), named("mdworker_shared"), named("MDS"), named("mdsx")};
    EXPECT_EQ(service().status(disk).observedActivity.english,
              "3 Spotlight processes running (a heuristic; macOS does not report indexing progress).");
    // One process switches the sentence to the singular, and mds_stores counts as a worker too.
    processes = {named("mds_stores")};
    EXPECT_EQ(service().status(disk).observedActivity.english,
              "1 Spotlight process running (a heuristic; macOS does not report indexing progress).");
}

TEST_F(SpotlightServiceTests, ListedVolumes) {
    // This folder inside the volume is what marks it as a backup disk; the "backup" row below has
    // no flag set and is left out because of it.
    tree.folder("backup/Backups.backupdb");
    // Being read-only excludes the cdrom but not the root volume, which is read-only as well and
    // still listed.
    const struct {
        VolumeInfo volume;
        bool listed;
    } cases[] = {
        {{.mountPoint = "/", .isRootVolume = true, .isReadOnly = true}, true},
        {{.mountPoint = tree.path("share").string(), .isNetwork = true}, false},
        {{.mountPoint = tree.path("cdrom").string(), .isReadOnly = true}, false},
        {{.mountPoint = tree.path("backup").string()}, false},
        {{.mountPoint = tree.folder("disk").string()}, true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(SpotlightService::isListed(row.volume), row.listed) << row.volume.mountPoint;
}

// The error a rebuild request ends in, or none when it was accepted.
std::optional<SpotlightError> rebuildError(const SpotlightService& service, Authenticating& authenticator,
                                           CleanupBrakePrivilegedExecutor::LivePolicy livePolicy = {}) {
    // Catches SpotlightError alone. Other exceptions, such as that of an unreachable helper, pass
    // through and fail the calling test.
    try {
        service.requestRebuild(rebuildDisk, authenticator, std::move(livePolicy));
        return std::nullopt;
    } catch (const SpotlightError& error) {
        return error;
    }
}

// The missing helper is noticed before the prompt, so the user is not asked to authenticate for a
// request that could go nowhere.
TEST_F(SpotlightServiceTests, RebuildWithoutHelperAsksNobody) {
    ScriptedAuthenticator authenticator(confirmed);
    EXPECT_EQ(rebuildError(service(), authenticator), SpotlightError(SpotlightError::HelperUnavailable{}));
    EXPECT_TRUE(authenticator.prompts.empty());
    EXPECT_EQ(SpotlightError(SpotlightError::HelperUnavailable{}).what(),
              std::string("Administrator access through the helper is required to rebuild an index."));
}

// Every way of not succeeding ends in NotAuthenticated, with its own reason followed by "Nothing
// was requested."
TEST_F(SpotlightServiceTests, RebuildStopsBeforeTheHelperUnlessAuthenticated) {
    const auto reason = LocalizedMessage::verbatim("No password is set.");
    const struct {
        AuthenticationOutcome outcome;
        std::string text;
    } cases[] = {
        {{AuthenticationOutcome::Cancelled{}}, "Authentication was cancelled. Nothing was requested."},
        {{AuthenticationOutcome::LockedOut{}}, "Touch ID is locked; use your password. Nothing was requested."},
        {{AuthenticationOutcome::Unavailable{reason}}, "No password is set. Nothing was requested."},
        {{AuthenticationOutcome::Failed{reason}}, "No password is set. Nothing was requested."},
    };
    for (const auto& row : cases) {
        // This helper would accept, so an empty `asked` shows that it was the authentication that
        // stopped the request.
        helper = std::make_shared<ScriptedHelper>(PrivilegedResponse{PrivilegedResponse::RebuildAccepted{"ok"}});
        ScriptedAuthenticator authenticator(row.outcome);
        const auto error = rebuildError(service(), authenticator);
        ASSERT_TRUE(error);
        EXPECT_TRUE(std::holds_alternative<SpotlightError::NotAuthenticated>(error->value()));
        EXPECT_EQ(error->message().english, row.text);
        EXPECT_TRUE(helper->asked.empty());
    }
}

// The display name "Disk" appears in the prompt, while the request carries the mount point. The
// token ends in that same mount point, so the two have to change together.
TEST_F(SpotlightServiceTests, AcceptedRebuildSendsTheConfirmedVolumeAndItsToken) {
    helper =
        std::make_shared<ScriptedHelper>(PrivilegedResponse{PrivilegedResponse::RebuildAccepted{"Indexing enabled."}});
    ScriptedAuthenticator authenticator(confirmed);
    EXPECT_EQ(service().requestRebuild(rebuildDisk, authenticator),
              (RebuildResult{"/Volumes/Disk", true, "Indexing enabled."}));
    EXPECT_EQ(authenticator.prompts, (std::vector<LocalizedMessage>{L::spotlight::authReason("Disk")}));
    // The line above compares with the catalog's own output; this one pins the wording that the
    // user reads.
    EXPECT_EQ(authenticator.prompts[0].english, "Confirm requesting a Spotlight index rebuild for “Disk”.");
    EXPECT_EQ(helper->asked, (std::vector<PrivilegedRequest>{{PrivilegedRequest::SpotlightRebuild{
                                 "/Volumes/Disk", "qm-rebuild-ok:/Volumes/Disk"}}}));
}

// A refusal and a failure both become Rejected with the helper's text, passed through
// HelperReply::message. A reply of an unrelated kind, here Pong, has no such text to show and gets
// a general reason.
TEST_F(SpotlightServiceTests, RebuildAnswersOtherThanAcceptanceAreRejections) {
    const struct {
        PrivilegedResponse answer;
        LocalizedMessage reason;
    } cases[] = {
        {{PrivilegedResponse::Rejected{"Authorization denied."}}, HelperReply::message("Authorization denied.")},
        {{PrivilegedResponse::Failed{"mdutil failed"}}, HelperReply::message("mdutil failed")},
        {{PrivilegedResponse::Pong{"2"}}, L::spotlight::errorUnexpectedResponse()},
    };
    for (const auto& row : cases) {
        helper = std::make_shared<ScriptedHelper>(row.answer);
        ScriptedAuthenticator authenticator(confirmed);
        EXPECT_EQ(rebuildError(service(), authenticator), SpotlightError(SpotlightError::Rejected{row.reason}));
    }
}

// Authentication succeeds and the helper would accept, so the brake on the Spotlight provider is
// the one thing left to stop the request. Its message becomes the reason of the rejection
// unchanged.
TEST_F(SpotlightServiceTests, BrakedRebuildNeverReachesTheHelper) {
    helper = std::make_shared<ScriptedHelper>(PrivilegedResponse{PrivilegedResponse::RebuildAccepted{"ok"}});
    ScriptedAuthenticator authenticator(confirmed);
    const auto braked = [] {
        return std::optional<RemovalPolicy>(RemovalPolicy{
            CleanupBrake{std::nullopt, {{ProviderID::spotlight, LocalizedMessage::verbatim("Spotlight paused.")}}}});
    };
    EXPECT_EQ(rebuildError(service(), authenticator, braked),
              SpotlightError(SpotlightError::Rejected{LocalizedMessage::verbatim("Spotlight paused.")}));
    EXPECT_TRUE(helper->asked.empty());

    // Without a policy the request does reach the helper, which throws. Unlike status(), which
    // turns this into a note, requestRebuild() lets the exception out, so callers must handle more
    // than SpotlightError.
    helper = std::make_shared<ScriptedHelper>(std::nullopt);
    EXPECT_THROW(service().requestRebuild(rebuildDisk, authenticator), std::runtime_error);
}

}  // namespace
}  // namespace qm
