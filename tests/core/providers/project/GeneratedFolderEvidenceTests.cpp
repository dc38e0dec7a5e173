/*
 * Checks how folders earn the evidence that a tool generated them: by a cache directory tag, by
 * marker files looked up under the folder's name, or by a source map lying beside its script. Each
 * test builds real files in a temporary tree and calls the provider's static functions directly,
 * without running a scan. The last test covers the listing of release artifacts, which uses the
 * same kind of folder but produces names instead of evidence. Near misses sit beside the matches,
 * so a rule that becomes looser fails here as well as one that becomes stricter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/fs/DatalessTestMark.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Provider = ProjectEnvironmentProvider;
namespace project = L::core::project;
// These 43 characters are what a tag file has to begin with. The size cases below rely on that
// length through the literal 43, so the two must change together.
const std::string signature = "Signature: 8a477f597d28d172789f06886806bc55";

// A tag counts only when it is a regular, locally present file of at most 4096 bytes that starts
// with the full signature. Each case has a folder of its own, so no tag can influence another
// result.
TEST(GeneratedFolderEvidenceTest, CacheDirTags) {
    testing::FixtureTree tree;
    // Writes the tag and returns the folder's path, not the tag's, because the provider is given
    // the folder and appends the file name itself.
    const auto tagged = [&tree](const std::string& folder, const std::string& content) {
        tree.file(folder + "/CACHEDIR.TAG", content);
        return tree.path(folder).string();
    };
    EXPECT_TRUE(Provider::hasCacheDirTag(tagged("exact", signature)));
    EXPECT_TRUE(Provider::hasCacheDirTag(tagged("usual", signature + "\n# This file is a cache directory tag.\n")));
    // Dropping the last of the 43 characters leaves a prefix of the signature, which must not be
    // enough.
    EXPECT_FALSE(Provider::hasCacheDirTag(tagged("short", signature.substr(0, 42))));
    EXPECT_FALSE(Provider::hasCacheDirTag(tagged("typo", "Signature: 8a477f597d28d172789f06886806bc56")));
    // The filler brings the file to 43 + 4054 = 4097 bytes, one over the limit. The next case has
    // 43 + 4053 = 4096 bytes and is still accepted, so the limit is inclusive.
    EXPECT_FALSE(Provider::hasCacheDirTag(tagged("large", signature + std::string(4096 - 43 + 1, '#'))));
    EXPECT_TRUE(Provider::hasCacheDirTag(tagged("limit", signature + std::string(4096 - 43, '#'))));
    tree.file("target/CACHEDIR.TAG", signature);
    // The link leads to a valid tag, so the refusal can only come from the link itself and not
    // from the content.
    tree.symlink("linked/CACHEDIR.TAG", "../target/CACHEDIR.TAG");
    EXPECT_FALSE(Provider::hasCacheDirTag(tree.path("linked").string()));
    tree.fifo("pipe/CACHEDIR.TAG");  // never opened for reading, so nothing waits on a writer
    EXPECT_FALSE(Provider::hasCacheDirTag(tree.path("pipe").string()));
    tree.folder("folder/CACHEDIR.TAG");
    EXPECT_FALSE(Provider::hasCacheDirTag(tree.path("folder").string()));
    // The content is the exact signature, which passed above in the "exact" folder. Only the mark
    // on the next line makes the difference, and it has to be in place before the check.
    const std::string cloud = tagged("cloud", signature);
    const DatalessTestMark mark(cloud + "/CACHEDIR.TAG");
    EXPECT_FALSE(Provider::hasCacheDirTag(cloud));
    EXPECT_FALSE(Provider::hasCacheDirTag(tree.path("missing").string()));
}

// Runs one table through the evidence lookup. A row expecting nullopt means the folder gets no
// evidence, usually because one condition of a neighbouring matching row was taken away.
TEST(GeneratedFolderEvidenceTest, MarkersByFolderName) {
    struct Case {
        std::string folder;                // its name is the last component
        std::vector<std::string> entries;  // inside the folder; a trailing "/" makes a folder
        // Names found in the project around the folder. They are handed to the provider as a set
        // and never created on disk.
        std::set<std::string> projectNames;
        std::optional<LocalizedMessage> expected;
    };
    // Some markers suffice alone, such as CMakeCache.txt in "build"; others need a matching
    // project. For instance "tmp/" in "build" counts beside build.gradle.kts but not beside
    // pom.xml, and "lib/" needs both a second folder like "lib.macosx-14-arm64/" and a Python
    // project file. Where two markers are present, the expected one shows which wins: the cache
    // tag beats CMakeCache.txt, and lcov.info beats clover.xml. The row named "build in a Gradle
    // project" shows that the whole folder name must match, not its beginning.
    const std::vector<Case> cases{
        {"build", {"CMakeFiles/", "CMakeCache.txt"}, {}, project::markerWrittenBy("CMakeCache.txt", "CMake")},
        {"build", {".ninja_log"}, {}, project::markerWrittenBy(".ninja_log", "Ninja")},
        {"build", {"tmp/"}, {"build.gradle.kts"}, project::markerWrittenBy("tmp", "Gradle")},
        {"build", {"tmp/"}, {"pom.xml"}, std::nullopt},
        {"build",
         {"lib/", "lib.macosx-14-arm64/"},
         {"setup.py"},
         project::markerWrittenBy("lib, lib.macosx-14-arm64", "setuptools")},
        {"build", {"lib/", "lib.macosx-14-arm64/"}, {"package.json"}, std::nullopt},
        {"build", {"lib/"}, {"setup.py"}, std::nullopt},
        {"build", {"lib/", "scripts-3.12/"}, {"setup.cfg"}, std::nullopt},
        {"build", {"bdist.linux/", "notes.txt"}, {"pyproject.toml"}, std::nullopt},
        {"build", {}, {"pyproject.toml"}, std::nullopt},
        {"target", {"debug/.fingerprint/"}, {}, project::markerWrittenBy("debug/.fingerprint", "Cargo")},
        {"target", {"maven-status/"}, {}, project::markerWrittenBy("maven-status", "Maven")},
        {".build", {"debug.yaml"}, {}, project::markerWrittenBy("debug.yaml", "SwiftPM")},
        {"dist", {"builder-debug.yml"}, {}, project::markerWrittenBy("builder-debug.yml", "electron-builder")},
        {"dist", {"a.js", "a.js.map"}, {}, project::markerSourceMap("a.js.map")},
        {"dist", {"a.js.map"}, {}, std::nullopt},
        {"dist", {"x.txt.map", "x.txt"}, {}, std::nullopt},
        {"dist", {"assets/s.css", "assets/s.css.map"}, {}, project::markerSourceMap("assets/s.css.map")},
        {"out", {"production/"}, {".idea"}, project::markerWrittenBy("production", "IntelliJ IDEA")},
        {"out", {"production/"}, {}, std::nullopt},
        {"out", {"_next/"}, {}, project::markerWrittenBy("_next", "Next.js")},
        {"DerivedData", {"Build/Products/"}, {}, project::markerWrittenBy("Build/Products", "Xcode")},
        {".next", {"trace"}, {}, project::markerWrittenBy("trace", "Next.js")},
        {".nuxt", {"nuxt.json"}, {}, project::markerWrittenBy("nuxt.json", "Nuxt")},
        {".parcel-cache", {"lock.mdb"}, {}, project::markerWrittenBy("lock.mdb", "Parcel")},
        {".turbo", {"turbo-build.log"}, {}, project::markerWrittenBy("turbo-build.log", "Turborepo")},
        {".turbo", {"build.log"}, {}, std::nullopt},
        {"coverage", {"cobertura-coverage.xml"}, {}, project::markerWrittenByCoverageTool("cobertura-coverage.xml")},
        {"coverage", {"lcov.info", "clover.xml"}, {}, project::markerWrittenBy("lcov.info", "lcov")},
        {"htmlcov", {"status.json"}, {}, std::nullopt},
        {"htmlcov", {"status.json", "index.html"}, {}, project::markerWrittenBy("status.json", "coverage.py")},
        {"build in a Gradle project", {"tmp/"}, {"build.gradle"}, std::nullopt},
        {"src", {"CMakeCache.txt"}, {}, std::nullopt},
        {"src", {"CACHEDIR.TAG"}, {}, project::markerCacheDirTag()},
        {"build", {"CACHEDIR.TAG", "CMakeCache.txt"}, {}, project::markerCacheDirTag()},
    };
    // One home for every case, each case's project in a folder of its own.
    testing::FixtureTree tree;
    const ScanContext context = testing::makeContext(tree.path().string());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& testCase = cases[index];
        // The first row, for example, becomes "case0/p/build". The index keeps rows with the same
        // folder name apart.
        const std::string generated = "case" + std::to_string(index) + "/p/" + testCase.folder;
        // Created before the entries because one row has none, and its folder must still exist.
        tree.folder(generated);
        for (const auto& entry : testCase.entries) {
            const std::string rel = generated + "/" + entry;
            if (entry.ends_with("/")) {
                tree.folder(rel);
            } else {
                // Only the tag needs real content; the other markers are recognised by name, so
                // one byte will do.
                tree.file(rel, entry == "CACHEDIR.TAG" ? signature : "x");
            }
        }
        const std::string folder = tree.path(generated).string();
        // The streamed text names the folder, since the loop would otherwise not tell which row
        // failed.
        EXPECT_EQ(Provider::generatedFolderEvidence(folder, testCase.folder, testCase.projectNames, context),
                  testCase.expected)
            << testCase.folder << " with " << testCase.entries.size() << " entries";
    }
}

// Pins the bound on the search for source maps: a pair in the twentieth subfolder is found, one in
// the twenty-first is not.
TEST(GeneratedFolderEvidenceTest, SourceMapsAreSearchedInTheFirstTwentySubFolders) {
    testing::FixtureTree tree;
    // Creates d10 to d30, which is 21 folders. Two-digit numbers make name order equal to number
    // order, so d29 is the twentieth and d30 the twenty-first.
    for (int index = 10; index < 31; ++index) tree.folder("dist/d" + std::to_string(index));
    tree.file("dist/d30/a.mjs", "x");
    tree.file("dist/d30/a.mjs.map", "x");
    const ScanContext context = testing::makeContext(tree.path().string());
    EXPECT_EQ(Provider::sourceMapMarker(tree.path("dist").string(), context), std::nullopt);
    // Adding a pair in d29 turns the same call from no marker into a match, which shows that the
    // earlier nullopt came from the bound and not from the file types.
    tree.file("dist/d29/b.cjs", "x");
    tree.file("dist/d29/b.cjs.map", "x");
    EXPECT_EQ(Provider::sourceMapMarker(tree.path("dist").string(), context),
              project::markerSourceMap("d29/b.cjs.map"));
}

// The extension comparison is case-sensitive: App.dmg is listed and App.DMG is not. A folder such
// as Tool.app counts like a file and is reported without a slash.
TEST(GeneratedFolderEvidenceTest, ReleaseArtifactsCompareExtensionsExactly) {
    testing::FixtureTree tree;
    for (const char* name : {"App.dmg", "App.DMG", "Tool.app/", "x.AppImage", "notes.txt", "setup.exe"}) {
        const std::string rel = std::string("dist/") + name;
        if (rel.ends_with("/")) {
            tree.folder(rel);
        } else {
            tree.file(rel, "x");
        }
    }
    // The result is in byte order, with capitals before small letters, whatever the order of
    // creation: setup.exe was made last but comes before x.AppImage.
    EXPECT_EQ(Provider::releaseArtifacts(tree.path("dist").string()),
              (std::vector<std::string>{"App.dmg", "Tool.app", "setup.exe", "x.AppImage"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(Provider::releaseArtifacts(tree.path("missing").string()).empty());
}

}  // namespace
}  // namespace qm
