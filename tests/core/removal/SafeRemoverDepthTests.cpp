#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/SafeRemover.h"
#include "support/AddressSanitizerRuntime.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::present;

// A chain of `depth` folders "d/d/d..." in `item`, a file at the bottom, and its manifest. Made
// through descriptors: the deepest paths are far longer than a path may be.
SafeRemover::Manifest makeDeepChain(const fs::path& item, int depth) {
    SafeRemover::Manifest manifest;
    manifest.emplace("", lstatIdentity(item));
    FileDescriptor folder(::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string key;
    for (int level = 0; level < depth; ++level) {
        key += key.empty() ? "d" : "/d";
        EXPECT_EQ(::mkdirat(folder.get(), "d", 0755), 0);
        manifest.emplace(key, fstatatIdentity(folder.get(), "d", key));
        folder = FileDescriptor(::openat(folder.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    FileDescriptor file(::openat(folder.get(), "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    manifest.emplace(key + "/bottom", fstatatIdentity(folder.get(), "bottom", key));
    return manifest;
}

// Runs `body` on a thread whose stack is `bytes` large, as a worker thread's may be.
void runOnStackOf(std::size_t bytes, const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attributes);
}

// The stack is a little more than the removal needs for itself (a folder listing's 32 KiB buffer
// among it, which the sanitizers may put on it), so a removal that recursed would overflow it
// long before the bottom: even at 100 bytes a level, 300 levels take 30 KiB more.
TEST(SafeRemovalDepth, RemovesADeepTreeOnASmallStack) {
    constexpr int depth = 300;
    testing::FixtureTree tree;
    const auto item = tree.folder("item");
    const auto manifest = makeDeepChain(item, depth);
    std::optional<RemovalStats> stats;
    runOnStackOf(64 * 1024,
                 [&] { stats = SafeRemover::removePermanently(item, lstatIdentity(item), manifest, tree.path()); });
    ASSERT_TRUE(stats);
    EXPECT_EQ(*stats, (RemovalStats{.filesRemoved = 1, .directoriesRemoved = depth + 1}));
    EXPECT_FALSE(present(item));
    EXPECT_TRUE(fs::is_empty(tree.path()));
}

// One descriptor stays open per level; running out of them stops the removal with an error.
TEST(SafeRemovalDepth, RunningOutOfDescriptorsIsAnError) {
    // The sanitizers probe memory through a pipe of their own, so with no descriptor left their
    // type check reports a false error before the removal's own error can be seen.
    if (testing::underAddressSanitizer) GTEST_SKIP() << "needs descriptors the sanitizer runtime takes for itself";
    testing::FixtureTree tree;
    const auto item = tree.folder("item");
    const auto manifest = makeDeepChain(item, 300);
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    rlimit lowered = limits;
    lowered.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::optional<FileSystemError> error;
    try {
        SafeRemover::removePermanently(item, lstatIdentity(item), manifest, tree.path());
    } catch (const FileSystemError& thrown) {
        error = thrown;
    }
    ::setrlimit(RLIMIT_NOFILE, &limits);
    ASSERT_TRUE(error);
    const auto* posix = std::get_if<FileSystemError::Posix>(&error->value());
    ASSERT_NE(posix, nullptr) << error->description();
    EXPECT_EQ(posix->code, EMFILE);
    EXPECT_TRUE(present(item / "d"));
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 1);  // no staging left
}

}  // namespace
}  // namespace qm
