/*
 * Tests which protected folders under a home directory can be opened, and how those results are
 * summed up. A home path is expanded into a fixed list of locations, each path is handed to an
 * opener that returns an error number, and that number becomes a state. The states are then folded
 * into one full disk access status, which supplies its own display text. The error mapping is
 * tested with a lookup table in place of the opener, while two tests open folders on disk in a
 * fixture tree. The last test covers the JSON form of a single result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "core/model/Json.h"
#include "core/system/AccessProbe.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::UnprivilegedChild;

const std::string kHome = "/Users/ann";

TEST(AccessProbe, ProbesTheSixLocationsInTheirFixedOrder) {
    // The home is passed with a trailing slash, and the expected paths keep both slashes, as in
    // "/Users/ann//.Trash". The home and the relative part are joined as plain text, so a change
    // that normalizes paths would break these rows.
    const auto locations = AccessProbe::locations(kHome + "/");
    std::vector<std::string> rows;
    for (const auto& location : locations) {
        rows.push_back(location.name.key + " | " + location.name.english + " | " + location.path + " | " +
                       location.purpose.key + " | " + location.purpose.english);
        // The rows compare only keys and English texts, so arguments that crept into a name or
        // purpose would go unseen without this check.
        EXPECT_TRUE(location.name.arguments().empty() && location.purpose.arguments().empty());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "access.location.deviceBackups.name | Device backups | /Users/ann//Library/Application "
                        "Support/MobileSync/Backup | access.location.deviceBackups.purpose | iPhone and iPad backups, "
                        "with device, date and encryption details.",
                        "access.location.trash.name | Trash | /Users/ann//.Trash | access.location.trash.purpose | "
                        "What is in your Trash, item by item.",
                        "access.location.safari.name | Safari | /Users/ann//Library/Safari | "
                        "access.location.safari.purpose | Shows that browser data is present (it is never offered).",
                        "access.location.safariContainer.name | Safari container | "
                        "/Users/ann//Library/Containers/com.apple.Safari | access.location.safariContainer.purpose | "
                        "Safari's sandbox data (never offered).",
                        "access.location.mail.name | Mail | /Users/ann//Library/Mail | access.location.mail.purpose | "
                        "Mail storage size (never offered).",
                        "access.location.messages.name | Messages | /Users/ann//Library/Messages | "
                        "access.location.messages.purpose | Messages attachments size (never offered).",
                    }));
}

TEST(AccessProbe, MapsEachErrorToAState) {
    // One answer per location, where 0 means the folder opened. ENOENT and ENOTDIR both count as
    // absent, since there is no such folder; EPERM and EACCES count as denied, and so does EIO, an
    // error that has nothing to do with permissions. The lookup uses at(), which throws for a path
    // not listed here, so a probe of any other path fails the test.
    const std::map<std::string, int> answers{
        {kHome + "/Library/Application Support/MobileSync/Backup", 0},
        {kHome + "/.Trash", ENOENT},
        {kHome + "/Library/Safari", ENOTDIR},
        {kHome + "/Library/Containers/com.apple.Safari", EPERM},
        {kHome + "/Library/Mail", EACCES},
        {kHome + "/Library/Messages", EIO},
    };
    std::vector<std::string> asked;
    const auto accesses = AccessProbe::probe(kHome, [&](const std::string& path) {
        asked.push_back(path);
        return answers.at(path);
    });
    std::vector<AccessState> states;
    for (const auto& access : accesses) states.push_back(access.state);
    EXPECT_EQ(states, (std::vector{AccessState::readable, AccessState::absent, AccessState::absent, AccessState::denied,
                                   AccessState::denied, AccessState::denied}));
    std::vector<std::string> expectedOrder;
    for (const auto& location : AccessProbe::locations(kHome)) expectedOrder.push_back(location.path);
    // Equality of the whole lists shows that each path is asked about exactly once and in the
    // listed order, which the index used below relies on.
    EXPECT_EQ(asked, expectedOrder);
    EXPECT_EQ(accesses[1].name, AccessProbe::locations(kHome)[1].name);
}

struct SummaryCase {
    const char* description;
    std::vector<AccessState> states;
    FullDiskAccessStatus status;
    std::string english;
};

TEST(AccessProbe, SummarizesTheTestableLocations) {
    using enum AccessState;
    // Absent locations are left out of the verdict. With one readable, one denied and four absent
    // the result is partial(1, 1), readable count first, while three readable and three absent
    // still give granted. If nothing is left to judge, because all are absent or the list is
    // empty, the status is unknown rather than granted or denied.
    const std::vector<SummaryCase> cases{
        {"all missing",
         {absent, absent, absent, absent, absent, absent},
         FullDiskAccessStatus::unknown(),
         "Unknown (no protected location to test)"},
        {"no locations", {}, FullDiskAccessStatus::unknown(), "Unknown (no protected location to test)"},
        {"Trash readable, Safari denied",
         {absent, readable, denied, absent, absent, absent},
         FullDiskAccessStatus::partial(1, 1),
         "Partial: 1 readable, 1 not readable"},
        {"every present one readable",
         {readable, absent, readable, absent, absent, readable},
         FullDiskAccessStatus::granted(),
         "Granted for every protected location on this Mac"},
        {"every present one denied",
         {denied, absent, denied, denied, absent, absent},
         FullDiskAccessStatus::notGranted(),
         "Not granted"},
    };
    for (const auto& entry : cases) {
        std::vector<ProtectedLocationAccess> accesses;
        // The name, path and purpose are the same fillers for every entry, so the expected status
        // has to come from the states alone.
        for (const auto state : entry.states) accesses.push_back({"x", "/x", "y", state});
        const auto status = AccessProbe::summarize(accesses);
        EXPECT_EQ(status, entry.status) << entry.description;
        EXPECT_EQ(status.displayText().english, entry.english) << entry.description;
    }
}

TEST(AccessProbe, StatusTextsCarryTheirKeysAndCounts) {
    // Two different counts are used so that swapping them would show: 12 readable must come before
    // 3 not readable. Both are carried as text arguments, not as numbers.
    const auto partial = FullDiskAccessStatus::partial(12, 3).displayText();
    EXPECT_EQ(partial.key, "access.fullDiskAccess.state.partial");
    EXPECT_EQ(partial.arguments(),
              (std::vector{LocalizedMessage::Argument::text("12"), LocalizedMessage::Argument::text("3")}));
    EXPECT_EQ(FullDiskAccessStatus::granted().displayText().key, "access.fullDiskAccess.state.granted");
    // This key lacks the "fullDiskAccess" part that the other three have, so it can't be built
    // from their common prefix.
    EXPECT_EQ(FullDiskAccessStatus::notGranted().displayText().key, "access.state.notGranted");
    EXPECT_EQ(FullDiskAccessStatus::unknown().displayText().key, "access.fullDiskAccess.state.unknown");
}

TEST(AccessProbe, OpensRealFoldersOnly) {
    FixtureTree home;
    home.folder(".Trash");
    // A plain file at a folder's path can't be opened as a directory, so Mail is expected to be
    // absent, not denied.
    home.file("Library/Mail", "a file where the folder should be");
    // The link is followed to the .Trash folder, so Safari is expected to be readable although no
    // real folder stands at its own path.
    home.symlink("Library/Safari", home.path(".Trash"));
    const auto accesses = AccessProbe::probe(home.path().string());
    std::vector<AccessState> states;
    for (const auto& access : accesses) states.push_back(access.state);
    EXPECT_EQ(states, (std::vector{AccessState::absent, AccessState::readable, AccessState::readable,
                                   AccessState::absent, AccessState::absent, AccessState::absent}));
    EXPECT_EQ(AccessProbe::summarize(accesses), FullDiskAccessStatus::granted());
}

TEST(AccessProbe, AFolderTheUserMayNotOpenIsDenied) {
    FixtureTree home;
    home.folder("Library/Messages");
    // Mode 0700 keeps out everyone but the owner, apart from root, who is not bound by it. The
    // opening is therefore tried in a child process that may run as another user.
    home.chmod("Library/Messages", 0700);
    const auto path = home.path("Library/Messages").string();
    const auto outcome = UnprivilegedChild().run([&] { return std::to_string(AccessProbe::tryOpenDirectory(path)); });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // EACCES can only be expected if the child really gave up its privileges. Otherwise it still
    // runs as the user who made the folder, and opening it succeeds with 0.
    EXPECT_EQ(outcome.value, UnprivilegedChild::dropsPrivileges() ? std::to_string(EACCES) : "0");
}

TEST(ProtectedLocationAccess, JsonFormHasTheMessagesAndTheRawState) {
    const ProtectedLocationAccess access{AccessProbe::locations("/h")[1].name, "/h/.Trash",
                                         LocalizedMessage::verbatim("p"), AccessState::denied};
    // The messages are written as their plain English text, without keys, and slashes are escaped
    // as "\/". The comparison is on the exact text, so the order of the fields counts too.
    EXPECT_EQ(json::Encoder::planDigest().text(access),
              R"({"name":"Trash","path":"\/h\/.Trash","purpose":"p","state":"denied"})");
    // Decoding accepts unescaped slashes as well, and the id is taken from the path, as no id is
    // stored in the JSON.
    const auto decoded = json::Decoder::iso8601().read<ProtectedLocationAccess>(
        R"({"name":"Trash","path":"/h/.Trash","purpose":"p","state":"absent"})");
    EXPECT_EQ(decoded.state, AccessState::absent);
    EXPECT_EQ(decoded.id(), "/h/.Trash");
}

}  // namespace
}  // namespace qm
