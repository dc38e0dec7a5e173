/*
 * Exercises the archive code that works on names and tool output alone, without opening an
 * archive. Formats and extensions are judged from paths, and listings come from prepared bsdtar
 * and pkgutil output that FakeToolRunner hands back in place of a real process. The resulting
 * entries are then matched against a protection policy as if they were paths below the archive.
 * Problems found on the way are LocalizedMessage values, which the last test joins into one review
 * sentence.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "core/archive/ArchiveEntryMatching.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveProblemSummary.h"
#include "core/archive/ArchiveToolListing.h"
#include "core/catalog/L.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "core/system/ToolError.h"
#include "support/EnglishTexts.h"
#include "support/PinnedNumberFormat.h"

namespace qm {
namespace {

using ArchiveInspector::Format;
using ArchiveInspector::Listing;
using testing::englishOf;
using Entries = std::vector<std::string>;

// A tool runner that answers every run with one prepared outcome and remembers the calls.
class FakeToolRunner final : public ToolRunning {
public:
    // One recorded run. The defaulted comparison lets a test check the tool, its arguments and the
    // time limit in a single expectation.
    struct Call {
        ToolPath tool;
        std::vector<std::string> arguments;
        double timeout = 0;
        bool operator==(const Call&) const = default;
    };

    explicit FakeToolRunner(std::variant<ToolResult, ToolError> outcome) : outcome_(std::move(outcome)) {}

    ToolResult run(const ToolPath& tool, const std::vector<std::string>& arguments, double timeout) override {
        // The call is recorded before the error is thrown, so a run that fails is remembered too.
        calls.push_back({tool, arguments, timeout});
        // Throws a copy and keeps the outcome, so the same runner can fail again on its next run.
        if (const auto* error = std::get_if<ToolError>(&outcome_)) throw *error;
        return std::get<ToolResult>(outcome_);
    }

    std::vector<Call> calls;

private:
    // Holds either a result to return or an error to throw, so one class covers tools that ran and
    // tools that could not start.
    std::variant<ToolResult, ToolError> outcome_;
};

// Without further arguments this is a successful run. The output becomes bytes, as a ToolResult
// carries them, so text that is not valid UTF-8 passes through unchanged.
ToolResult resultWithOutput(std::string output, std::int32_t exitCode = 0, bool timedOut = false) {
    return ToolResult{.exitCode = exitCode,
                      .stdout_ = std::vector<std::uint8_t>(output.begin(), output.end()),
                      .stderr_ = {},
                      .duration = 0.5,
                      .timedOut = timedOut};
}

// A listing with this problem and nothing else. Comparing against it also proves that no entries
// were kept and that the encrypted flag is not set.
Listing only(LocalizedMessage problem) { return Listing{.problems = {std::move(problem)}}; }

// ---- formats and extension sets -------------------------------------------------------------------

TEST(ArchiveFormat, FormatByName) {
    // Case is ignored and a double extension counts as a whole: "backup.TAR.GZ" is a tar, while
    // "notes.gz" alone is unsupported. The last row has its extension on a folder, which says
    // nothing about the file inside.
    const std::vector<std::pair<const char*, Format>> cases{
        {"/Users/me/Downloads/backup.TAR.GZ", Format::tar},
        {"x.tgz", Format::tar},
        {"x.tar", Format::tar},
        {"x.tar.bz2", Format::tar},
        {"x.txz", Format::tar},
        {"notes.gz", Format::unsupported},
        {"x.7z", Format::unsupported},
        {"Setup.MPKG", Format::installerPackage},
        {"Setup.pkg", Format::installerPackage},
        {"disk.cdr", Format::diskImage},
        {"disk.dmg", Format::diskImage},
        {"disk.sparsebundle", Format::diskImage},
        {"Xcode.xip", Format::xip},
        {"archive.ZIP", Format::zip},
        {"app.jar", Format::unsupported},
        {"README", Format::unsupported},
        {"/folder.zip/inner", Format::unsupported},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(ArchiveInspector::format(path), format) << path;
}

TEST(ArchiveFormat, ExtensionSets) {
    // The sizes are pinned so that adding or dropping an extension has to be a deliberate change
    // here too.
    EXPECT_EQ(ArchiveInspector::archiveExtensions().size(), 38u);
    EXPECT_EQ(ArchiveInspector::zipFamilyExtensions().size(), 12u);
    EXPECT_EQ(ArchiveInspector::zipPackageExtensions().size(), 9u);
    // The sets are nested: each zip package extension is in the zip family, and each of the zip
    // family is an archive extension. A new package extension therefore has to go into all three.
    for (const auto& extension : ArchiveInspector::zipFamilyExtensions()) {
        EXPECT_TRUE(ArchiveInspector::archiveExtensions().contains(extension)) << extension;
    }
    for (const auto& extension : ArchiveInspector::zipPackageExtensions()) {
        EXPECT_TRUE(ArchiveInspector::zipFamilyExtensions().contains(extension)) << extension;
    }
    // A plain zip is not a package. Otherwise the entries of an ordinary download would get the
    // milder treatment that the package tests below show.
    EXPECT_FALSE(ArchiveInspector::zipPackageExtensions().contains("zip"));
}

TEST(ArchiveFormat, LowercasedExtension) {
    EXPECT_EQ(ArchiveInspector::lowercasedExtension("a/B.ZiP"), "zip");
    EXPECT_EQ(ArchiveInspector::lowercasedExtension("a.tar.gz"), "gz");
    // A trailing slash is ignored, so a folder entry from a listing keeps its extension. In the
    // next case the dot belongs to the parent folder and does not count.
    EXPECT_EQ(ArchiveInspector::lowercasedExtension("lib/inner.JAR/"), "jar");
    EXPECT_EQ(ArchiveInspector::lowercasedExtension("dir.zip/file"), "");
    // A leading dot marks a hidden file, not an extension.
    EXPECT_EQ(ArchiveInspector::lowercasedExtension(".zip"), "");
    EXPECT_EQ(ArchiveInspector::lowercasedExtension("noextension"), "");
}

// ---- tool listings ----------------------------------------------------------------------------------

TEST(ArchiveToolListing, RunsBsdtarAndPkgutilWithTheirArgumentsAndTimeOuts) {
    // The output is empty because only the recorded calls matter here.
    FakeToolRunner runner(resultWithOutput(""));
    // The space in the path stays inside one argument, as the arguments travel as a list and need
    // no quoting.
    ArchiveInspector::listWithBsdtar("/tmp/a b.tar.gz", runner);
    ArchiveInspector::listPackagePayload("/tmp/Setup.pkg", runner);
    EXPECT_EQ(runner.calls, (std::vector<FakeToolRunner::Call>{
                                {ToolPath::bsdtar, {"-t", "-f", "/tmp/a b.tar.gz"}, 30},
                                {ToolPath::pkgutil, {"--payload-files", "/tmp/Setup.pkg"}, 60},
                            }));
}

TEST(ArchiveToolListing, ReadsTheOutputOfASuccessfulRun) {
    // tar names entries relative to ".". The bare "./" line is dropped, and "./App.app/" becomes
    // "App.app/" with its trailing slash kept.
    FakeToolRunner runner(resultWithOutput("./\n./App.app/\n./App.app/Contents/Info.plist\n"));
    const Listing listing = ArchiveInspector::listWithBsdtar("/tmp/App.tar", runner);
    EXPECT_EQ(listing, (Listing{.entries = {"App.app/", "App.app/Contents/Info.plist"}}));
    // The entry's trailing slash is not part of the application's name.
    EXPECT_EQ(ArchiveInspector::singleTopLevelApp(listing.entries), "App.app");
}

TEST(ArchiveToolListing, FailedRunsGiveOneProblem) {
    const ToolError missing = ToolError::notInstalled(ToolPath::bsdtar);
    // A time-out counts whatever the exit status, and the output of a failed run is not read.
    const ToolResult timedOut = resultWithOutput("a.txt\n", 0, true);
    // The output names b.zip on purpose. Had it been read, the listing would hold two entries and
    // a problem about the archive inside, and the comparison with only() would fail.
    const ToolResult failed = resultWithOutput("a.txt\nb.zip\n", 1);
    struct Case {
        std::variant<ToolResult, ToolError> outcome;
        LocalizedMessage bsdtarProblem;
        LocalizedMessage pkgutilProblem;
    };
    // Each row pairs an outcome with the problem that each function reports. A pkgutil that could
    // not start and one that ended with status 1 give different problems, while for bsdtar both
    // are the same.
    const std::vector<Case> cases{
        {missing, L::core::archive::problemNotListed(), L::core::archive::problemPackageNotReadable()},
        {ToolError::launchFailed(ToolPath::pkgutil, "Exec format error"), L::core::archive::problemNotListed(),
         L::core::archive::problemPackageNotReadable()},
        {timedOut, L::core::archive::problemListingTimedOut(), L::core::archive::problemPackageTimedOut()},
        {failed, L::core::archive::problemNotListed(), L::core::archive::problemPayloadNotListed()},
    };
    for (const auto& testCase : cases) {
        // One runner serves both calls, since it gives the same outcome each time. The tool named
        // in the error does not matter to the fake.
        FakeToolRunner runner(testCase.outcome);
        EXPECT_EQ(ArchiveInspector::listWithBsdtar("/x.tar", runner), only(testCase.bsdtarProblem));
        EXPECT_EQ(ArchiveInspector::listPackagePayload("/x.pkg", runner), only(testCase.pkgutilProblem));
    }
    EXPECT_EQ(L::core::archive::problemListingTimedOut().english, "listing took too long");
    EXPECT_EQ(L::core::archive::problemPayloadNotListed().english, "the package's payload could not be listed");
}

TEST(ArchiveListingFromLines, SplitsLinesAndDropsOnlyWhatItMust) {
    // Line by line: "./", "." and the empty line leave no name and are dropped, and "./a" becomes
    // "a". Only one leading "./" is removed, so "././d" stays "./d". Spaces, a carriage return and
    // a byte that is not UTF-8 can all be part of a file name and are kept.
    const Listing listing = ArchiveInspector::listingFromLines("./\n.\n\n./a\n b \nc\r\n./\n././d\nbad\xff\n");
    EXPECT_EQ(listing.entries, (Entries{"a", " b ", "c\r", "./d", "bad\xff"}));
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_FALSE(listing.encrypted);
    EXPECT_EQ(ArchiveInspector::listingFromLines(""), Listing{});
}

TEST(ArchiveListingFromLines, ReportsArchivesInsideAndShowsAtMostSixProblems) {
    // docs/ is no archive, but "lib.jar/" is reported although its slash marks a folder, because
    // the extension is read without the slash.
    const Listing two = ArchiveInspector::listingFromLines("one.zip\ndocs/\ntwo.TGZ\nlib.jar/\n");
    EXPECT_EQ(two.problems, (std::vector{L::core::archive::problemNestedArchiveNotInspected("one.zip"),
                                         L::core::archive::problemNestedArchiveNotInspected("two.TGZ"),
                                         L::core::archive::problemNestedArchiveNotInspected("lib.jar/")}));

    // Seven archives give five named problems, a1 to a5, and the ellipsis as the sixth. The limit
    // cuts only the problems, and all seven entries stay.
    std::string lines;
    for (int index = 1; index <= 7; ++index) lines += fmt::format("a{}.zip\n", index);
    const Listing seven = ArchiveInspector::listingFromLines(lines);
    EXPECT_EQ(seven.entries.size(), 7u);
    ASSERT_EQ(seven.problems.size(), 6u);
    EXPECT_EQ(seven.problems[4], L::core::archive::problemNestedArchiveNotInspected("a5.zip"));
    EXPECT_EQ(seven.problems[5], LocalizedMessage::verbatim("…"));

    // Exactly six already end in the ellipsis, so a sixth archive is not named even though it
    // would be the last one.
    std::string six;
    for (int index = 1; index <= 6; ++index) six += fmt::format("a{}.zip\n", index);
    EXPECT_EQ(ArchiveInspector::listingFromLines(six).problems.back(), LocalizedMessage::verbatim("…"));
}

TEST(ArchiveListingFromLines, StopsAfterTheEntryThatCrossesTheLimit) {
    // Declared first so that it is in force when the message is rendered. The comma in "1,000"
    // would otherwise depend on the machine's number format.
    const testing::PinnedNumberFormat pinned;
    std::string lines;
    for (int index = 0; index < 1002; ++index) lines += fmt::format("f{}\n", index);
    const Listing listing = ArchiveInspector::listingFromLines(lines, 1000);
    // With a limit of 1000, the lines f0 to f1000 are kept, which makes 1001 entries, and f1001 is
    // not. The extra entry shows that the limit was crossed, while the message names the limit
    // itself.
    EXPECT_EQ(listing.entries.size(), 1001u);
    EXPECT_EQ(listing.entries.back(), "f1000");
    EXPECT_EQ(englishOf(listing.problems), Entries{"more than 1,000 entries"});
}

// ---- the one application at the top level -----------------------------------------------------------

TEST(ArchiveSingleTopLevelApp, FindsTheOnlyApplication) {
    // The __MACOSX folder and .DS_Store are left behind by macOS, so they do not count as a second
    // item at the top level.
    EXPECT_EQ(ArchiveInspector::singleTopLevelApp({"__MACOSX/App.app/x", "App.app/Contents/", ".DS_Store"}), "App.app");
    // Empty path parts are skipped, so the first real part is "Tool.APP", returned as spelled. A
    // .DS_Store is ignored at any depth here, or "sub" would count as a second item.
    EXPECT_EQ(ArchiveInspector::singleTopLevelApp({"/Tool.APP//Contents", "sub/.DS_Store"}), "Tool.APP");
    EXPECT_FALSE(ArchiveInspector::singleTopLevelApp({"App.app/x", "Readme.txt"}));
    EXPECT_FALSE(ArchiveInspector::singleTopLevelApp({"tool/"}));
    EXPECT_FALSE(ArchiveInspector::singleTopLevelApp({}));
    // Two names that differ only in case are two applications, so there is no single one.
    EXPECT_FALSE(ArchiveInspector::singleTopLevelApp({"A.app/x", "a.app/y"})) << "names are case-sensitive";
}

// ---- matching entries against protection ------------------------------------------------------------

class ArchiveEntryMatching : public ::testing::Test {
protected:
    // The policy is the one for the folder the archives are said to lie in. match() builds its
    // paths below that same folder, and the two have to stay in step.
    ArchiveEntryMatching()
        : engine_(MusicProductionProfile::profile("/home/me"), {}, "/home/me"),
          policy_(engine_.descendantPolicy("/home/me/Downloads", ContentRole::generic, {})) {}

    ArchiveInspector::EntryMatches match(const std::string& archive, const Entries& entries,
                                         const std::optional<DirectoryContext>& context = std::nullopt) const {
        return ArchiveInspector::matchEntries(policy_, "/home/me/Downloads/" + archive, entries, context);
    }

    // Keeps only the paths, in the order of the matches, so expectations also check that order.
    static std::vector<std::string> paths(const std::vector<ProtectedMatch>& matches) {
        std::vector<std::string> result;
        for (const auto& match : matches) result.push_back(match.path);
        return result;
    }

    // Must stay above policy_: members are initialised in the order of their declaration, and the
    // policy is made from the engine.
    ProtectionEngine engine_;
    DescendantPolicy policy_;
};

TEST_F(ArchiveEntryMatching, JudgesEveryPrefixAsAnEntryBelowTheArchive) {
    // The folder entry and notes.txt give no match. The other two come back in listing order, with
    // the archive's path in front as though it were a folder.
    const auto matches = match("bundle.zip", {"stuff/", "stuff/kick.wav", "notes.txt", "keys/license.dat"});
    EXPECT_EQ(paths(matches.protectedMatches), (Entries{"/home/me/Downloads/bundle.zip/stuff/kick.wav",
                                                        "/home/me/Downloads/bundle.zip/keys/license.dat"}));
    EXPECT_TRUE(matches.reviewMatches.empty());
    // The same path is put to the policy directly. Comparing the rule and reason with that verdict
    // shows that matching adds no judgement of its own, and the test need not spell out the rule.
    const auto direct =
        policy_.classify("/home/me/Downloads/bundle.zip/stuff/kick.wav", "kick.wav", false, DirectoryContext{});
    ASSERT_TRUE(std::holds_alternative<EntryVerdict::Protected>(direct.value));
    const auto& verdict = std::get<EntryVerdict::Protected>(direct.value);
    EXPECT_EQ(matches.protectedMatches[0].ruleID, verdict.ruleID);
    EXPECT_EQ(matches.protectedMatches[0].reason, verdict.reason);
}

TEST_F(ArchiveEntryMatching, EvaluatesEachPrefixOnce) {
    // The third spelling has extra slashes but the same parts, so all three entries come down to
    // one path and one match.
    const auto matches = match("a.zip", {"keys/license.dat", "keys/license.dat", "/keys//license.dat"});
    EXPECT_EQ(matches.protectedMatches.size(), 1u);
    EXPECT_TRUE(match("a.zip", {}).protectedMatches.empty());
}

TEST_F(ArchiveEntryMatching, PathsAtOrBelowAZipPackageCountAsInsideAPackage) {
    // A licence notice is a credential name outside packages but ordinary inside one.
    const auto plain = match("bundle.zip", {"lib/LICENSE-MIT.txt", "lib/a.jar/x/LICENSE-MIT.txt"});
    // The same file name appears twice. Below lib it is protected, but below lib/a.jar it lies
    // inside a package and is not.
    EXPECT_EQ(paths(plain.protectedMatches), Entries{"/home/me/Downloads/bundle.zip/lib/LICENSE-MIT.txt"});

    EXPECT_TRUE(match("tool.WHL", {"LICENSE-MIT.txt"}).protectedMatches.empty()) << "the archive is a package";
    // "bundle.zip" is no package by its own extension, so the result can only come from the
    // context passed in.
    const DirectoryContext inPackage{.insidePackage = true};
    EXPECT_TRUE(match("bundle.zip", {"LICENSE-MIT.txt"}, inPackage).protectedMatches.empty())
        << "the archive lies in a package";
    // A folder of that name is no notice, even in a package.
    EXPECT_EQ(paths(match("tool.jar", {"LICENSE-MIT.txt/"}).protectedMatches),
              Entries{"/home/me/Downloads/tool.jar/LICENSE-MIT.txt"});
}

TEST_F(ArchiveEntryMatching, AmbiguousExtensionsAreForReviewWhereTheContextSaysSo) {
    // The settings file is neither protected nor ignored: it is put up for review under its own
    // rule.
    const auto matches = match("a.zip", {"conf/settings.xml"});
    ASSERT_EQ(matches.reviewMatches.size(), 1u);
    EXPECT_EQ(matches.reviewMatches[0].path, "/home/me/Downloads/a.zip/conf/settings.xml");
    EXPECT_EQ(matches.reviewMatches[0].ruleID, "MP-ambiguous-ext");
    // The same entry in a build output folder gives nothing at all. Comparing with an empty
    // EntryMatches rules out a protected match as well.
    const DirectoryContext buildOutput{.role = ContentRole::buildOutput};
    EXPECT_EQ(match("a.zip", {"conf/settings.xml"}, buildOutput), ArchiveInspector::EntryMatches{});
}

// ---- summaries -------------------------------------------------------------------------------------

TEST(ArchiveProblemSummary, NamesAtMostTwoProblems) {
    const std::vector<LocalizedMessage> problems{
        L::core::archive::problemMultiPart(), L::core::archive::problemNotZip(), L::core::archive::problemCannotRead()};
    // The third problem is dropped without a trace in the text, so the order of the problems
    // decides which two are named.
    const LocalizedMessage summary = joinedBySemicolons(problems);
    EXPECT_EQ(summary.english, "multi-part archive; not a ZIP archive");
    // A single problem is returned as it is, not wrapped in a joining message.
    EXPECT_EQ(joinedBySemicolons({problems[0]}), problems[0]);
    const LocalizedMessage review = ArchiveInspector::incompleteReview(summary);
    EXPECT_EQ(review.key, "core.archive.review.incomplete");
    EXPECT_EQ(review.english, "An archive that could not be fully inspected (multi-part archive; not a ZIP archive).");
    // The summary is passed on as a message, not as finished English text, so it stays
    // translatable within the sentence.
    EXPECT_EQ(review.arguments(), std::vector{LocalizedMessage::Argument::message(summary)});
}

}  // namespace
}  // namespace qm
