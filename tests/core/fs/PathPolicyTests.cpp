/*
 * Checks the path rules that decide what may be touched. Text-only tests feed tables of paths
 * through normalisation and the protection test, where a path that cannot be normalised counts as
 * protected. The symlink tests build real folders in a temporary tree and ask for the first link
 * on the way to a path, given a root whose own prefixes are skipped. There, an empty answer means
 * that no link was found, while a path that cannot be examined has to throw, so the two outcomes
 * stay distinct.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

TEST(PathPolicyNormalized, Table) {
    // An expected nullopt means the path is refused: relative, empty, holding a NUL byte or a ".."
    // component. Refusing ".." matters because dropping it by text, "/a/../b" to "/b", gives
    // another place when "a" is a link. The rows with a NUL pass an explicit length, since a plain
    // literal would end at that byte and test "/a" instead.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"relative/path", std::nullopt},
        {"", std::nullopt},
        {std::string("/a\0b", 4), std::nullopt},
        {"/a/../b", std::nullopt},
        {"/..", std::nullopt},
        {"/a/./b//c/", "/a/b/c"},
        {"///", "/"},
        {"/", "/"},
        {"/./.", "/"},
        {"/a/...", "/a/..."},
        {"/a/..b", "/a/..b"},
        {"/~/X", "/~/X"},
        // Paths already in normal form come back as they are; the others are rebuilt.
        {"/a/b", "/a/b"},
        {"/.a/b.", "/.a/b."},
        {"/a/.", "/a"},
        {"/a/", "/a"},
        {"/.", "/"},
        {"/a/..", std::nullopt},
        {std::string("/a/b\0", 5), std::nullopt},
        {"//a", "/a"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(PathPolicy::normalized(path), expected) << path;
}

TEST(PathPolicyProtected, Table) {
    // Rows come in near pairs that fix where a rule stops. "/Users" is protected but "/Users/ann"
    // is not, so that entry covers the folder alone, while "/usr/local/bin" is covered through a
    // folder above it. "/System2" shows that whole components are compared.
    // "/System/Volumes/Data/Users/ann/Library/Caches" is free although it starts with "/System",
    // because the data volume's prefix is dropped before comparing. Relative paths and paths with
    // ".." answer true, so bad input is never taken as free to remove.
    const std::pair<const char*, bool> cases[] = {
        {"/System/Volumes/Data", true},
        {"/System/Volumes/Data/System/Library", true},
        {"/System/Volumes/Data/Users/ann/Library/Caches", false},
        {"/System/Volumes/Data/Users", true},
        {"/System/Volumes/DataX/y", true},  // inside "/System"
        {"/System2", false},
        {"/usr/local/bin", true},
        {"/Users", true},
        {"/Library", true},
        {"/Users/ann", false},
        {"/Library/Caches", false},
        {"/private/var", true},
        {"/private/var/tmp", false},
        {"/private/var/folders/xy", true},
        {"/opt/homebrew/Cellar/x", true},
        {"/opt/homebrew/var", false},
        {"/Users/ann/Downloads/.Trashes/x", true},
        {"/Volumes/Disk/.Spotlight-V100", true},
        {"/Users/ann/.trashes", false},
        {"/Users/ann/Docker.raw.bak", false},
        {"/Users/ann/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", true},
        {"relative", true},
        {"/a/../Users/ann", true},
        {"/", true},
        {"//Users/", true},
        // Linux system locations, protected beside the macOS table.
        {"/etc/passwd", true},
        {"/boot", true},
        {"/proc/1", true},
        {"/sys/kernel", true},
        {"/run/user/1000", true},
        {"/lib64/ld.so", true},
        {"/var/lib/dpkg", true},
        {"/library", false},
        {"/home", true},
        {"/home/ann", false},
        {"/tmp", true},
        {"/tmp/work", false},
        {"/var/cache/apt", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(PathPolicy::isProtected(path), expected) << path;
}

TEST(PathPolicyProtected, TablesKeepTheirSizes) {
    // A deliberate change to a table has to be repeated here; an entry lost or added by accident
    // fails the test. The first and last prefix also fix the two ends of the order.
    EXPECT_EQ(PathPolicy::protectedPrefixes.size(), 21u);
    EXPECT_EQ(PathPolicy::protectedPrefixes.front(), "/System");
    EXPECT_EQ(PathPolicy::protectedPrefixes.back(), "/opt/homebrew/lib");
    EXPECT_EQ(PathPolicy::protectedNames.size(), 9u);
    EXPECT_EQ(PathPolicy::protectedExactPaths.size(), 7u);
}

// The first-byte and length screen before the set: every name, and names of its length or first
// byte, one byte off or in another case, answer as the set does.
TEST(PathPolicyProtected, NamesAnswerAsTheSetDoes) {
    std::vector<std::string> names{
        "",         ".", "D", ".vol", ".voL", ".vo", ".volx", "Docker.raw", "docker.raw", ".bin", std::string(70, '.'),
        "x.Trashes"};
    // For a name like ".Trashes" this adds the name itself, "Trashes", ".Trashesx" and ".Trashe".
    // The names must not be empty, or the size() - 1 below would wrap round.
    for (const std::string& name : PathPolicy::protectedNames) {
        names.push_back(name);
        names.push_back(name.substr(1));
        names.push_back(name + "x");
        names.push_back(name.substr(0, name.size() - 1));
        // Flipping bit 0x20 switches the case of an ASCII letter and turns any other byte into a
        // different one. With eight characters, positions 0, 4 and 7 change, so a screen that
        // looks only at the first byte or the length is caught out.
        for (const std::size_t at : {std::size_t{0}, name.size() / 2, name.size() - 1}) {
            std::string changed = name;
            changed[at] = static_cast<char>(changed[at] ^ 0x20);
            names.push_back(changed);
        }
    }
    for (const std::string& name : names) {
        // The plain set lookup is the reference, so the test needs no list of expected answers and
        // keeps working when names are added.
        EXPECT_EQ(PathPolicy::isProtectedName(name), PathPolicy::protectedNames.contains(name)) << name;
    }
}

// A removal's staging folder holds entries on their way out: no scan, plan or removal may take it
// or what it holds for an item of its own.
TEST(PathPolicyProtected, RemovalStagingFoldersAreProtectedWhereverTheyStand) {
    // The name counts only with its leading dot and exactly 16 digits after the last hyphen: 15 or
    // 17 make it an ordinary folder. The second row shows that whatever lies below such a folder
    // is covered too.
    const std::vector<std::pair<std::string, bool>> cases{
        {"/Users/ann/Library/Caches/.quillmoor-removal-0123456789abcdef", true},
        {"/Users/ann/Library/Caches/.quillmoor-removal-0123456789abcdef/3", true},
        {"/Users/ann/Library/Caches/.quillmoor-removal-0123456789abcde", false},
        {"/Users/ann/Library/Caches/quillmoor-removal-0123456789abcdef", false},
        {"/Users/ann/Library/Caches/.quillmoor-removal-0123456789abcdef0", false},
    };
    for (const auto& [path, isProtected] : cases) EXPECT_EQ(PathPolicy::isProtected(path), isProtected) << path;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own tree. root()
// only composes a path; the test has to create the folders it needs.
class SymlinkedComponent : public ::testing::Test {
protected:
    testing::FixtureTree tree;
    std::string root() const { return tree.path("Users/ann").string(); }
};

TEST_F(SymlinkedComponent, FindsTheLinkBelowTheRoot) {
    tree.folder("Users/ann/Library/real/x");
    tree.symlink("Users/ann/Library/link", "real");
    // The answer is the path of the link itself, not the full path that was asked about. The same
    // layout through "real" gives nothing, so it is the link that makes the difference.
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library/link/x", root()), root() + "/Library/link");
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library/real/x", root()), std::nullopt);
}

TEST_F(SymlinkedComponent, TheItemItselfCanBeTheLink) {
    tree.folder("Users/ann/Library");
    tree.symlink("Users/ann/Library/item", "/etc");
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library/item", root()), root() + "/Library/item");
}

TEST_F(SymlinkedComponent, RootAndItsAncestorsAreTrusted) {
    tree.folder("real/ann/Library");
    // "Users" now leads to "real", so the root "Users/ann" exists only through a link. The later
    // expectations name this link as the first one found, which holds only while no folder above
    // the tree is a link.
    tree.symlink("Users", "real");
    // "Users" is above the root: trusted as it is, never reported.
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library", root()), std::nullopt);
    // Without a trusted root every prefix is tested.
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library", "/"), tree.path("Users").string());
    // A root that cannot be normalised exempts nothing, so it acts like "/" rather than switching
    // the test off.
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/Library", "not a path"), tree.path("Users").string());
}

TEST_F(SymlinkedComponent, PrefixesOutsideTheRootAreTested) {
    tree.folder("Users/ann");
    tree.folder("Users/real");
    tree.symlink("Users/bob", "real");
    // The path shares "Users" with the root and then leaves it. Only prefixes that are the root or
    // lie above it are skipped, so "Users/bob" is still examined.
    EXPECT_EQ(PathPolicy::symlinkedComponent(tree.path("Users/bob/x").string(), root()),
              tree.path("Users/bob").string());
}

TEST_F(SymlinkedComponent, MissingPrefixEndsTheTest) {
    tree.folder("Users/ann");
    // A link further down cannot matter when its parent does not exist.
    EXPECT_EQ(PathPolicy::symlinkedComponent(root() + "/missing/link/x", root()), std::nullopt);
    // Here the root is missing as well, and that too is no link rather than an error.
    EXPECT_EQ(PathPolicy::symlinkedComponent(tree.path("gone/ann/x").string(), tree.path("gone/ann").string()),
              std::nullopt);
}

TEST_F(SymlinkedComponent, ErrorsAreThrown) {
    tree.file("Users/ann/file", 1);
    try {
        // FAIL returns from the test function, so if this call does not throw, the second case
        // below is not run.
        PathPolicy::symlinkedComponent("relative/x", root());
        FAIL() << "a relative path must throw";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::invalidPath("relative/x"));
    }
    try {
        PathPolicy::symlinkedComponent(root() + "/file/below", root());
        FAIL() << "a file in the middle must throw";
    } catch (const FileSystemError& error) {
        // The error names the path that could not be looked up, not the plain file above it that
        // caused the failure.
        EXPECT_EQ(error, FileSystemError::notADirectory(root() + "/file/below"));
    }
}

TEST_F(SymlinkedComponent, UnsearchableFolderIsAnErrorNotTheAbsenceOfALink) {
    tree.folder("Users/ann/closed/inner");
    // With mode 0700 only the owner may search the folder, so another user cannot look up "inner"
    // in it.
    tree.chmod("Users/ann/closed", 0700);
    const auto path = root() + "/closed/inner";
    // The lookup runs in a child without privileges, because root is not held back by permission
    // bits. All three outcomes come back as text: "link", "none" or the error's description.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            const auto link = PathPolicy::symlinkedComponent(path, root());
            return std::string(link ? "link" : "none");
        } catch (const FileSystemError& error) {
            return error.description();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Where the child keeps its privileges the lookup may well succeed, so the message is compared
    // only when they are dropped.
    if (testing::UnprivilegedChild::dropsPrivileges()) {
        EXPECT_EQ(outcome.value, "Access denied: " + path);
    }
}

}  // namespace
}  // namespace qm
