/*
 * Checks how ProjectEnvironmentProvider walks the project roots, takes a folder for a project by
 * the marker entries in it, and offers its generated folders as candidates. ProjectRun holds the
 * fixture tree, the scope and the running processes; a test fills these first, because context()
 * reads them when the scan starts, then looks at locations() for the order or at in() for one
 * candidate. Most expected lists fix the order as well as the content. The remaining tests cover
 * the walk's limits: depth, skipped names, links, protection, closed folders, other volumes and
 * cancellation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
namespace project = L::core::project;

// Each call of context() builds a new context from the fields as they are then. A test that
// cancels therefore keeps one context in a variable, so that the control it cancels is the one its
// scan reads.
struct ProjectRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    ScanScope scope;
    std::vector<RunningProcess> processes;

    ProjectRun() {
        tree.folder("home");
        // The root is named but not created; it comes into being with the first file a test puts
        // below home/Code.
        scope.projectRoots = {"~/Code"};
    }
    std::string home() const { return tree.path("home").string(); }
    std::string code(const std::string& rest) const { return home() + "/Code/" + rest; }

    ScanContext context() const { return testing::makeContext(home(), scope, processes); }
    void scan(const ScanContext& context) { ProjectEnvironmentProvider().scan(context, emit()); }
    void scan() { scan(context()); }
    // Throws when there is no such candidate, and gives the first one when a location was reported
    // twice. The reference points into candidates, so a further scan on the same run can leave it
    // dangling.
    const Candidate& in(const std::string& rest) const { return at(code(rest)); }
};

TEST(ProjectEnvironmentProviderTest, DescriptorIsTheRegistrysEntry) {
    EXPECT_EQ(ProjectEnvironmentProvider().descriptor(), ProviderRegistry::descriptor("projectEnvironments"));
    // These sizes pin the provider's tables: adding or dropping an entry fails here until the
    // number is changed with it.
    EXPECT_EQ(ProjectEnvironmentProvider::projectMarkers().size(), 13u);
    EXPECT_EQ(ProjectEnvironmentProvider::skippedFolderNames().size(), 10u);
    EXPECT_EQ(ProjectEnvironmentProvider::markerTables().size(), 14u);
}

TEST(ProjectEnvironmentProviderTest, NestedProjectsWithARunningServerInside) {
    ProjectRun run;
    run.tree.file("home/Code/mono/package.json", "{}");
    run.tree.file("home/Code/mono/node_modules/vite/bin/vite.js", 100);
    run.tree.file("home/Code/mono/.venv/pyvenv.cfg", "home = /usr/bin");
    run.tree.file("home/Code/mono/src/index.ts", 10);
    run.tree.file("home/Code/mono/packages/app/package.json", "{}");
    run.tree.file("home/Code/mono/packages/app/dist/main.js", 10);
    // The source map is what shows dist to be build output. The build folder below holds a plain
    // text file instead and is left out.
    run.tree.file("home/Code/mono/packages/app/dist/main.js.map", 10);
    run.tree.file("home/Code/mono/packages/app/dist/App.dmg", 10);
    run.tree.file("home/Code/mono/packages/app/dist/App.zip", 10);
    run.tree.file("home/Code/mono/packages/app/__pycache__/m.pyc", 10);
    run.tree.file("home/Code/mono/packages/app/build/notes.txt", 10);  // no marker: never offered
    // A candidate of its project, never walked into: the project inside is not found.
    run.tree.file("home/Code/mono/packages/app/node_modules/inner/package.json", "{}");
    run.tree.file("home/Code/mono/packages/app/node_modules/inner/.tox/x", 1);
    const std::string server = run.code("mono/node_modules/vite/bin/vite.js");
    // Both processes run from the same file inside node_modules, and the first restriction names
    // pid 700, the first in the list. They have to be set before the scan, which takes its context
    // from these fields.
    run.processes = {testing::process(700, "node", server), testing::process(701, "node2", server)};
    run.scan();

    // The root project's candidates come before those of the project below it.
    EXPECT_EQ(run.locations(),
              (Strings{run.code("mono/.venv"), run.code("mono/node_modules"), run.code("mono/packages/app/__pycache__"),
                       run.code("mono/packages/app/dist"), run.code("mono/packages/app/node_modules")}));

    const Candidate& venv = run.in("mono/.venv");
    EXPECT_EQ(venv.name, project::venvName(".venv"));
    EXPECT_EQ(venv.group, "mono");
    EXPECT_EQ(venv.owner(), LocalizedMessage::verbatim("mono"));
    EXPECT_EQ(venv.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(venv.priority, Priority::checkDependencies);
    EXPECT_EQ(venv.inspection()->role, ContentRole::dependencyTree);
    EXPECT_EQ(venv.uncertainty(), (std::vector<LocalizedMessage>{project::uncertaintyPinnedEnvironment()}));
    // Comparing the whole list shows that this is the one entry: no build tool marker and no
    // process. Its detail names the project folder, not the environment itself.
    EXPECT_EQ(venv.evidence, (std::vector<Evidence>{{project::evidenceGeneratedFolder(),
                                                     LocalizedMessage::verbatim("~/Code/mono"),
                                                     {EvidenceSource::Rule{}},
                                                     Confidence::high,
                                                     RuleID("D1")}}));
    EXPECT_EQ(venv.consequence, project::consequenceEnvironment());
    EXPECT_EQ(venv.availableMethods,
              (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));

    const Candidate& modules = run.in("mono/node_modules");
    EXPECT_EQ(modules.name, LocalizedMessage::verbatim("node_modules"));
    EXPECT_EQ(modules.summary, project::nodeModulesSummary("mono"));
    // The process entry comes after the provider's rule entries, and its detail is the full path
    // the process runs from, so the user can tell which one to stop.
    EXPECT_EQ(modules.evidence.back(), (Evidence{L::core::dev::evidenceProcessRunningFromFolder(),
                                                 LocalizedMessage::verbatim(server),
                                                 {EvidenceSource::Process{}},
                                                 Confidence::high,
                                                 std::nullopt}));
    ASSERT_FALSE(modules.restrictions().empty());
    EXPECT_EQ(modules.restrictions()[0].message().english,
              "node (pid 700) is running from this folder. Stop it first.");
    // A running process blocks the choice of the folder, since deleting it would take files away
    // from under the server.
    EXPECT_FALSE(modules.isSelectable());

    // A bytecode cache is written again when needed, so it ranks as recreatable with no
    // uncertainty, unlike the environment above, which may hold pinned versions and asks for a
    // look first.
    const Candidate& cache = run.in("mono/packages/app/__pycache__");
    EXPECT_EQ(cache.itemClass, ItemClass::recreatable);
    EXPECT_EQ(cache.priority, Priority::reviewFirst);
    EXPECT_EQ(cache.inspection()->role, ContentRole::buildOutput);
    EXPECT_TRUE(cache.uncertainty().empty());
    EXPECT_EQ(cache.evidence[0].ruleID, RuleID("D3"));
    // The group is the nearest project, app, not mono, which encloses it.
    EXPECT_EQ(cache.group, "app");

    const Candidate& dist = run.in("mono/packages/app/dist");
    EXPECT_EQ(dist.consequence, project::consequenceBuildOutput());
    ASSERT_GE(dist.evidence.size(), 2u);
    EXPECT_EQ(dist.evidence[1].title, project::evidenceWrittenByBuildTool());
    // The evidence names the very file that gave the folder away, so the user can check the claim.
    EXPECT_EQ(dist.evidence[1].detail, project::markerSourceMap("main.js.map"));
    EXPECT_EQ(dist.evidence[1].ruleID, RuleID("D2"));
    // The artifacts are also items to review for the measurement; the source names them first.
    ASSERT_FALSE(dist.restrictions().empty());
    // Files such as App.dmg may be the one copy of a release, so the restriction lists them by
    // name, in name order and joined by commas.
    EXPECT_EQ(dist.restrictions()[0].message().english,
              "Contains release artifacts (App.dmg, App.zip). Review them separately.");
}

TEST(ProjectEnvironmentProviderTest, WhichTopLevelFoldersAreCandidates) {
    ProjectRun run;
    const std::string p = "home/Code/p/";
    run.tree.file(p + "pyproject.toml", "");
    // An environment is known by its pyvenv.cfg together with its name: venv-old and .venv311 both
    // pass, while the plain venv below lacks the file and does not.
    run.tree.file(p + "venv-old/pyvenv.cfg", "");
    run.tree.file(p + ".venv311/pyvenv.cfg", "");
    run.tree.file(p + "venv/bin/python", 1);  // no pyvenv.cfg
    run.tree.file(p + ".direnv/python-3.12/x", 1);
    run.tree.file(p + "Pods/x", 1);    // no Manifest.lock
    run.tree.file(p + ".cache/x", 1);  // no tag, no clangd
    // Both CMake entries are in build, yet the evidence checked below names CMakeCache.txt alone.
    run.tree.file(p + "build/CMakeFiles/x", 1);
    run.tree.file(p + "build/CMakeCache.txt", 1);
    run.tree.file(p + "coverage/clover.xml", 1);
    // A real node_modules folder needs no marker inside to be offered, so its absence from the
    // result comes from its being a link.
    run.tree.symlink(p + "node_modules", "venv");
    // A marker may lie deeper than the folder's own entries: this one is found at
    // debug/.fingerprint and reported with that relative path.
    run.tree.file(p + "target/debug/.fingerprint/x", 1);
    run.scan();
    // Within one project the candidates come in name order, by character value, which puts names
    // with a leading dot first.
    EXPECT_EQ(run.locations(), (Strings{run.code("p/.direnv"), run.code("p/.venv311"), run.code("p/build"),
                                        run.code("p/coverage"), run.code("p/target"), run.code("p/venv-old")}));
    EXPECT_EQ(run.in("p/.direnv").name, project::direnvName(".direnv"));
    EXPECT_EQ(run.in("p/build").evidence[1].detail, project::markerWrittenBy("CMakeCache.txt", "CMake"));
    EXPECT_EQ(run.in("p/coverage").evidence[1].detail, project::markerWrittenByCoverageTool("clover.xml"));
    EXPECT_EQ(run.in("p/target").evidence[1].detail, project::markerWrittenBy("debug/.fingerprint", "Cargo"));
    EXPECT_EQ(run.in("p/venv-old").name, project::venvName("venv-old"));
}

TEST(ProjectEnvironmentProviderTest, TheWalkKeepsToItsLimits) {
    ProjectRun run;
    // The third root lies inside the first. From ~/Code the folder a/b/c/d/e is at depth 5 and out
    // of reach; from ~/Code/a it is b/c/d/e, at depth 4, and is found. What both roots reach is
    // reported twice, not merged, and the missing root adds nothing.
    run.scope.projectRoots = {"~/Code", "~/Missing", "~/Code/a"};
    run.scope.excludedPaths = {"~/Code/excluded"};
    // Each project gets a __pycache__, which is offered without a marker inside, so a project that
    // was reached shows up as exactly one location for each walk that reaches it.
    const auto project = [&run](const std::string& rest) {
        run.tree.file("home/Code/" + rest + "/package.json", "{}");
        run.tree.file("home/Code/" + rest + "/__pycache__/x.pyc", 1);
    };
    project("a/b/c/d");          // depth 4: found
    project("a/b/c/d/e");        // depth 5: never listed
    project("excluded/p");       // excluded
    project("Library/p");        // skipped name
    project("x.app/p");          // package extension
    project("x.VST3/p");         // package extension, any case
    project("release.beta/p");   // an extension outside the package list
    project("build/p");          // build-output name
    project(".build-venv-x/p");  // environment prefix
    run.tree.file("home/Code/linked/package.json", "{}");
    // The link leads back to ~/Code itself. A walk that followed it would go round in a circle and
    // report the same projects again below link.
    run.tree.symlink("home/Code/link", "linked/..");
    // A ".git" file, a "Makefile" link and a "go.mod" folder each make a project.
    run.tree.file("home/Code/g/.git", "gitdir: elsewhere");
    run.tree.file("home/Code/g/.pytest_cache/x", 1);
    // The target does not exist, so the marker has to be recognised by the entry's name, without
    // opening it or following the link.
    run.tree.symlink("home/Code/m/Makefile", "nowhere");
    run.tree.file("home/Code/m/.mypy_cache/x", 1);
    run.tree.folder("home/Code/o/go.mod");
    run.tree.file("home/Code/o/.ruff_cache/x", 1);
    run.scan();
    EXPECT_EQ(run.locations(),
              (Strings{run.code("a/b/c/d/__pycache__"), run.code("g/.pytest_cache"), run.code("m/.mypy_cache"),
                       run.code("o/.ruff_cache"), run.code("release.beta/p/__pycache__"),
                       // The second root walks its own tree again, one level shallower.
                       run.code("a/b/c/d/__pycache__"), run.code("a/b/c/d/e/__pycache__")}));
}

TEST(ProjectEnvironmentProviderTest, BesideAWalkThatMeasuresForItTheFoldersGoInTheFileSystemsOrder) {
    ProjectRun run;
    Strings sorted;
    // Two-digit numbers keep name order and number order the same. Forty folders make it unlikely
    // that the file system lists them sorted by chance.
    for (int number = 10; number < 50; ++number) {
        const std::string name = "p-" + std::to_string(number);
        run.tree.file("home/Code/" + name + "/package.json", "{}");
        run.tree.file("home/Code/" + name + "/node_modules/x/index.js", 1);
        sorted.push_back(run.code(name + "/node_modules"));
    }
    Strings listed;
    // code("") ends in a slash, so the joined paths have the same form as the locations the scan
    // reports.
    for (const auto& entry : std::filesystem::directory_iterator(run.code("")))
        listed.push_back(entry.path().string() + "/node_modules");

    if (listed == sorted) GTEST_SKIP() << "this file system lists names sorted: the order shows nothing";

    run.scan();
    EXPECT_EQ(run.locations(), sorted);
    // The recorder keeps appending, so without this the second comparison would still hold the
    // forty locations of the first scan.
    run.candidates.clear();
    ScanContext context = run.context();
    // Having shared subtrees at all is what changes the order; the map of roles in it is empty.
    // Without them the folders go sorted by name, as the first scan shows.
    context.sharedSubtrees = std::make_shared<SharedSubtrees>(std::map<std::string, ContentRole, std::less<>>{});
    run.scan(context);
    EXPECT_EQ(run.locations(), listed);
}

// The projects of a root are walked on several threads: a scan cancelled at the first candidate
// sends nothing more, although later projects were walked meanwhile.
TEST(ProjectEnvironmentProviderTest, CancelledAtTheFirstCandidateTheRootSendsNoMore) {
    ProjectRun run;
    for (int number = 10; number < 50; ++number) {
        const std::string project = "home/Code/p-" + std::to_string(number);
        run.tree.file(project + "/package.json", "{}");
        run.tree.file(project + "/node_modules/x/index.js", 1);
    }
    const ScanContext context = run.context();
    // The callback has to cancel the control of the context in use. The first candidate is
    // recorded before the cancel, hence a count of 1 and not 0.
    testing::thrown<CancellationError>(
        [&] { ProjectEnvironmentProvider().scan(context, run.emitThenCancel(context.control)); });
    EXPECT_EQ(run.candidates.size(), 1u);
}

TEST(ProjectEnvironmentProviderTest, ProtectedProjectsAndWhatLiesBelowThemAreLeftAlone) {
    ProjectRun run;
    // The music profile protects the Splice folder and everything in it.
    run.tree.file("home/Splice/tool/package.json", "{}");
    run.tree.file("home/Splice/tool/__pycache__/x.pyc", 1);
    // A project in its own right below the protected one, with a folder that would be offered
    // elsewhere, as in the tests above. It shows that protection holds for the whole tree and not
    // just for its top.
    run.tree.file("home/Splice/tool/sub/Makefile", "");
    run.tree.file("home/Splice/tool/sub/.tox/x", 1);
    run.tree.file("home/Code/plain/Makefile", "");
    run.tree.file("home/Code/plain/build/CMakeCache.txt", "");
    // Naming the protected folder as a root does not lift its protection.
    run.scope.projectRoots = {"~/Splice", "~/Code"};
    run.scan();
    EXPECT_EQ(run.locations(), (Strings{run.code("plain/build")}));
}

TEST(ProjectEnvironmentProviderTest, AnUnlistableFolderIsPassedOverAndItsSiblingsWalked) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop to another user";
    ProjectRun run;
    run.tree.file("home/Code/closed/p/Makefile", "");
    run.tree.file("home/Code/closed/p/.tox/x", 1);
    run.tree.file("home/Code/open/Makefile", "");
    run.tree.file("home/Code/open/.tox/x", 1);
    // The owner keeps access and the unprivileged user has none, so the mode need not be put back
    // after the scan.
    run.tree.chmod("home/Code/closed", 0700);
    const auto outcome = testing::UnprivilegedChild().run([&] {
        run.scan();
        // The callback hands back one string, with ";" after each location. The exact comparison
        // below thus also shows that nothing from the closed folder came through.
        std::string joined;
        for (const auto& location : run.locations()) joined += location + ";";
        return joined;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, run.code("open/.tox") + ";");
}

TEST(ProjectEnvironmentProviderTest, AnotherVolumeIsNeverEntered) {
    ProjectRun run;
    run.tree.file("home/Code/here/Makefile", "");
    run.tree.file("home/Code/here/.tox/x", 1);
    // The mount point has to exist before the volume can be mounted on it.
    run.tree.folder("home/Code/mounted");
    const auto volume = testing::PrivateMount::smallVolume(run.code("mounted"));
    if (!volume.mounted()) GTEST_SKIP() << "cannot mount here";
    // Written after the mount, so these files lie on the other volume. Files put there earlier
    // would be on the home's own volume, hidden beneath the mount.
    run.tree.file("home/Code/mounted/there/Makefile", "");
    run.tree.file("home/Code/mounted/there/.tox/x", 1);
    run.scan();
    EXPECT_EQ(run.locations(), (Strings{run.code("here/.tox")}));
}

TEST(ProjectEnvironmentProviderTest, NoRootsNoEventsAndCancellingStops) {
    ProjectRun none;
    // An empty list of roots is a valid scope: the scan ends without throwing and offers nothing.
    none.scope.projectRoots = {};
    none.tree.file("home/Code/p/Makefile", "");
    none.scan();
    EXPECT_TRUE(none.candidates.empty());

    ProjectRun cancelled;
    cancelled.tree.file("home/Code/p/Makefile", "");
    cancelled.tree.file("home/Code/p/.tox/x", 1);
    const ScanContext context = cancelled.context();
    // Cancelled before the scan starts, so the provider has to notice it before it sends the .tox
    // folder it would otherwise offer. The scan throws instead of returning an empty result, which
    // would look like a home without projects.
    context.control->cancel();
    testing::thrown<CancellationError>([&] { cancelled.scan(context); });
    EXPECT_TRUE(cancelled.candidates.empty());
}

}  // namespace
}  // namespace qm
