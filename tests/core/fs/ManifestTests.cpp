#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/Manifest.h"

namespace qm {
namespace {

FileIdentity identityNumber(std::uint64_t number) {
    FileIdentity identity;
    identity.inode = number;
    identity.size = number * 3;
    return identity;
}

using Reference = std::map<std::string, FileIdentity>;

std::vector<std::pair<std::string, FileIdentity>> entriesOf(const Manifest& manifest) {
    std::vector<std::pair<std::string, FileIdentity>> entries;
    for (const auto& [path, identity] : manifest) entries.emplace_back(path, identity);
    return entries;
}

std::vector<std::pair<std::string, FileIdentity>> entriesOf(const Reference& reference) {
    return {reference.begin(), reference.end()};
}

// Every read of the manifest answers as the ordered map of the same paths does. Positions are
// compared as indices into the map's entries, found by bisection (a map's own distance walks).
void expectReadsLike(const Manifest& manifest, const Reference& reference, const std::vector<std::string>& probes) {
    ASSERT_EQ(manifest.size(), reference.size());
    const auto entries = entriesOf(reference);
    EXPECT_EQ(entriesOf(manifest), entries);
    const auto lowerBound = [&](const std::string& probe) {
        return std::partition_point(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first < probe; }) -
               entries.begin();
    };
    for (const std::string& probe : probes) {
        EXPECT_EQ(manifest.contains(probe), reference.contains(probe)) << probe;
        const auto bound = lowerBound(probe);
        const bool listed = bound < std::ssize(entries) && entries[static_cast<std::size_t>(bound)].first == probe;
        EXPECT_EQ(manifest.find(probe) - manifest.begin(), listed ? bound : std::ssize(entries)) << probe;
        EXPECT_EQ(manifest.lower_bound(probe) - manifest.begin(), bound) << probe;
    }
}

// Names whose order as parts of paths differs from their order alone: "-" and "." sort before
// "/", "0" after it, and bytes above 0x7f after everything.
const std::vector<std::string> trickyPaths{
    "", "a", "a-c", "a.txt", "a/b", "a/b/c", "a/b-", "a0", "ab", "b", "b/\xc3\xa9", "b/z", "b/\x7f", "a/ b", " "};

TEST(Manifest, ReadsInThePathOrderOfAnOrderedMap) {
    Manifest manifest;
    Reference reference;
    for (std::uint64_t number = 0; const std::string& path : trickyPaths) {
        EXPECT_TRUE(manifest.emplace(path, identityNumber(number)));
        reference.emplace(path, identityNumber(number++));
    }
    std::vector<std::string> probes = trickyPaths;
    probes.insert(probes.end(), {"a/", "a0/x", "a/b/", "c", "/", "a//b", "b/y"});
    expectReadsLike(manifest, reference, probes);
}

TEST(Manifest, AnEntryAddedAgainKeepsTheFirstIdentity) {
    Manifest manifest;
    EXPECT_TRUE(manifest.emplace("a/b", identityNumber(1)));
    EXPECT_FALSE(manifest.emplace("a/b", identityNumber(2)));
    EXPECT_EQ(manifest.at("a/b"), identityNumber(1));
    // A folder only passed through is no entry until it is added.
    EXPECT_FALSE(manifest.contains("a"));
    EXPECT_THROW(manifest.at("a"), std::out_of_range);
    EXPECT_TRUE(manifest.emplace("a", identityNumber(3)));
    EXPECT_EQ(manifest.size(), 2u);

    const std::uint32_t folder = manifest.addChild(Manifest::rootIndex, "c", identityNumber(4));
    manifest.addChild(folder, "d", identityNumber(5));
    // A name listed twice is read once, as first listed, and nothing inside the second is read.
    const std::uint32_t again = manifest.addChild(Manifest::rootIndex, "c", identityNumber(6));
    manifest.addChild(again, "e", identityNumber(7));
    EXPECT_EQ(manifest.at("c"), identityNumber(4));
    EXPECT_FALSE(manifest.contains("c/e"));
    EXPECT_EQ(manifest.size(), 4u);
    expectReadsLike(manifest, Reference{{"a", identityNumber(3)}, {"a/b", identityNumber(1)},
                                        {"c", identityNumber(4)}, {"c/d", identityNumber(5)}},
                    {"c/e", "c", "c/", "c0"});
}

TEST(Manifest, IdentitiesChangeInPlaceAndCopiesCompareByContent) {
    Manifest manifest{{"", identityNumber(1)}, {"x", identityNumber(2)}};
    // The identity found is the one held, not a copy that ends with the statement.
    const FileIdentity* held = &manifest.find("x")->second;
    manifest.emplace("y", identityNumber(3));
    EXPECT_EQ(*held, identityNumber(2));
    Manifest copy = manifest;
    EXPECT_EQ(copy, manifest);
    copy.at("x").size = 99;
    EXPECT_NE(copy, manifest);
    EXPECT_EQ(manifest.at("x"), identityNumber(2));
    const Manifest moved = std::move(copy);
    EXPECT_EQ(moved.at("x").size, 99u);
    EXPECT_NE(Manifest{}, manifest);
    EXPECT_EQ(Manifest{}, Manifest{});
}

// What a walk fills, beside the ordered map it must read as: both hold the root, and entries are
// added below the folders listed.
struct WalkFilling {
    struct Folder {
        std::uint32_t node;
        std::string path;
        bool shadow = false;  // a name listed again, or inside one: never read
    };

    WalkFilling() {
        manifest.emplace("", identityNumber(0));
        reference.emplace("", identityNumber(0));
    }

    Manifest manifest;
    Reference reference;
    std::vector<Folder> folders{{Manifest::rootIndex, ""}};
};

// A tree filled as a walk fills it, folder by folder in listing order, with names made by
// `randomName`, reads exactly as the ordered map of its paths.
void expectWalkOrderedFillingReadsAsTheOrderedMap(std::mt19937& random, const std::function<std::string()>& randomName) {
    WalkFilling filling;
    auto& [manifest, reference, folders] = filling;
    std::vector<std::string> probes;
    for (std::uint64_t number = 1; number < 20000; ++number) {
        const auto folder = folders[random() % folders.size()];
        const std::string name = randomName();
        const std::string path = folder.path.empty() ? name : folder.path + "/" + name;
        if (reference.contains(path)) continue;
        const std::uint32_t node = manifest.addChild(folder.node, name, identityNumber(number));
        reference.emplace(path, identityNumber(number));
        if (random() % 4 == 0) folders.push_back({node, path});
        if (random() % 100 == 0) probes.push_back(path);
        if (random() % 100 == 0) probes.push_back(path + "/");
        if (random() % 100 == 0) probes.push_back(path + "-");
    }
    expectReadsLike(manifest, reference, probes);
}

// Through several blocks of names and nodes; short names, and long ones that share their first
// bytes and differ around the eighth, where a folder's "/" falls among the bytes compared first.
TEST(Manifest, AWalkOrderedFillingReadsAsTheOrderedMap) {
    std::mt19937 random(7);
    const std::string alphabet = "ab-./0_z\xc3";
    const auto pick = [&](std::string_view characters) {
        const char character = characters[random() % characters.size()];
        return character == '/' ? '~' : character;
    };
    expectWalkOrderedFillingReadsAsTheOrderedMap(random, [&] {
        std::string name;
        const std::size_t length = 1 + random() % 6;
        for (std::size_t at = 0; at < length; ++at) name += pick(alphabet);
        return name;
    });
    expectWalkOrderedFillingReadsAsTheOrderedMap(random, [&] {
        std::string name = std::string("prefix\x01\xc3").substr(0, 4 + random() % 5);
        const std::size_t length = random() % 5;
        for (std::size_t at = 0; at < length; ++at) name += pick(std::string_view("a-.0\x01\xc3\0", 7));
        return name;
    });
}

// Entries a walk adds are indexed only when read. Filled with names listed twice (a broken
// folder listing) and read between additions, the manifest keeps exactly what indexing each
// entry as it came kept: the first of a name, nothing inside a later one, the count of those.
TEST(Manifest, EntriesIndexedWhenReadKeepTheFirstOfANameListedTwice) {
    std::mt19937 random(11);
    const auto randomName = [&] { return std::string(1, "abcd"[random() % 4]) + (random() % 3 == 0 ? "x" : ""); };
    WalkFilling filling;
    auto& [manifest, reference, folders] = filling;
    std::vector<std::string> probes;
    Manifest halfway;
    for (std::uint64_t number = 1; number < 6000; ++number) {
        const auto folder = folders[random() % folders.size()];
        const std::string name = randomName();
        const std::string path = folder.path.empty() ? name : folder.path + "/" + name;
        const std::uint32_t node = manifest.addChild(folder.node, name, identityNumber(number));
        const bool shadow = folder.shadow || reference.contains(path);
        if (!shadow) reference.emplace(path, identityNumber(number));
        if (random() % 3 == 0) folders.push_back({node, path, shadow});
        if (random() % 50 == 0) probes.push_back(path);
        if (number % 997 == 0) {
            ASSERT_EQ(manifest.size(), reference.size()) << number;
            EXPECT_EQ(manifest.contains(path), !shadow) << path;
        }
        if (number == 3000) halfway = manifest;
    }
    expectReadsLike(manifest, reference, probes);
    EXPECT_NE(halfway, manifest);
    EXPECT_EQ(halfway.size(), static_cast<std::size_t>(std::count_if(
        reference.begin(), reference.end(), [](const auto& entry) { return entry.second.inode <= 3000; })));
}

}  // namespace
}  // namespace qm
