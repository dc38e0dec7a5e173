/*
 * Writes zip and tar archives into the Downloads folder of a fixture home, runs scanDownloads over
 * it and looks up each resulting candidate by its full path. The cases separate archives that must
 * be kept, archives that hold a single application and count as its installer, and general
 * archives described by the kinds of file inside. Another test checks which compressed tar files
 * are handed to the external tool. The grouping by extension behind those descriptions is also
 * tested directly, without a scan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TarBuilder.h"
#include "support/ZipBuilder.h"
#include "tests/core/providers/installer/InstallerFixtureHome.h"

namespace qm {
namespace {

using testing::InstallerFixtureHome;

class InstallerArchivesTest : public ::testing::Test {
protected:
    InstallerFixtureHome home;

    std::string download(const std::string& name) const { return home.at("Downloads/" + name); }
    // A name ending in a slash becomes a folder entry without data; others hold the word "data".
    // The flags go on each entry, and bit 0 marks an entry as encrypted in the zip format. The
    // content itself stays plain, so the flag alone makes the archive count as encrypted.
    void zip(const std::string& name, const std::vector<std::string>& entries, std::uint16_t flags = 0) {
        // The folder has to exist before the builder writes the archive into it.
        home.tree.folder("home/Downloads");
        testing::ZipBuilder builder;
        for (const std::string& entry : entries) builder.add(entry, entry.ends_with('/') ? "" : "data").flags = flags;
        builder.writeTo(download(name));
    }
};

TEST_F(InstallerArchivesTest, ArchivesThatAreKept) {
    zip("Locked.zip", {"secret.txt"}, 0x0001);
    zip("Audio.zip", {"misc/vocal.wav", "misc/notes.txt"});
    // Encrypted and holding protected items: reported as encrypted.
    zip("Both.zip", {"misc/vocal.wav"}, 0x0001);
    home.tree.file("home/Downloads/Damaged.tar", "not a tar archive at all");
    const auto events = home.run(InstallerProvider::scanDownloads);
    ASSERT_EQ(events.candidates.size(), 4u);

    struct Expected {
        const char* name;
        ItemClass itemClass;
        const char* evidence;
    };
    for (const Expected& row : std::vector<Expected>{
             {"Locked.zip", ItemClass::notInspected, "Encrypted entries"},
             {"Both.zip", ItemClass::notInspected, "Encrypted entries"},
             {"Audio.zip", ItemClass::protected_, "Archive contains protected items"},
             {"Damaged.tar", ItemClass::notInspected, "Archive listing incomplete"},
         }) {
        SCOPED_TRACE(row.name);
        const Candidate& candidate = events.at(download(row.name));
        EXPECT_EQ(candidate.itemClass, row.itemClass);
        ASSERT_FALSE(candidate.evidence.empty());
        EXPECT_EQ(candidate.evidence.front().title.english, row.evidence);
        EXPECT_EQ(candidate.group, "Downloads");
        // Having no available method is what keeps these archives: there is no way offered to
        // remove them.
        EXPECT_TRUE(candidate.availableMethods.empty());
    }
    const Candidate& audio = events.at(download("Audio.zip"));
    // A protected item is named by the archive's path followed by its path inside. Of the two
    // entries just vocal.wav is protected, so the summary counts 1.
    EXPECT_EQ(audio.evidence.front().detail->english, download("Audio.zip") + "/misc/vocal.wav");
    EXPECT_TRUE(audio.summary.english.starts_with("The archive contains 1 protected item (e.g. vocal.wav: "))
        << audio.summary.english;
    EXPECT_TRUE(events.at(download("Damaged.tar"))
                    .summary.english.starts_with("An archive that could not be fully "
                                                 "inspected ("));
}

TEST_F(InstallerArchivesTest, AnArchiveOfOneApplicationIsItsInstaller) {
    home.install("Foo", "2.0");
    // The __MACOSX entry and .DS_Store do not count as further content, so Foo.app is still the
    // single application. The version 2.1 stands in the file name, as the Info.plist entry holds
    // no real property list, and it is compared with the installed 2.0.
    zip("Foo-2.1.zip", {"Foo.app/", "Foo.app/Contents/Info.plist", "__MACOSX/Foo.app/._Info.plist", ".DS_Store"});
    // Without a version in the file name the installed Foo is still recognised, but no comparison
    // can be made.
    zip("Foo.zip", {"Foo.app/Contents/Info.plist"});
    // A second application makes this a general archive, which the different group shows.
    zip("Two.zip", {"Foo.app/Contents/Info.plist", "Bar.app/Contents/Info.plist"});
    const auto events = home.run(InstallerProvider::scanDownloads);

    const Candidate& newer = events.at(download("Foo-2.1.zip"));
    EXPECT_EQ(newer.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(newer.group, "Downloads");
    EXPECT_EQ(testing::leadingTitles(newer.evidence, 3),
              (std::vector<std::string>{"Installer in Downloads", "Archive holding only the application Foo.app",
                                        "This download is newer than the installed Foo 2.0"}));
    EXPECT_EQ(events.at(download("Foo.zip")).evidence.back().title.english,
              "Foo is installed (version comparison not possible)");
    EXPECT_EQ(events.at(download("Two.zip")).group, "Downloaded archives");
}

TEST_F(InstallerArchivesTest, AGeneralArchiveNamesItsKindsOfFile) {
    // The nine entries include the folder pics/, which counts as an entry but not as a kind of
    // file. Extensions are compared without case, so 2.PNG brings the .png files to 5, and README
    // is the one without extension.
    zip("Export.zip",
        {"pics/", "pics/1.png", "pics/2.PNG", "pics/3.png", "pics/4.png", "pics/5.png", "a.txt", "b.txt", "README"});
    zip("Folders.zip", {"a/", "b/"});
    // A tar archive through this system's own reader.
    testing::TarBuilder tar;
    tar.directory("site/").file("site/index.html", "<p>").file("site/about.html", "<p>").endMarker();
    home.tree.file("home/Downloads/site.tar", tar.bytes());
    const auto events = home.run(InstallerProvider::scanDownloads);

    const Candidate& exported = events.at(download("Export.zip"));
    EXPECT_EQ(exported.group, "Downloaded archives");
    EXPECT_EQ(exported.itemClass, ItemClass::personalData);
    EXPECT_EQ(exported.priority, Priority::keepByDefault);
    ASSERT_FALSE(exported.evidence.empty());
    EXPECT_EQ(exported.evidence.front().detail->english, "5 .png, 2 .txt, 1 file without extension");
    EXPECT_EQ(exported.summary.english,
              "A general archive, not an installer. Its 9 entries were listed without extracting; nothing protected "
              "was found.");
    EXPECT_EQ(exported.uncertainty().front().english,
              "Archives often hold the only copy of exported work; check before removing.");
    // Unlike the kept archives, a general one may be selected, even though its priority is to keep
    // it.
    EXPECT_TRUE(exported.isSelectable());

    EXPECT_EQ(events.at(download("Folders.zip")).evidence.front().detail->english, "");
    EXPECT_EQ(events.at(download("site.tar")).evidence.front().detail->english, "2 .html");
}

TEST_F(InstallerArchivesTest, TarArchivesOfEveryCompressionAreListed) {
    home.tree.file("src/site/index.html", "<p>");
    home.tree.file("src/site/about.html", "<p>");
    home.tree.folder("home/Downloads");
    // bzip2 as tar makes it; a gzip file of two members, as cat or pigz leaves it.
    testing::runShell(home.tree.path(),
                      "tar -cf site.tar -C src site && tar -cjf home/Downloads/site.tar.bz2 -C src site && "
                      "head -c 1536 site.tar | gzip -c > home/Downloads/site.tgz && "
                      "tail -c +1537 site.tar | gzip -c >> home/Downloads/site.tgz");
    home.tree.folder("bin");
    // Puts the system's bsdtar at the path the fixture uses for the tool, so the bzip2 archive is
    // listed by a real program.
    std::filesystem::create_symlink("/usr/bin/bsdtar", home.bsdtar);
    const auto events = home.run(InstallerProvider::scanDownloads);

    for (const char* name : {"site.tar.bz2", "site.tgz"}) {
        const Candidate& candidate = events.at(download(name));
        EXPECT_EQ(candidate.group, "Downloaded archives") << name;
        ASSERT_FALSE(candidate.evidence.empty()) << name;
        EXPECT_EQ(candidate.evidence.front().title.english, "Archive contents listed") << name;
        EXPECT_EQ(candidate.evidence.front().detail->english, "2 .html") << name;
    }
    // Only what this system's reader does not decode goes to the tool.
    EXPECT_EQ(home.tools->runs, (std::vector<std::vector<std::string>>{{"-t", "-f", download("site.tar.bz2")}}));
}

TEST(InstallerArchiveGroupsTest, GroupsByLowerCasedExtensionLargestFirst) {
    // Groups appear in the order in which their extension is first met, and the names keep their
    // own spelling: a.TXT and d.txt share the group "txt".
    InstallerProvider::ExtensionGroups groups =
        InstallerProvider::groupByExtension({"a.TXT", "b", "c.png", "d.txt", "e/f.png", "g.png"});
    EXPECT_EQ(groups, (InstallerProvider::ExtensionGroups{
                          {"txt", {"a.TXT", "d.txt"}}, {"", {"b"}}, {"png", {"c.png", "e/f.png", "g.png"}}}));
    // Sorts in place by the number of names, giving png with 3, txt with 2 and the empty extension
    // with 1. None of the groups was in this position before, so an unsorted list would fail.
    InstallerProvider::sortGroupsByCount(groups);
    EXPECT_EQ(groups[0].first, "png");
    EXPECT_EQ(groups[1].first, "txt");
    EXPECT_EQ(groups[2].first, "");
}

}  // namespace
}  // namespace qm
