/*
 * Sends encoded requests to a helper service and compares its answers, with a temporary tree, a
 * scripted mdutil and a counting authority in place of the real ones. Every call of handle builds
 * a new service from the fixture, so a test can change the tree or the tool between two requests.
 * The authority is shared by those services, which is why its count and last prompt can be checked
 * afterwards. A test that needs mdutil has to install its script before it sends the request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/privileged/HelperFixture.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/RebuildConfirmation.h"
#include "core/system/ToolRunner.h"
#include "helper/HelperService.h"
#include "support/FakeTool.h"
#include "support/RejectedResponse.h"

namespace qm {
namespace {

using testing::rejected;

using Outcome = Authorizing::Outcome;

// An authority that counts its checks and grants them.
class CountingAuthority final : public Authorizing {
public:
    int checks = 0;
    // Holds the last prompt shown, as every check overwrites it.
    std::string prompt;
    Outcome check(const AuthorizationSubject&, const std::string& shown, std::string_view) override {
        ++checks;
        prompt = shown;
        return {Outcome::Kind::granted, 0};
    }
};

class HelperServiceTests : public ::testing::Test {
protected:
    // Declared first because disk and mdutil are initialised from its tree, and members are
    // initialised in declaration order.
    testing::HelperFixture fixture;
    std::string disk = fixture.tree.folder("disk").string();
    testing::FakeTool mdutil{fixture.tree.path("bin/mdutil")};
    std::shared_ptr<CountingAuthority> authority = std::make_shared<CountingAuthority>();
    // Has the 32 bytes a form must have; a test below shows 31 and 33 being turned down.
    const std::string form = std::string(32, '\x01');

    // The validator's callbacks capture this test object, so a service must not outlive it.
    HelperService service() const {
        HelperRequestValidator validator(
            [this] {
                return std::vector<std::string>{"/", disk};
            },
            [this](std::uint32_t) { return fixture.home; }, fixture.pluginRules);
        // root-trash is only named here, not created: the listing test first asks while it is
        // missing, then makes the folder.
        auto context = std::make_shared<const HelperService::Context>(
            HelperService::Context{std::move(validator), std::make_shared<ToolRunner>(), authority,
                                   ToolPath{mdutil.path().string()}, fixture.tree.path("root-trash").string()});
        return HelperService(context, 1000, {});
    }
    // Encodes the request first, so the service decodes bytes as it would from a client. Bytes
    // that no request encodes to need a direct call on service() instead.
    PrivilegedResponse handle(const PrivilegedRequest& request, const std::string& authorization) const {
        return service().handle(PrivilegedCodec::encode(request), authorization);
    }
    // The token is computed from the same path the request names, so the two agree.
    PrivilegedRequest rebuild() const {
        return {PrivilegedRequest::SpotlightRebuild{disk, RebuildConfirmation::token(disk)}};
    }
};

PrivilegedResponse failed(std::string reason) { return {PrivilegedResponse::Failed{std::move(reason)}}; }

TEST_F(HelperServiceTests, PingNeedsNoAuthorizationAndBadBytesAreMalformedWhateverTheForm) {
    EXPECT_EQ(handle({PrivilegedRequest::Ping{}}, ""), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
    // This is valid JSON that names a request but lacks its fields. The empty form goes
    // unmentioned in the answer, as the bytes are decoded first.
    EXPECT_EQ(service().handle("{\"removePath\":{}}", ""), rejected("Malformed request."));
    EXPECT_EQ(service().handle("", std::string(32, '\0')), rejected("Malformed request."));
}

TEST_F(HelperServiceTests, AuthorizationFormsOfTheWrongLengthOrEmptyRemoveNothing) {
    const auto path = fixture.cache("item");
    const PrivilegedRequest removal{PrivilegedRequest::RemovePath{path, {}, {}, 1000, {}}};
    // Lengths 0, 31 and 33 sit on both sides of the accepted 32 and share one answer.
    for (const auto& badForm : {std::string(), std::string(31, 'x'), std::string(33, 'x')}) {
        EXPECT_EQ(handle(removal, badForm), rejected("Missing authorization.")) << badForm.size();
    }
    // The length is right here, so the reason changes from missing to invalid.
    EXPECT_EQ(handle(removal, std::string(32, '\0')), rejected("Invalid authorization."));
    // Validation comes first.
    const PrivilegedRequest outside{PrivilegedRequest::RemovePath{"/etc/passwd", {}, {}, 1000, {}}};
    EXPECT_EQ(handle(outside, ""), rejected("macOS system location: /etc/passwd"));
    // None of the five refusals above got as far as the authority, and the item is still on disk.
    EXPECT_EQ(authority->checks, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(HelperServiceTests, ReadingRequestsNeverAskTheAuthority) {
    fixture.tree.folder("root-trash");
    const auto path = fixture.cache("looked-at");
    // The answers are not looked at in this test; the requests carry an empty form and the count
    // alone is checked.
    handle({PrivilegedRequest::InspectPath{path}}, "");
    handle({PrivilegedRequest::ListRootTrash{}}, "");
    mdutil.withStdout("Indexing enabled.\n").install();
    handle({PrivilegedRequest::SpotlightStatus{disk}}, "");
    EXPECT_EQ(authority->checks, 0);
}

TEST_F(HelperServiceTests, RootTrashListing) {
    const auto missing = handle({PrivilegedRequest::ListRootTrash{}}, "");
    // get_if points into the response, so the response is kept in a local that outlives the
    // pointer.
    const auto* failure = std::get_if<PrivilegedResponse::Failed>(&missing.value);
    ASSERT_NE(failure, nullptr) << PrivilegedCodec::encode(missing);
    EXPECT_EQ(failure->reason, "Not found: " + fixture.tree.path("root-trash").string());
    fixture.tree.folder("root-trash");
    // An existing but empty folder gives a listing without entries, not a failure.
    EXPECT_EQ(handle({PrivilegedRequest::ListRootTrash{}}, ""),
              (PrivilegedResponse{PrivilegedResponse::TrashListing{}}));
    fixture.tree.file("root-trash/old.log", 10);
    const auto listing = handle({PrivilegedRequest::ListRootTrash{}}, "");
    const auto* entries = std::get_if<PrivilegedResponse::TrashListing>(&listing.value);
    ASSERT_NE(entries, nullptr);
    // Stops the test here on a wrong size, since the next lines index the first entry.
    ASSERT_EQ(entries->entries.size(), 1u);
    EXPECT_EQ(entries->entries[0].path, fixture.tree.path("root-trash/old.log").string());
    // The test process made the file, so its own user owns it.
    EXPECT_EQ(entries->entries[0].ownerUID, ::getuid());

    // The answer travels as UTF-8 JSON: one name in other bytes must not leave the whole listing
    // unsent, and the item it names could not be removed through the helper anyway.
    fixture.tree.file("root-trash/caf\xe9.log", 10);
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, but a dot follows it, so this name is
    // not valid.
    const auto mixed = handle({PrivilegedRequest::ListRootTrash{}}, "");
    EXPECT_NO_THROW(PrivilegedCodec::encode(mixed));
    const auto* listed = std::get_if<PrivilegedResponse::TrashListing>(&mixed.value);
    ASSERT_NE(listed, nullptr);
    // Two files are in the folder now, yet one is listed: the unreadable name is left out and
    // old.log stays.
    ASSERT_EQ(listed->entries.size(), 1u);
    EXPECT_EQ(listed->entries[0].path, fixture.tree.path("root-trash/old.log").string());
}

// A protected entry named in other bytes inside an inspected item is shown by its name, so the
// answer names it with U+FFFD: left raw, no answer could be sent and the item read as not inspected.
TEST_F(HelperServiceTests, AnInspectionNamesAnEntryInOtherBytesInUtf8) {
    // The byte 0xFF occurs nowhere in UTF-8. The file take makes bad\xff.logicx a folder, and it
    // is that folder the answer must name.
    fixture.tree.file("home/Library/Caches/item/bad\xff.logicx/take", 10);
    const auto answer = handle({PrivilegedRequest::InspectPath{fixture.home + "/Library/Caches/item"}}, "");
    EXPECT_NO_THROW(PrivilegedCodec::encode(answer));
    const auto* inspected = std::get_if<PrivilegedResponse::Inspected>(&answer.value);
    ASSERT_NE(inspected, nullptr);
    // One, not two: the protected folder counts once and the file inside it adds nothing.
    EXPECT_EQ(inspected->inspection.protectedCount, 1);
    ASSERT_EQ(inspected->inspection.protectedExamples.size(), 1u);
    EXPECT_EQ(inspected->inspection.protectedExamples[0].path, fixture.home + "/Library/Caches/item/bad\uFFFD.logicx");
}

TEST_F(HelperServiceTests, SpotlightStatusPassesTheReportOnUntrimmed) {
    // Output goes to both streams and the exit code is 3. The answer is still a status, not a
    // failure: it carries false and the two texts joined, standard output first, with tab and
    // newlines kept.
    mdutil.withStdout(disk + ":\n").withStderr("\tIndexing disabled.\n").withExitCode(3).install();
    EXPECT_EQ(handle({PrivilegedRequest::SpotlightStatus{disk}}, ""),
              (PrivilegedResponse{PrivilegedResponse::SpotlightStatus{
                  SpotlightRawStatus{disk, false, disk + ":\n\tIndexing disabled.\n"}}}));
}

TEST_F(HelperServiceTests, IndexSizeOfAFullyMeasuredFolder) {
    fixture.tree.file("disk/.Spotlight-V100/store.db", 8192);
    const auto answer = handle({PrivilegedRequest::SpotlightIndexSize{disk}}, "");
    const auto* size = std::get_if<PrivilegedResponse::SpotlightIndexSize>(&answer.value);
    ASSERT_NE(size, nullptr) << PrivilegedCodec::encode(answer);
    // The size is optional, so it is checked before it is dereferenced below.
    ASSERT_TRUE(size->size);
    // A lower bound: the file alone accounts for 8192 bytes, and the test leaves open what else is
    // counted.
    EXPECT_GE(size->size->bytes, 8192u);
    EXPECT_EQ(size->note, "Measured by the helper.");
}

TEST_F(HelperServiceTests, RebuildAnswersFollowTheToolsExitAndOutput) {
    // Exit code 0 gives an acceptance, 1 a failure. Either way the tool's output becomes the text
    // with its outer blanks trimmed, so " Error: volume busy \n" ends as "Error: volume busy".
    // With no output to quote, the exit code is named instead.
    const struct {
        std::string output;
        int exitCode;
        PrivilegedResponse answer;
    } cases[] = {
        {"\n  Index rebuild scheduled.\n", 0, {PrivilegedResponse::RebuildAccepted{"Index rebuild scheduled."}}},
        {"", 1, failed("mdutil exited with 1")},
        {" Error: volume busy \n", 1, failed("Error: volume busy")},
    };
    for (const auto& run : cases) {
        mdutil.withStdout(run.output).withExitCode(run.exitCode).recordingCalls().install();
        EXPECT_EQ(handle(rebuild(), form), run.answer) << run.output;
        // Comparing the whole list also proves that the tool ran exactly once for this row.
        EXPECT_EQ(mdutil.calls(), (std::vector<std::vector<std::string>>{{"-E", disk}}));
    }
    // This is the prompt of the last row; the rows all name the same volume, so the text would be
    // the same for each.
    EXPECT_EQ(authority->prompt,
              "Tide Well wants to ask Spotlight to rebuild the index of the volume at " + disk + ".");
}

TEST_F(HelperServiceTests, RemovalPromptCountsTheReviewedEntries) {
    PrivilegedRequest::RemovePath removal{"/Library/Caches/app", {}, {}, 1000, {}};
    // A count of 1 must read "1 item" and 12 must read "12 items". What follows "reviewed" inside
    // the brackets is not compared, hence the checks on the start and the end alone.
    removal.reviewed.entryCount = 1;
    const auto one = HelperService::authorizationPrompt({removal});
    EXPECT_TRUE(one.starts_with("Tide Well wants to permanently delete “app” (1 item, reviewed ")) << one;
    EXPECT_TRUE(one.ends_with(") at /Library/Caches/app.")) << one;
    removal.reviewed.entryCount = 12;
    EXPECT_TRUE(HelperService::authorizationPrompt({removal}).starts_with(
        "Tide Well wants to permanently delete “app” (12 items, reviewed "));
    // A ping asks for no authorization, but the function still has a general sentence for a
    // request that is neither a removal nor a rebuild.
    EXPECT_EQ(
        HelperService::authorizationPrompt({PrivilegedRequest::Ping{}}),
        "Tide Well needs administrator access to remove the item you reviewed or to rebuild the Spotlight index.");
}

}  // namespace
}  // namespace qm
