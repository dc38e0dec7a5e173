#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include <QTest>

#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportWriter.h"
#include "core/execution/PutBackError.h"
#include "core/execution/SampleReports.h"
#include "core/fs/FileIdentityReading.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

TrashedItem trashedItem(const std::string& name) {
    return TrashedItem{.reportID = Uuid::random(),
                       .candidateID = CandidateID{"path:/home/fixture/" + name},
                       .name = name,
                       .originalPath = "/home/fixture/" + name,
                       .trashPath = "/home/fixture/.Trash/" + name};
}

// Moves as the test scripts it: every item back, but those it names stay with their state.
// Records the items asked for, in order; called on the model's workers.
class ScriptedMoves {
public:
    std::function<void(const TrashedItem&, const std::vector<std::string>&)> function() {
        return [this](const TrashedItem& item, const std::vector<std::string>&) {
            const std::lock_guard lock(mutex_);
            moved_.push_back(item.name);
            if (const auto refusal = refusals.find(item.name); refusal != refusals.end()) {
                throw PutBackError::notReady(refusal->second);
            }
        };
    }
    std::vector<std::string> moved() const {
        const std::lock_guard lock(mutex_);
        return moved_;
    }
    std::map<std::string, PutBackState> refusals;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> moved_;
};

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

bool putBackSettled(const AppModel& model) {
    return QTest::qWaitFor([&model] { return model.puttingBack().empty(); }, 30'000);
}

// Reloads and waits until the read has applied (or was dropped).
bool putBackReloaded(AppModel& model) {
    model.reloadPutBack();
    if (!WorkerFlow::workers().waitForDone(30'000)) return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

struct PutBackFixture {
    ScriptedMoves moves;
    std::atomic<int> stateReads = 0;
    PutBackState diskState{PutBackState::Ready{}};
    // Reading a state throws this, when set.
    std::atomic<bool> readsFail = false;
    testing::FixtureModel fixture{nullptr, [this](Dependencies& services) {
                                      services.putBackMove = moves.function();
                                      services.putBackState = [this](const TrashedItem&) {
                                          ++stateReads;
                                          if (readsFail) throw std::runtime_error("mount table gone");
                                          return diskState;
                                      };
                                  }};
    AppModel& model = *fixture.model;

    bool settled() { return putBackSettled(model); }
    // Saves a report of a run that moved the named items to the Trash.
    void saveReport(const std::vector<std::string>& names) {
        std::vector<PlanItem> items;
        ExecutionReport execution;
        for (const std::string& name : names) {
            const std::string path = model.user().homeDirectory + "/" + name;
            items.push_back(testing::planItemOf(
                testing::inspectedPathCandidate(path, "browserCaches", {testing::trash}), testing::trash));
            execution.results.push_back(ItemResult{items.back().id, items.back().name, path, testing::trash,
                                                   ItemOutcome{ItemOutcome::MovedToTrash{path + ".trashed"}}});
        }
        const DeletionPlan plan = testing::planOf(items);
        execution.planID = plan.id;
        AuditReportWriter{model.settingsStore()->reportsDirectory()}.write(
            AuditReport{.id = Uuid::random(),
                        .appVersion = "dev",
                        .plan = plan,
                        .execution = execution,
                        .protectionProfileName = "Music Production"});
    }
    bool reloaded() { return putBackReloaded(model); }
};

// One item back and one whose place is taken: the alert counts the one and names the other, the
// journal has a line for each, and a new scan starts once the put back's last answer has returned
// to the event loop, not in its turn.
TEST(AppModelPutBack, SomeItemsKeptInTheTrashComposeTheAlertJournalAndRescan) {
    PutBackFixture putting;
    const TrashedItem ready = trashedItem("Ready");
    const TrashedItem occupied = trashedItem("Occupied");
    putting.moves.refusals.emplace("Occupied", PutBackState{PutBackState::OriginalOccupied{}});
    bool inLastAnswer = false;
    std::optional<bool> scanStartedInLastAnswer;
    QObject::connect(&putting.model, &AppModel::puttingBackChanged, &putting.model, [&] {
        if (!putting.model.puttingBack().empty()) return;
        inLastAnswer = true;
        QMetaObject::invokeMethod(
            &putting.model, [&] { inLastAnswer = false; }, Qt::QueuedConnection);
    });
    QObject::connect(&putting.model, &AppModel::scanStateChanged, &putting.model, [&] {
        if (putting.model.scanState() == AppModel::ScanState::scanning) scanStartedInLastAnswer = inLastAnswer;
    });

    putting.model.putBack({ready, occupied});
    EXPECT_EQ(putting.model.puttingBack(), (std::set<std::string>{ready.id(), occupied.id()}));
    ASSERT_TRUE(putting.settled());

    const std::vector<AlertPart> expected{
        {L::alert::putBackPutBackCount(1), " "},
        {L::alert::putBackKeptInTrash("Occupied: " +
                                      PutBackState{PutBackState::OriginalOccupied{}}.explanation().english),
         ""}};
    EXPECT_EQ(putting.model.alertParts(), expected);
    EXPECT_EQ(putting.model.putBackStates().at(ready.id()), PutBackState{PutBackState::BackInPlace{}});
    EXPECT_EQ(putting.model.putBackStates().at(occupied.id()), PutBackState{PutBackState::OriginalOccupied{}});
    EXPECT_TRUE(putting.model.putBackTimes().contains(ready.id()));
    EXPECT_FALSE(putting.model.putBackTimes().contains(occupied.id()));
    const std::vector<std::string> journal = linesOf(putting.model.settingsStore()->journalURL());
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("\"result\": \"putBack\""), std::string::npos) << journal[0];
    EXPECT_NE(journal[1].find("\"result\": \"refused: "), std::string::npos) << journal[1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return putting.model.scanState() == AppModel::ScanState::finished; }, 30'000));
    EXPECT_EQ(scanStartedInLastAnswer, false);
}

// A second request while the first runs skips what is already on its way and runs after it;
// everything back shows no alert.
TEST(AppModelPutBack, RequestsRunInTurnAndSkipItemsAlreadyOnTheirWay) {
    PutBackFixture putting;
    putting.model.setAlert(std::nullopt);
    testAccess(putting.model).setScanState(AppModel::ScanState::paused);
    const TrashedItem a = trashedItem("A");
    const TrashedItem b = trashedItem("B");
    const TrashedItem c = trashedItem("C");

    putting.model.putBack({a, b});
    putting.model.putBack({a, c});
    putting.model.putBack({b});
    ASSERT_TRUE(putting.settled());
    // What the last answer left for the event loop.
    QCoreApplication::sendPostedEvents(&putting.model);

    EXPECT_EQ(putting.moves.moved(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(putting.model.alert(), std::nullopt);
    EXPECT_EQ(putting.model.scanState(), AppModel::ScanState::paused) << "no scan starts while one is paused";
}

// Each change says which items it concerned: the request every item it marks, an answer its own
// item alone (never another cleanup's item moved to the same Trash path), a field set whole any
// item.
TEST(AppModelPutBack, EachChangeNamesTheItemsItConcerned) {
    PutBackFixture putting;
    testAccess(putting.model).setScanState(AppModel::ScanState::paused);
    const TrashedItem a = trashedItem("A");
    TrashedItem sharingA = trashedItem("A again");
    sharingA.trashPath = a.trashPath;
    const TrashedItem b = trashedItem("B");
    testAccess(putting.model).setTrashedItems({a, sharingA, b});
    testAccess(putting.model)
        .setPutBackStates({{a.id(), PutBackState{PutBackState::Ready{}}},
                           {sharingA.id(), PutBackState{PutBackState::Ready{}}},
                           {b.id(), PutBackState{PutBackState::Ready{}}}});
    // What reading the item that shares A's Trash path would find once A is back.
    putting.diskState = PutBackState{PutBackState::NotInTrash{}};
    std::vector<std::optional<std::vector<std::string>>> changes;
    QObject::connect(&putting.model, &AppModel::putBackItemsChanged, &putting.model,
                     [&] { changes.push_back(putting.model.putBackChange().touched); });

    putting.model.putBack({a, b});
    ASSERT_TRUE(putting.settled());
    EXPECT_EQ(putting.model.putBackStates().at(sharingA.id()), PutBackState{PutBackState::Ready{}});
    testAccess(putting.model).setPutBackStates({});
    const std::vector<std::optional<std::vector<std::string>>> expected{std::vector<std::string>{a.id(), b.id()},
                                                                        std::vector<std::string>{a.id()},
                                                                        std::vector<std::string>{b.id()}, std::nullopt};
    EXPECT_EQ(changes, expected);
}

// The reload reads every reported item; a refusal the system gave stays while the disk reads
// ready, and a closed gate reads nothing from the disk.
TEST(AppModelPutBack, ReloadKeepsTheSystemsRefusalAndAClosedGateReadsNothing) {
    PutBackFixture putting;
    putting.saveReport({"one", "two"});
    ASSERT_TRUE(putting.reloaded());
    ASSERT_EQ(putting.model.trashedItems().size(), 2u);
    const std::string key = putting.model.trashedItems().front().id();
    EXPECT_EQ(putting.model.putBackStates().at(key), PutBackState{PutBackState::Ready{}});

    std::map<std::string, PutBackState> states = putting.model.putBackStates();
    states.insert_or_assign(key, PutBackState{PutBackState::NotPermitted{}});
    testAccess(putting.model).setPutBackStates(states);
    ASSERT_TRUE(putting.reloaded());
    EXPECT_EQ(putting.model.putBackStates().at(key), PutBackState{PutBackState::NotPermitted{}});

    putting.diskState = PutBackState{PutBackState::NotInTrash{}};
    ASSERT_TRUE(putting.reloaded());
    EXPECT_EQ(putting.model.putBackStates().at(key), PutBackState{PutBackState::NotInTrash{}});

    putting.model.putBackGate()->setOpen(false);
    const int readsBefore = putting.stateReads.load();
    ASSERT_TRUE(putting.reloaded());
    EXPECT_EQ(putting.stateReads.load(), readsBefore);
    for (const auto& [item, state] : putting.model.putBackStates()) {
        EXPECT_EQ(state, PutBackState{PutBackState::Unreadable{L::model::putBackNotCheckedNoAccess()}}) << item;
    }
}

// A state that cannot be read (the mount table, say) leaves its item unreadable with the error;
// a put back still goes on.
TEST(AppModelPutBack, AStateThatCannotBeReadIsUnreadableWithItsError) {
    PutBackFixture putting;
    testAccess(putting.model).setScanState(AppModel::ScanState::paused);
    const PutBackState unreadable{PutBackState::Unreadable{LocalizedMessage::verbatim("mount table gone")}};
    putting.saveReport({"one"});
    putting.readsFail = true;
    ASSERT_TRUE(putting.reloaded());
    ASSERT_EQ(putting.model.trashedItems().size(), 1u);
    EXPECT_EQ(putting.model.putBackStates().at(putting.model.trashedItems().front().id()), unreadable);

    const TrashedItem a = trashedItem("A");
    testAccess(putting.model).setTrashedItems({a});
    putting.model.putBack({a});
    ASSERT_TRUE(putting.settled());
    EXPECT_EQ(putting.moves.moved(), std::vector<std::string>{"A"});
    EXPECT_EQ(putting.model.putBackStates().at(a.id()), PutBackState{PutBackState::BackInPlace{}});
    EXPECT_EQ(putting.model.alert(), std::nullopt);
}

// One installer trashed, put back and trashed again, on the disk: only the later cleanup can put
// it back. Once it has, the earlier cleanup's item keeps what it showed until the list is read
// again, which finds it back in place, and asking for it anyway is journalled as the refusal it
// is, not as a second put back.
TEST(AppModelPutBack, AnItemTrashedTwiceIsReadyUnderTheLatestCleanupOnly) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const std::string original = fixture.tree.file("home/Installer.dmg", "disk image").string();
    const std::string trashed = fixture.tree.folder("home/.Trash").string() + "/Installer.dmg";
    const FileIdentity identity = lstatIdentity(original);
    const Timestamp now = std::chrono::system_clock::now();
    const auto trash = [&](Timestamp at) {
        ASSERT_EQ(std::rename(original.c_str(), trashed.c_str()), 0);
        AuditReportWriter{model.settingsStore()->reportsDirectory()}.write(
            SampleReports::report({{"Installer", original, trashed, identity, ByteCount{10}}}, at, ""));
    };
    trash(now - std::chrono::hours(2));
    ASSERT_EQ(std::rename(trashed.c_str(), original.c_str()), 0);
    trash(now - std::chrono::hours(1));

    ASSERT_TRUE(putBackReloaded(model));
    ASSERT_EQ(model.trashedItems().size(), 2u);
    const TrashedItem later = model.trashedItems()[0];
    const TrashedItem earlier = model.trashedItems()[1];
    EXPECT_EQ(model.putBackStates().at(later.id()), PutBackState{PutBackState::Ready{}});
    EXPECT_EQ(model.putBackStates().at(earlier.id()), PutBackState{PutBackState::NotInTrash{}});
    EXPECT_EQ(model.readyToPutBack(), 1);

    model.putBack({later});
    ASSERT_TRUE(putBackSettled(model));
    EXPECT_TRUE(lstatIdentityIfPresent(original).has_value());
    EXPECT_EQ(model.putBackStates().at(later.id()), PutBackState{PutBackState::BackInPlace{}});
    EXPECT_EQ(model.putBackStates().at(earlier.id()), PutBackState{PutBackState::NotInTrash{}})
        << "the answer concerned the later item alone";
    ASSERT_TRUE(putBackReloaded(model));
    EXPECT_EQ(model.putBackStates().at(earlier.id()), PutBackState{PutBackState::BackInPlace{}});

    model.putBack({earlier});
    ASSERT_TRUE(putBackSettled(model));
    EXPECT_FALSE(model.putBackTimes().contains(earlier.id()));
    const std::vector<std::string> journal = linesOf(model.settingsStore()->journalURL());
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("\"result\": \"putBack\""), std::string::npos) << journal[0];
    EXPECT_NE(journal[1].find("\"result\": \"refused: It is back in the folder it came from.\""), std::string::npos)
        << journal[1];
}

}  // namespace
}  // namespace qm
