/*
 * Covers the way from an application bundle on disk to an InstalledApp, and the lookups built on
 * it. infoPlist and fullInfo make property lists in memory with libplist, the AppBundleTest
 * fixture writes them as bundles into a FixtureTree, and readAppBundle is then compared with the
 * whole expected value. The inventory tests reuse those helpers to settle which bundle wins when
 * several could answer: folder order for LaunchServicesAppInventory, list order for
 * StaticAppInventory. An answer of nullopt stands for "no usable bundle", whatever the cause.
 */
#include <plist/plist.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/apps/AppBundleReader.h"
#include "core/apps/LaunchServicesAppInventory.h"
#include "core/apps/StaticAppInventory.h"
#include "core/model/Json.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/NamedPipeRelease.h"
#include "support/ShellCommand.h"

namespace qm {
namespace {

using testing::FixtureTree;

enum class PlistForm { xml, binary };
using PlistValue = std::variant<std::string, std::uint64_t>;

// An information property list with the given keys, in either form.
std::string infoPlist(const std::map<std::string, PlistValue>& entries, PlistForm form = PlistForm::xml) {
    // The dictionary takes over each node that is set into it, so the single plist_free at the end
    // releases the whole tree.
    const plist_t dictionary = ::plist_new_dict();
    for (const auto& [key, value] : entries) {
        ::plist_dict_set_item(dictionary, key.c_str(),
                              std::holds_alternative<std::string>(value)
                                  ? ::plist_new_string(std::get<std::string>(value).c_str())
                                  : ::plist_new_uint(std::get<std::uint64_t>(value)));
    }
    // libplist allocates this buffer itself. The bytes are copied out before it goes back through
    // the free function that belongs to the chosen form.
    char* data = nullptr;
    std::uint32_t length = 0;
    std::string bytes;
    if (form == PlistForm::xml) {
        ::plist_to_xml(dictionary, &data, &length);
        bytes.assign(data, length);
        ::plist_to_xml_free(data);
    } else {
        ::plist_to_bin(dictionary, &data, &length);
        // The length has to be passed: a binary list contains zero bytes, and a copy that stopped
        // at the first one would cut it short.
        bytes.assign(data, length);
        ::plist_to_bin_free(data);
    }
    ::plist_free(dictionary);
    return bytes;
}

// The build number is fixed at "100", which is why expectations below pair a version such as "1.0"
// with "100".
std::map<std::string, PlistValue> fullInfo(std::string name, std::string bundleID, std::string version = "1.0") {
    return {{"CFBundleName", std::move(name)},
            {"CFBundleIdentifier", std::move(bundleID)},
            {"CFBundleShortVersionString", std::move(version)},
            {"CFBundleVersion", std::string("100")}};
}

class AppBundleTest : public ::testing::Test {
protected:
    // A bundle folder at `rel` with the property list as its Contents/Info.plist.
    std::string bundle(const std::string& rel, const std::string& plist) {
        // Writes the list but returns the bundle folder, since that is the path readAppBundle
        // takes and reports back.
        tree.file(rel + "/Contents/Info.plist", plist);
        return tree.path(rel).string();
    }

    // GoogleTest makes a new fixture object for each test, so bundle names have to differ only
    // within one test.
    FixtureTree tree;
};

TEST_F(AppBundleTest, ReadsEveryFieldFromXmlAndBinaryLists) {
    // The two forms get bundles of different names, so the second pass cannot be answered by the
    // first pass's file.
    for (const auto form : {PlistForm::xml, PlistForm::binary}) {
        const auto path = bundle(form == PlistForm::xml ? "Xml.app" : "Binary.app",
                                 infoPlist({{"CFBundleDisplayName", std::string("Déjà Vu")},
                                            {"CFBundleName", std::string("DejaVu")},
                                            {"CFBundleIdentifier", std::string("com.example.dejavu")},
                                            {"CFBundleShortVersionString", std::string("2.1")},
                                            {"CFBundleVersion", std::string("2100")}},
                                           form));
        // Both names are in the list and CFBundleDisplayName wins over CFBundleName. The accented
        // letters must come out as the same UTF-8 from either form.
        EXPECT_EQ(readAppBundle(path), (InstalledApp{"com.example.dejavu", "Déjà Vu", "2.1", "2100", path}));
    }
}

TEST_F(AppBundleTest, ReadsListsWithAByteOrderMarkAndInUtf16) {
    // This one XML list is the source of all three bundles. sed rewrites its encoding declaration
    // to agree with the bytes iconv makes, and grep breaks the chain if that rewrite found nothing
    // to change. The byte order is named in the iconv target, which leaves the mark out, so printf
    // puts it in front: octal 377 376 is FF FE, little-endian.
    tree.file("Info.plist", infoPlist(fullInfo("Déjà Vu", "com.example.dejavu")));
    // As editors save them: a UTF-8 mark, and UTF-16 with its mark in either byte order.
    testing::runShell(tree.path(),
                      "mkdir -p Bom.app/Contents Le.app/Contents Be.app/Contents && "
                      "{ printf '\\357\\273\\277'; cat Info.plist; } > Bom.app/Contents/Info.plist && "
                      "sed 's/encoding=\"UTF-8\"/encoding=\"UTF-16\"/' Info.plist > utf16 && "
                      "grep -q 'encoding=\"UTF-16\"' utf16 && iconv -f UTF-8 -t UTF-16LE utf16 > le && "
                      "{ printf '\\377\\376'; cat le; } > Le.app/Contents/Info.plist && "
                      "iconv -f UTF-8 -t UTF-16BE utf16 > be && "
                      "{ printf '\\376\\377'; cat be; } > Be.app/Contents/Info.plist");
    for (const char* name : {"Bom.app", "Le.app", "Be.app"}) {
        // The same fields are expected three times, and only the path differs, so neither the mark
        // nor the byte order may leak into a value.
        const std::string path = tree.path(name).string();
        EXPECT_EQ(readAppBundle(path), (InstalledApp{"com.example.dejavu", "Déjà Vu", "1.0", "100", path})) << name;
    }
    // A UTF-16 list cut in the middle of a character, or a mark alone, is no list.
    const std::string utf16 = testing::contentsOf(tree.path("Le.app/Contents/Info.plist"));
    EXPECT_EQ(readAppBundle(bundle("Cut.app", utf16.substr(0, utf16.size() / 2 + 1))), std::nullopt);
    EXPECT_EQ(readAppBundle(bundle("Mark.app", "\xff\xfe")), std::nullopt);
}

TEST_F(AppBundleTest, FillsMissingKeysAndTreatsNonTextValuesAsMissing) {
    // With no display name CFBundleName is used, and the three absent keys become nullopt rather
    // than empty strings.
    const auto named = bundle("Named.app", infoPlist({{"CFBundleName", std::string("Short")}}));
    EXPECT_EQ(readAppBundle(named), (InstalledApp{std::nullopt, "Short", std::nullopt, std::nullopt, named}));

    // Two integers stand where text is expected. The 42 gives no build, and the 7 gives no display
    // name. As CFBundleName is absent too, the name falls back to the folder's own, "Bare
    // Tool.app" without its extension.
    const auto bare = bundle("Bare Tool.app", infoPlist({{"CFBundleVersion", std::uint64_t{42}},
                                                         {"CFBundleDisplayName", std::uint64_t{7}},
                                                         {"CFBundleShortVersionString", std::string("3")}}));
    EXPECT_EQ(readAppBundle(bare), (InstalledApp{std::nullopt, "Bare Tool", "3", std::nullopt, bare}));
    // The path is kept exactly as the caller spelled it.
    EXPECT_EQ(readAppBundle(bare + "/")->path, bare + "/");
    // The trailing slash stays in the path but must not reach the derived name, which would come
    // out empty if it were taken as whatever follows the last slash.
    EXPECT_EQ(readAppBundle(bare + "/")->name, "Bare Tool");
}

TEST_F(AppBundleTest, RefusesListsThatAreMissingDamagedOrNotDictionaries) {
    // Empty.app has a Contents folder without a list in it, while Missing.app does not exist at
    // all. Both give the same nullopt and no exception.
    tree.folder("Empty.app/Contents");
    EXPECT_EQ(readAppBundle(tree.path("Empty.app").string()), std::nullopt);
    EXPECT_EQ(readAppBundle(tree.path("Missing.app").string()), std::nullopt);
    EXPECT_EQ(readAppBundle(bundle("Damaged.app", "<?xml version=\"1.0\"?><plist><dict><key>")), std::nullopt);
    // This list is well-formed, so parsing succeeds. It is refused because its root is an array,
    // which has no keys to look up.
    EXPECT_EQ(readAppBundle(bundle("Array.app", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")),
              std::nullopt);
    EXPECT_EQ(readAppBundle(bundle("Zero.app", "")), std::nullopt);
}

TEST_F(AppBundleTest, NeverFollowsALinkToTheListAndReadsOnlySmallRegularFiles) {
    const auto real = bundle("Real.app", infoPlist(fullInfo("Real", "com.example.real")));
    // One link replaces the list itself and the other the Contents folder above it. Both lead to a
    // bundle that reads well, so a nullopt below can only come from refusing the link, and
    // checking the last path component alone would miss the second.
    tree.symlink("LinkedPlist.app/Contents/Info.plist", real + "/Contents/Info.plist");
    tree.symlink("LinkedContents.app/Contents", real + "/Contents");
    tree.folder("Fifo.app/Contents");
    const auto pipe = tree.fifo("Fifo.app/Contents/Info.plist");
    tree.folder("Folder.app/Contents/Info.plist");
    for (const char* rel : {"LinkedPlist.app", "LinkedContents.app", "Fifo.app", "Folder.app"}) {
        // Opening a named pipe for reading can wait for a writer without end, so the read goes
        // through a helper that gives up when it is blocked. That makes two optionals: the outer
        // one tells whether the call came back, the inner one is its answer.
        const auto read = testing::resultUnlessBlockedOn<std::optional<InstalledApp>>(
            pipe, [&] { return readAppBundle(tree.path(rel).string()); });
        ASSERT_TRUE(read) << rel << ": a named pipe must not block";
        EXPECT_EQ(*read, std::nullopt) << rel;
    }

    auto padded = infoPlist(fullInfo("Big", "com.example.big"));
    // The spaces go between two tags, where XML allows them, so the list stays valid and is
    // refused for its size alone.
    padded.insert(padded.find("<dict>"), std::string(kLargestInfoPlist, ' '));
    EXPECT_EQ(readAppBundle(bundle("Big.app", padded)), std::nullopt);
    const auto fits = infoPlist(fullInfo("Fits", "com.example.fits"));
    // Newlines fill the list up to exactly kLargestInfoPlist bytes. It is still read, so the limit
    // itself is an allowed size.
    EXPECT_TRUE(readAppBundle(bundle("Fits.app", fits + std::string(kLargestInfoPlist - fits.size(), '\n'))));
}

TEST_F(AppBundleTest, ABundleReachedThroughALinkIsReadAsTheCallerNamedIt) {
    const auto real = bundle("Store/Real.app", infoPlist(fullInfo("Real", "com.example.real")));
    // Here the bundle folder is the link, not something inside it. Such a link is followed, and
    // the result carries the link's path instead of the target's.
    const auto link = tree.symlink("Applications/Real.app", real).string();
    EXPECT_EQ(readAppBundle(link), (InstalledApp{"com.example.real", "Real", "1.0", "100", link}));
}

TEST(InstalledApp, VersionDescriptionShowsWhatIsKnown) {
    const auto app = [](std::optional<std::string> version, std::optional<std::string> build) {
        return InstalledApp{std::nullopt, "X", std::move(version), std::move(build), "/Applications/X.app"};
    };
    EXPECT_EQ(app("2.1", "2100").versionDescription(), LocalizedMessage::verbatim("2.1 (2100)"));
    // A build equal to the version would only repeat it, so it is left out. When just one of the
    // two is known, it stands alone without brackets.
    EXPECT_EQ(app("2.1", "2.1").versionDescription(), LocalizedMessage::verbatim("2.1"));
    EXPECT_EQ(app("2.1", std::nullopt).versionDescription(), LocalizedMessage::verbatim("2.1"));
    EXPECT_EQ(app(std::nullopt, "2100").versionDescription(), LocalizedMessage::verbatim("2100"));
    EXPECT_EQ(app(std::nullopt, std::nullopt).versionDescription(),
              LocalizedMessage("core.system.app.unknownVersion", "unknown version", {}));
}

TEST(InstalledApp, JsonLeavesAbsentFieldsOut) {
    const InstalledApp app{std::nullopt, "X", "1", std::nullopt, "/A/X.app"};
    // Pins the digest text exactly: keys in alphabetical order rather than member order, slashes
    // escaped, and no null for an absent field. A change to any of these changes the encoded
    // bytes.
    EXPECT_EQ(json::Encoder::planDigest().text(app), R"({"name":"X","path":"\/A\/X.app","version":"1"})");
    // The decoder takes unescaped slashes too, and turns the missing keys back into nullopt, so
    // the value survives the round trip.
    EXPECT_EQ(json::Decoder::iso8601().read<InstalledApp>(R"({"name":"X","path":"/A/X.app","version":"1"})"), app);
}

class LaunchServicesInventoryTest : public AppBundleTest {
protected:
    // The order of the two folders is what the tests below rely on: System is searched before
    // User. Neither has to exist until a test puts a bundle there.
    LaunchServicesAppInventory inventory() const {
        return LaunchServicesAppInventory({tree.path("System").string(), tree.path("User").string()});
    }
};

TEST_F(LaunchServicesInventoryTest, TheHomeFoldersAreSearchedInTheirFixedOrder) {
    // The user's own folder comes second, ahead of /System/Applications, so a copy there wins over
    // the system's app of the same name.
    EXPECT_EQ(LaunchServicesAppInventory::forHome("/Users/ann").applicationDirectories(),
              (std::vector<std::string>{"/Applications", "/Users/ann/Applications", "/System/Applications",
                                        "/Applications/Utilities"}));
}

TEST_F(LaunchServicesInventoryTest, ByNameTheEarlierFolderWinsUnlessItsBundleCannotBeRead) {
    // The copy in User has the higher version, 2 against 1, and still loses: the order of folders
    // decides, not the version.
    const auto system = bundle("System/Editor.app", infoPlist(fullInfo("Editor", "com.example.editor", "1")));
    bundle("User/Editor.app", infoPlist(fullInfo("Editor", "com.example.editor", "2")));
    EXPECT_EQ(inventory().appNamed("Editor")->path, system);

    // The folder has the right name but no list inside. The search must go on to User instead of
    // ending with nothing.
    tree.folder("System/Viewer.app");
    const auto viewer = bundle("User/Viewer.app", infoPlist(fullInfo("Viewer", "com.example.viewer")));
    EXPECT_EQ(inventory().appNamed("Viewer")->path, viewer);
    EXPECT_EQ(inventory().appNamed("Absent"), std::nullopt);
}

TEST_F(LaunchServicesInventoryTest, ByIdentifierTheFirstReadableBundleWithItWins) {
    // An unreadable bundle and one with another identifier both come before the match, so the
    // search has to pass over each.
    bundle("System/Broken.app", "not a property list");
    bundle("System/Other.app", infoPlist(fullInfo("Other", "com.example.other")));
    const auto second = bundle("User/Zed.app", infoPlist(fullInfo("Zed", "com.example.zed", "2")));
    // Sorts ahead of "Zed.app" because a space comes before a dot. It wins although it was written
    // later and has the lower version.
    bundle("User/Zed Copy.app", infoPlist(fullInfo("Zed", "com.example.zed", "1")));
    // A plain file named like the identifier itself must not be taken for the bundle.
    tree.file("User/com.example.zed", "not a bundle");
    const auto found = inventory().appWithBundleID("com.example.zed");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, tree.path("User/Zed Copy.app").string());  // by name within a folder
    // Identifiers are compared with their case, unlike the names in StaticAppInventory below.
    EXPECT_EQ(inventory().appWithBundleID("COM.EXAMPLE.ZED"), std::nullopt);
    EXPECT_EQ(inventory().appWithBundleID("com.example.absent"), std::nullopt);
    // bundleInfo goes by path, so it still reaches the copy that lost the search by identifier.
    EXPECT_EQ(inventory().bundleInfo(second)->version, "2");
}

TEST(StaticAppInventory, AnswersFromItsListWithNamesIgnoringCase) {
    FixtureTree tree;
    tree.file("Disk.app/Contents/Info.plist", infoPlist(fullInfo("Disk", "com.example.disk")));
    const InstalledApp first{"com.example.Mail", "Mail", "1", std::nullopt, "/Applications/Mail.app"};
    const InstalledApp second{"com.example.mail", "MAIL", "2", std::nullopt, "/Other/Mail.app"};
    const StaticAppInventory inventory({first, second});
    // "mail" fits both "Mail" and "MAIL" once case is ignored, and the first in the list is
    // returned.
    EXPECT_EQ(inventory.appNamed("mail"), first);
    // The identifiers differ only in the case of one letter. The exact comparison passes over the
    // first app and finds the second.
    EXPECT_EQ(inventory.appWithBundleID("com.example.mail"), second);
    EXPECT_EQ(inventory.appWithBundleID("COM.EXAMPLE.MAIL"), std::nullopt);
    EXPECT_EQ(inventory.bundleInfo("/Other/Mail.app"), second);
    // This path is not in the list, so the answer is read from the bundle on disk. A path that is
    // in neither place gives nullopt.
    EXPECT_EQ(inventory.bundleInfo(tree.path("Disk.app").string())->bundleID, "com.example.disk");
    EXPECT_EQ(inventory.bundleInfo("/Nowhere.app"), std::nullopt);
}

}  // namespace
}  // namespace qm
