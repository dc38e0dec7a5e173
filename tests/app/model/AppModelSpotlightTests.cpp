/*
 * Checks which volumes are listed for Spotlight and how a request to rebuild an index proceeds,
 * with fakes for the mdutil tool, the helper and the authenticator. A hook given to the fixture
 * puts these into the services, and the tests steer them afterwards through shared pointers. A
 * rebuild passes the brake, then the authenticator, then the helper, and its outcome is left in
 * one message. The request counts on the fakes therefore show how far an attempt got.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelFlowTest.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

class AppModelSpotlightTest : public testing::ModelFlowTest {
protected:
    // Calls with the same name must give the same mount point, since the test of the request sent
    // to the helper builds the volume again to compare it.
    VolumeInfo volume(const std::string& name) {
        return VolumeInfo{.mountPoint = disks.folder(name).string(), .name = name, .isInternal = true};
    }
    // Replaces the contents and not the pointer, because the services' volumes function holds the
    // same shared vector.
    void useVolumes(std::vector<VolumeInfo> volumes) { *mounted = std::move(volumes); }
    std::vector<std::string> listedMountPoints() const {
        std::vector<std::string> points;
        for (const SpotlightVolumeStatus& status : model.spotlight()) points.push_back(status.volume.mountPoint);
        return points;
    }
    bool rebuildFinishes(const std::string& name) {
        return finishes([&](auto done) { model.rebuildSpotlightIndex(volume(name), done); });
    }

    // Declaration order matters: the fixture's hook uses the members from here on, so they must be
    // constructed before it.
    testing::FixtureTree disks;
    testing::FakeTool mdutil{disks.path("bin/mdutil")};
    std::shared_ptr<std::vector<VolumeInfo>> mounted = std::make_shared<std::vector<VolumeInfo>>();
    std::shared_ptr<testing::FakeHelper> helper = std::make_shared<testing::FakeHelper>();
    std::shared_ptr<testing::FakeAuthenticator> authenticator = std::make_shared<testing::FakeAuthenticator>();
    // How many refreshes of the brake's answer had happened when the model last read the time.
    std::shared_ptr<std::atomic<int>> refreshesAtClockRead = std::make_shared<std::atomic<int>>(-1);
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      // One canned answer serves whichever volume is queried. Its
                                      // path is not that of a listed volume, yet the status is
                                      // read as enabled.
                                      mdutil.withStdout("/Volumes/x:\n\tIndexing enabled.\n").install();
                                      services.spotlight =
                                          std::make_shared<SpotlightService>(services.tools, services.processInspector,
                                                                             helper, ToolPath{mdutil.path().string()});
                                      services.volumes = [volumes = mounted] { return *volumes; };
                                      services.authenticator = authenticator;
                                      // The existing clock is captured before the assignment
                                      // replaces it, so the wrapper calls the old clock and not
                                      // itself.
                                      services.clock = [this, inner = services.clock] {
                                          refreshesAtClockRead->store(fixture.brake->refreshes.load());
                                          return inner();
                                      };
                                  }};
    AppModel& model = *fixture.model;
};

TEST_F(AppModelSpotlightTest, TheRootAndLocalWritableVolumesAreListedInOrder) {
    VolumeInfo root = volume("root");
    root.isRootVolume = true;
    // The root is listed although it is read-only, whereas the read-only volume further down,
    // which is not the root, is left out.
    root.isReadOnly = true;
    VolumeInfo network = volume("share");
    network.isNetwork = true;
    const VolumeInfo backup = volume("backup");
    // Apart from its name, this folder is all that sets the volume apart from the data volume, and
    // it keeps the volume off the list.
    disks.folder("backup/Backups.backupdb");
    const VolumeInfo data = volume("data");
    useVolumes({root, network, backup, data});
    // Puts an outcome in place so that its clearing at the start of a refresh can be seen.
    testAccess(model).setSpotlightMessage(LocalizedMessage::verbatim("old outcome"));

    ASSERT_TRUE(finishes([&](auto done) {
        model.refreshSpotlight(done);
        // Checked as soon as the call has returned: loading is set and the old message gone before
        // the refresh has finished.
        EXPECT_TRUE(model.spotlightLoading());
        EXPECT_FALSE(model.spotlightMessage());
    }));
    // Four volumes go in and two come out, in the order they were mounted.
    EXPECT_EQ(listedMountPoints(), (std::vector<std::string>{root.mountPoint, data.mountPoint}));
    EXPECT_EQ(model.spotlight()[1].indexingEnabled, true);
    EXPECT_FALSE(model.spotlightLoading());

    VolumeInfo readOnly = volume("cd");
    readOnly.isReadOnly = true;
    useVolumes({network, readOnly});
    ASSERT_TRUE(finishes([&](auto done) { model.refreshSpotlight(done); }));
    EXPECT_TRUE(model.spotlight().empty());
    EXPECT_FALSE(model.spotlightLoading());
}

TEST_F(AppModelSpotlightTest, ABrakeStopsTheRebuildBeforeAnyoneIsAsked) {
    fixture.brake->setBrake(
        CleanupBrake{.wholeVersion = LocalizedMessage::verbatim("Removals are paused."), .sources = {}});
    bool started = false;
    // With the brake already on, the message is there when the call returns, and the callback is
    // never called, as the last check confirms.
    model.rebuildSpotlightIndex(volume("data"), [&] { started = true; });
    EXPECT_EQ(model.spotlightMessage(), LocalizedMessage::verbatim("Removals are paused."));
    EXPECT_FALSE(model.spotlightApprovalPending());

    // A brake that arrives with the refresh of the brake's answer stops it too.
    fixture.brake->setBrake(std::nullopt);
    // No brake is on when the rebuild starts; this one appears only through the refresh. Naming
    // the Spotlight source is enough to stop it. Here the callback is called, unlike in the
    // attempt above.
    fixture.brake->brakeOnRefresh =
        CleanupBrake{.wholeVersion = {}, .sources = {{ProviderID::spotlight, LocalizedMessage::verbatim("Not now.")}}};
    ASSERT_TRUE(rebuildFinishes("data"));
    EXPECT_EQ(model.spotlightMessage(), LocalizedMessage::verbatim("Not now."));
    EXPECT_FALSE(model.spotlightApprovalPending());
    // One refresh for two attempts: the first was stopped before it asked for one.
    EXPECT_EQ(fixture.brake->refreshes, 1);
    EXPECT_EQ(authenticator->requests(), 0);
    EXPECT_TRUE(helper->requests().empty());
    EXPECT_FALSE(started);
}

TEST_F(AppModelSpotlightTest, TheConfirmationIsTimedOnceTheBrakesAnswerIsRefreshed) {
    helper->answer = PrivilegedResponse{PrivilegedResponse::RebuildAccepted{""}};
    ASSERT_TRUE(rebuildFinishes("data"));
    EXPECT_EQ(fixture.brake->refreshes, 1);
    // The clock wrapper stores the refresh count at each reading. One means the last reading came
    // after the refresh; zero would mean before it, and the initial -1 that the time was not read
    // at all.
    EXPECT_EQ(refreshesAtClockRead->load(), 1);
}

TEST_F(AppModelSpotlightTest, TheRebuildOutcomeIsOneMessage) {
    const std::string requested =
        "Rebuild requested for 'data'. macOS decides when indexing finishes; searches may be incomplete meanwhile.";
    helper->answer = PrivilegedResponse{PrivilegedResponse::RebuildAccepted{""}};
    bool secondStarted = false;
    ASSERT_TRUE(finishes([&](auto done) {
        model.rebuildSpotlightIndex(volume("data"), done);
        EXPECT_TRUE(model.spotlightApprovalPending());
        // Made while the first rebuild still awaits approval, so it is dropped: its callback stays
        // uncalled and the helper sees a single request.
        model.rebuildSpotlightIndex(volume("other"), [&] { secondStarted = true; });
    }));
    EXPECT_EQ(model.localizer().text(*model.spotlightMessage()), requested);
    EXPECT_FALSE(model.spotlightApprovalPending());
    EXPECT_FALSE(secondStarted);
    ASSERT_EQ(helper->requests().size(), 1U);
    // The confirmation ends with the mount point, which ties it to this one volume.
    EXPECT_EQ(helper->requests()[0], (PrivilegedRequest{PrivilegedRequest::SpotlightRebuild{
                                         volume("data").mountPoint, "qm-rebuild-ok:" + volume("data").mountPoint}}));

    // Text from the helper is appended in brackets; the empty text above added nothing, not even
    // the brackets.
    helper->answer = PrivilegedResponse{PrivilegedResponse::RebuildAccepted{"Index is being rebuilt."}};
    ASSERT_TRUE(rebuildFinishes("data"));
    EXPECT_EQ(model.localizer().text(*model.spotlightMessage()), requested + " (Index is being rebuilt.)");

    helper->answer = PrivilegedResponse{PrivilegedResponse::Rejected{"No confirmation."}};
    ASSERT_TRUE(rebuildFinishes("data"));
    EXPECT_EQ(model.localizer().text(*model.spotlightMessage()), "The rebuild was not requested: No confirmation.");

    authenticator->outcome = AuthenticationOutcome{AuthenticationOutcome::Cancelled{}};
    ASSERT_TRUE(rebuildFinishes("data"));
    EXPECT_EQ(model.spotlightMessage(), L::model::spotlightRebuildFailed(L::spotlight::authCancelled()));
    // Four rebuilds reached the authenticator, but the cancelled one went no further, leaving
    // three for the helper. The dropped call counts in neither.
    EXPECT_EQ(helper->requests().size(), 3U);
    EXPECT_EQ(authenticator->requests(), 4);
}

}  // namespace
}  // namespace qm
