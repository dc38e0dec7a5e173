/*
 * Turns one plan item into a request through PrivilegedRemover and compares the helper's reply, as
 * an ItemOutcome, with what is expected. The fixture shares a fake helper with the remover, so a
 * test sets the answer or the live policy, calls remove(), then reads the outcome and the requests
 * recorded. One table pins how reply kinds and counts map to outcomes and their English text. The
 * last tests cover the two ways a request ends without an answer: a brake on the item's provider,
 * which stops it before the helper, and a helper that throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/catalog/L.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/PrivilegedRemover.h"

namespace qm {
namespace {

using Response = PrivilegedResponse;

// The helper's side: records each request and answers with `answer`, or throws when told to.
class FakeHelper final : public PrivilegedExecuting {
public:
    PrivilegedResponse perform(const PrivilegedRequest& request) override {
        // Recorded before the throw, so `asked` counts attempts, including those that got no
        // answer.
        asked.push_back(request);
        if (unreachable) throw std::runtime_error("The helper did not answer.");
        return answer;
    }
    std::vector<PrivilegedRequest> asked;
    Response answer{Response::Removed{}};
    bool unreachable = false;
};

struct RemoverFixture {
    // Shared with the remover that remove() builds, so the requests are still readable once that
    // remover is gone. They add up over the calls made on one fixture.
    std::shared_ptr<FakeHelper> helper = std::make_shared<FakeHelper>();
    PlanItem item{CandidateID{"path:/private/var/root/.Trash/old"},
                  ProviderID{"trash"},
                  CandidateKind{CandidateKind::Path{"/private/var/root/.Trash/old"}},
                  LocalizedMessage::verbatim("old"),
                  "/private/var/root/.Trash/old",
                  DeletionMethod{DeletionMethod::PrivilegedDelete{}}};
    FileIdentity expected{5, 77};
    ReviewedContent reviewed;
    std::vector<std::string> alwaysKeep{"/Users/a/Keep", "/Library/Audio"};
    // Left empty by most tests. An empty function has to mean that no brake applies, as those
    // tests expect the request to go through.
    std::function<RemovalPolicy()> livePolicy;

    ItemOutcome remove(Response answer) {
        helper->answer = std::move(answer);
        return remove();
    }
    // Builds a new remover for each call, so nothing carries over between calls except the
    // fixture's own fields and the helper's record.
    ItemOutcome remove() {
        return PrivilegedRemover(helper).removePrivileged(
            {item, item.location, expected, reviewed, 501, alwaysKeep, livePolicy});
    }
};

TEST(PrivilegedRemover, SendsOneRemovePathRequestForTheEnginesUser) {
    RemoverFixture fixture;
    // Gives the reviewed content a value of its own, so the request comparison below can tell that
    // this content was passed on.
    fixture.reviewed.entryCount = 3;
    // The last number of Removed is the count of items kept. With 0 kept the outcome is a full
    // removal of 4096 bytes, and the first two counts do not show in it.
    EXPECT_EQ(fixture.remove(Response{Response::Removed{2, 1, 4096, 0}}),
              (ItemOutcome{ItemOutcome::Removed{ByteCount{4096}}}));
    ASSERT_EQ(fixture.helper->asked.size(), 1u);
    EXPECT_EQ(fixture.helper->asked.front(),
              (PrivilegedRequest{PrivilegedRequest::RemovePath{"/private/var/root/.Trash/old",
                                                               FileIdentity{5, 77},
                                                               fixture.reviewed,
                                                               501,
                                                               {"/Users/a/Keep", "/Library/Audio"}}}));
}

TEST(PrivilegedRemover, EveryAnswerBecomesAnOutcome) {
    const auto reason = HelperReply::message("Permission denied");
    // In Stopped the first two counts are added for the message and the fourth is what is still
    // there: Stopped{3, 2, 20, 4} reads as 5 removed and 4 left. A Failed text counts as "gone",
    // and so as skipped, when it begins with "Not found: " in exactly that case; the two rows
    // after "gone" show that other case or a later position stays a failure with the helper's
    // text.
    const struct {
        const char* name;
        Response answer;
        ItemOutcome expected;
        // Pinned as literal text because `expected` is built from the same catalog functions as
        // the outcome, so a changed wording or plural would pass that comparison unseen.
        const char* english;  // of the outcome's reason, when it has one
    } cases[] = {
        {"kept two", Response{Response::Removed{3, 0, 10, 2}},
         ItemOutcome{ItemOutcome::PartiallyRemoved{ByteCount{10}, 2, L::exec::reasonKeptDuringRemoval(2)}},
         "2 items appeared or changed during removal and were kept."},
        {"kept one", Response{Response::Removed{3, 0, 10, 1}},
         ItemOutcome{ItemOutcome::PartiallyRemoved{ByteCount{10}, 1, L::exec::reasonKeptDuringRemoval(1)}},
         "1 item appeared or changed during removal and was kept."},
        {"stopped after one", Response{Response::Stopped{1, 0, 20, 1, "Permission denied"}},
         ItemOutcome{
             ItemOutcome::PartiallyRemoved{ByteCount{20}, 1, L::exec::reasonRemovalStoppedAtError(1, reason, 1)}},
         "Removal stopped at an error after 1 item was removed (Permission denied). 1 item is still there."},
        {"stopped after five", Response{Response::Stopped{3, 2, 20, 4, "Permission denied"}},
         ItemOutcome{
             ItemOutcome::PartiallyRemoved{ByteCount{20}, 4, L::exec::reasonRemovalStoppedAtError(5, reason, 4)}},
         "Removal stopped at an error after 5 items were removed (Permission denied). 4 items are still there."},
        {"refused", Response{Response::Rejected{"Permission denied"}},
         ItemOutcome::skipped(L::exec::reasonHelperRefused(reason)), "Helper refused: Permission denied"},
        {"gone", Response{Response::Failed{"Not found: /private/var/root/.Trash/old"}},
         ItemOutcome::skipped(L::exec::reasonGone()),
         "No longer there: it was moved, renamed or deleted after the review."},
        {"not found in other case", Response{Response::Failed{"not found: /x"}},
         ItemOutcome::failed(HelperReply::message("not found: /x")), "not found: /x"},
        {"not found later in the text", Response{Response::Failed{"Error. Not found: /x"}},
         ItemOutcome::failed(HelperReply::message("Error. Not found: /x")), "Error. Not found: /x"},
        {"pong", Response{Response::Pong{"2"}}, ItemOutcome::failed(L::exec::reasonHelperUnexpectedResponse()),
         "Unexpected helper response."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoverFixture fixture;
        const auto outcome = fixture.remove(c.answer);
        EXPECT_EQ(outcome, c.expected);
        std::visit(
            [&]<class C>(const C& value) {
                // Decided at compile time for each alternative; one without a `reason` member
                // would not compile with the line below.
                if constexpr (requires { value.reason; }) {
                    EXPECT_EQ(value.reason.english, c.english);
                }
            },
            outcome.value);
    }
}

TEST(PrivilegedRemover, TheLiveBrakeStopsTheRequestBeforeTheHelper) {
    RemoverFixture fixture;
    int reads = 0;
    // Counts its calls, to show that the policy is asked once per removal and not kept from an
    // earlier one.
    fixture.livePolicy = [&] {
        ++reads;
        return RemovalPolicy{
            CleanupBrake{std::nullopt, {{ProviderID{"trash"}, LocalizedMessage::verbatim("Trash is paused.")}}}};
    };
    EXPECT_EQ(fixture.remove(),
              ItemOutcome::skipped(L::exec::reasonHelperRefused(HelperReply::message("Trash is paused."))));
    fixture.remove();  // the policy is read again for every request
    EXPECT_TRUE(fixture.helper->asked.empty());
    EXPECT_EQ(reads, 2);

    // This brake names another provider than the item's "trash", so the request goes through. A
    // count of 1 afterwards also confirms that neither braked call had reached the helper.
    fixture.livePolicy = [] { return RemovalPolicy{CleanupBrake{std::nullopt, {{ProviderID{"docker"}, "Other."}}}}; };
    fixture.remove();
    EXPECT_EQ(fixture.helper->asked.size(), 1u);
}

TEST(PrivilegedRemover, AnUnreachableHelperFailsTheItem) {
    RemoverFixture fixture;
    fixture.helper->unreachable = true;
    // The exception does not leave the remover: its text becomes the reason as it stands, and the
    // item is failed, not skipped.
    EXPECT_EQ(fixture.remove(), ItemOutcome::failed(LocalizedMessage::verbatim("The helper did not answer.")));
}

}  // namespace
}  // namespace qm
