#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/measure/Manifest.h"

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
        return std::partition_point(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry.first < probe; }) -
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
const std::vector<std::string> trickyPaths{"",   "a", "a-c",        "a.txt", "a/b",    "a/b/c", "a/b-", "a0",
                                           "ab", "b", "b/\xc3\xa9", "b/z",   "b/\x7f", "a/ b",  " "};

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
    expectReadsLike(
        manifest,
        Reference{
            {"a", identityNumber(3)}, {"a/b", identityNumber(1)}, {"c", identityNumber(4)}, {"c/d", identityNumber(5)}},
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

// An empty manifest, a copy of one and one moved from hold no storage until filled: each reads as
// empty and fills as a new one does, by path and by a walk's children.
TEST(Manifest, EmptyAndMovedFromManifestsReadAndFillAsNewOnes) {
    const Manifest full{{"", identityNumber(1)}, {"x", identityNumber(2)}};
    Manifest movedFrom{{"a", identityNumber(5)}};
    const Manifest taken = std::move(movedFrom);
    ASSERT_EQ(taken.size(), 1u);
    Manifest empty;
    const Manifest emptyCopy = empty;
    // NOLINTNEXTLINE(bugprone-use-after-move): a manifest moved from is empty and usable
    for (Manifest* manifest : {&empty, &movedFrom}) {
        expectReadsLike(*manifest, {}, trickyPaths);
        EXPECT_THROW((void)manifest->at(""), std::out_of_range);
        EXPECT_EQ(*manifest, emptyCopy);
        EXPECT_TRUE(manifest->emplace("", identityNumber(1)));
        const std::uint32_t folder = manifest->addChild(Manifest::rootIndex, "x", identityNumber(2));
        manifest->addChild(folder, "y", identityNumber(3));
        expectReadsLike(*manifest, {{"", identityNumber(1)}, {"x", identityNumber(2)}, {"x/y", identityNumber(3)}},
                        trickyPaths);
        EXPECT_NE(*manifest, full);
    }
    Manifest byChild;
    byChild.addChild(Manifest::rootIndex, "x", identityNumber(2));
    expectReadsLike(byChild, {{"x", identityNumber(2)}}, trickyPaths);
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
void expectWalkOrderedFillingReadsAsTheOrderedMap(std::mt19937& random,
                                                  const std::function<std::string()>& randomName) {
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
    EXPECT_EQ(halfway.size(),
              static_cast<std::size_t>(std::count_if(reference.begin(), reference.end(),
                                                     [](const auto& entry) { return entry.second.inode <= 3000; })));
}

// The plain way of keeping what a manifest reads: each node placed as it comes, a name its folder
// holds already, or any name inside such a one, never read. Nodes are numbered as the manifest's.
struct PlainManifest {
    struct Node {
        std::size_t folder;
        std::string path;
        bool shadow;
        bool present;
    };
    std::vector<Node> nodes{{0, "", false, false}};
    std::map<std::pair<std::size_t, std::string>, std::size_t> named;
    Reference reference;

    std::size_t add(std::size_t folder, const std::string& name) {
        const Node& parent = nodes[folder];
        const bool shadow = parent.shadow || named.contains({folder, name});
        if (!shadow) named.emplace(std::pair{folder, name}, nodes.size());
        nodes.push_back({folder, folder == 0 ? name : parent.path + "/" + name, shadow, false});
        return nodes.size() - 1;
    }
    std::size_t addChild(std::size_t folder, const std::string& name, const FileIdentity& identity) {
        const std::size_t node = add(folder, name);
        nodes[node].present = true;
        if (!nodes[node].shadow) reference.emplace(nodes[node].path, identity);
        return node;
    }
    bool emplace(const std::string& path, const FileIdentity& identity) {
        std::size_t node = 0;
        // "" is the root; every "/" parts two names, empty ones too.
        for (std::size_t begin = 0, end = 0; !path.empty() && end != std::string::npos; begin = end + 1) {
            end = path.find('/', begin);
            std::string name = path.substr(begin, end == std::string::npos ? end : end - begin);
            const auto found = named.find({node, name});
            node = found != named.end() ? found->second : add(node, name);
        }
        if (nodes[node].present || nodes[node].shadow) return false;
        nodes[node].present = true;
        reference.emplace(nodes[node].path, identity);
        return true;
    }
};

// How a manifest is first read after entries were added: each makes a different part first
// (the order and count, the index of names, the ranks of found entries, or all in a copy).
enum class FirstRead { size, iteration, find, lowerBound, copy };

// Settles the order through pieces run on three threads, each taking the next piece not begun;
// gives how many pieces there were (0 when the manifest kept the work to itself).
std::size_t settleOnThreads(const Manifest& manifest) {
    std::size_t shared = 0;
    manifest.settleOrder([&](std::size_t pieces, const std::function<void(std::size_t)>& piece) {
        shared = pieces;
        std::atomic<std::size_t> next = 0;
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 3; ++thread) {
            threads.emplace_back([&] {
                for (std::size_t at; (at = next++) < pieces;) piece(at);
            });
        }
    });
    return shared;
}

// Filled at random by addChild and emplace alike, with names listed twice, entries added below
// such names and below folders only passed through, names sharing their first bytes (around the
// eighth), bytes above 0x7f and "/"-neighbours, and read first in `firstRead`'s way after each
// batch, the manifest reads exactly as the plain way does.
void expectMixedFillingReadsAsThePlainWay(FirstRead firstRead, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::vector<std::string> stems{"", "", "abcdefg", "shared-prefix", "x"};
    const std::string tails = "a-.0~\x7f\xc3 ";
    const auto randomName = [&] {
        std::string name = stems[random() % stems.size()];
        for (std::size_t length = random() % 3 + (name.empty() ? 1 : 0); length > 0; --length) {
            name += tails[random() % tails.size()];
        }
        return name;
    };
    Manifest manifest;
    PlainManifest plain;
    std::vector<std::string> probes{"", "x", "x/", "abcdefg"};
    std::vector<std::pair<Manifest, Reference>> copies;
    std::uint64_t number = 0;
    for (int batch = 0; batch < 8; ++batch) {
        for (int step = 0; step < 300; ++step) {
            ++number;
            if (random() % 8 == 0) {
                std::string path = randomName();
                for (std::size_t depth = random() % 3; depth > 0; --depth) path.append("/").append(randomName());
                if (random() % 20 == 0) path.clear();
                const bool added = plain.emplace(path, identityNumber(number));
                EXPECT_EQ(manifest.emplace(path, identityNumber(number)), added) << path;
                if (random() % 4 == 0) probes.push_back(path);
                continue;
            }
            const std::size_t folder = random() % 3 == 0 ? 0 : random() % plain.nodes.size();
            const std::string name = randomName();
            const auto node = manifest.addChild(static_cast<std::uint32_t>(folder), name, identityNumber(number));
            EXPECT_EQ(node, plain.addChild(folder, name, identityNumber(number)));
            if (random() % 40 == 0) probes.push_back(plain.nodes[node].path);
            if (random() % 80 == 0) probes.push_back(plain.nodes[node].path + "/");
        }
        const std::string& probe = probes[random() % probes.size()];
        switch (firstRead) {
            case FirstRead::size:
                EXPECT_EQ(manifest.size(), plain.reference.size());
                break;
            case FirstRead::iteration:
                EXPECT_EQ(entriesOf(manifest), entriesOf(plain.reference));
                break;
            case FirstRead::find:
                EXPECT_EQ(manifest.find(probe) == manifest.end(), !plain.reference.contains(probe)) << probe;
                break;
            case FirstRead::lowerBound:
                EXPECT_EQ(manifest.lower_bound(probe) - manifest.begin(),
                          std::distance(plain.reference.begin(), plain.reference.lower_bound(probe)))
                    << probe;
                break;
            case FirstRead::copy:
                copies.emplace_back(manifest, plain.reference);
                break;
        }
        expectReadsLike(manifest, plain.reference, probes);
    }
    for (const auto& [copy, reference] : copies) expectReadsLike(copy, reference, probes);
}

TEST(Manifest, AMixedFillingReadsAsThePlainWayWhicheverReadComesFirst) {
    const std::vector<std::pair<FirstRead, const char*>> cases{{FirstRead::size, "size"},
                                                               {FirstRead::iteration, "iteration"},
                                                               {FirstRead::find, "find"},
                                                               {FirstRead::lowerBound, "bound"},
                                                               {FirstRead::copy, "copy"}};
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        for (const auto& [firstRead, name] : cases) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            expectMixedFillingReadsAsThePlainWay(firstRead, seed);
        }
    }
}

// A manifest large enough to order its folders on several threads, filled as a walk fills it
// with "/"-neighbours and now and then a name listed twice, reads as the plain way does: each
// thread marks and drops the repeated names of its own folders.
TEST(Manifest, AnOrderSettledOnSeveralThreadsReadsAsThePlainWay) {
    std::mt19937 random(7);
    const std::vector<std::string> tails{"", "-", ".x", "0", " ", "\xc3\xa9"};
    Manifest manifest;
    PlainManifest plain;
    std::vector<std::string> probes{"", "n1", "n1/"};
    std::string name;
    for (std::uint64_t number = 1; number <= 40000; ++number) {
        const std::size_t folder = random() % 4 == 0 ? 0 : random() % plain.nodes.size();
        if (random() % 50 != 0) name = fmt::format("n{}{}", random() % 1000, tails[random() % tails.size()]);
        const auto node = manifest.addChild(static_cast<std::uint32_t>(folder), name, identityNumber(number));
        EXPECT_EQ(node, plain.addChild(folder, name, identityNumber(number)));
        if (number % 1000 == 0) probes.push_back(plain.nodes[node].path);
    }
    EXPECT_GT(settleOnThreads(manifest), 1U) << "not shared out";
    expectReadsLike(manifest, plain.reference, probes);
}

// A name listed again beside a folder only passed through (which has no entry of its own) or
// beside an entry added by path: the first is kept, whichever part is made first.
TEST(Manifest, ANameListedAgainBesideAFolderOnlyPassedThroughKeepsTheFirst) {
    for (const bool findFirst : {false, true}) {
        SCOPED_TRACE(findFirst ? "found first" : "ordered first");
        Manifest manifest;
        manifest.emplace("a/b", identityNumber(1));
        const std::uint32_t c = manifest.addChild(Manifest::rootIndex, "c", identityNumber(3));
        const std::uint32_t f = manifest.addChild(Manifest::rootIndex, "f", identityNumber(6));
        manifest.emplace("f/d", identityNumber(4));
        manifest.addChild(Manifest::rootIndex, "a", identityNumber(2));
        manifest.addChild(c, "e", identityNumber(5));
        manifest.addChild(f, "d", identityNumber(8));
        manifest.addChild(f, "g", identityNumber(7));
        if (findFirst) {
            EXPECT_FALSE(manifest.contains("a"));
        }
        expectReadsLike(manifest,
                        Reference{{"a/b", identityNumber(1)},
                                  {"c", identityNumber(3)},
                                  {"c/e", identityNumber(5)},
                                  {"f", identityNumber(6)},
                                  {"f/d", identityNumber(4)},
                                  {"f/g", identityNumber(7)}},
                        {"a", "a/b", "f/d", "f/g"});
    }
}

// An identity's address stays valid in a copy that grows past its last block, as in the original.
TEST(Manifest, IdentitiesStayInPlaceInACopyThatGrows) {
    Manifest manifest;
    for (std::uint64_t number = 0; number < 100; ++number) {
        manifest.addChild(Manifest::rootIndex, std::to_string(number), identityNumber(number));
    }
    Manifest copy = manifest;
    const FileIdentity* held = &copy.find("99")->second;
    for (std::uint64_t number = 100; number < 20000; ++number) {
        copy.addChild(Manifest::rootIndex, std::to_string(number), identityNumber(number));
    }
    EXPECT_EQ(held, &copy.find("99")->second);
    EXPECT_EQ(copy.size(), 20000u);
    EXPECT_EQ(manifest.size(), 100u);
}

// Blocks grow in size at first: entries on both sides of every block's edge keep their address
// and their identity while the manifest grows past them.
TEST(Manifest, IdentitiesStayInPlaceAcrossTheEdgesOfGrowingBlocks) {
    Manifest manifest;
    std::vector<std::pair<std::uint64_t, const FileIdentity*>> held;
    std::uint64_t edge = 16;
    for (std::uint64_t number = 1; number < 20000; ++number) {
        manifest.addChild(Manifest::rootIndex, std::to_string(number), identityNumber(number));
        if (number + 1 == edge || number == edge) {
            held.emplace_back(number, &manifest.find(std::to_string(number))->second);
        }
        if (number == edge) edge = edge < 8192 ? edge * 2 : edge + 8192;
    }
    ASSERT_EQ(held.size(), 22u);
    for (const auto& [number, identity] : held) {
        SCOPED_TRACE(number);
        EXPECT_EQ(identity, &manifest.find(std::to_string(number))->second);
        EXPECT_EQ(*identity, identityNumber(number));
    }
}

// Names are kept in blocks that grow at first: long names that do not fit what is left of a block,
// one as long as a name may be, and short ones between them read back whole, each at its path.
TEST(Manifest, NamesLongerThanTheFirstBlocksReadBackWhole) {
    Manifest manifest;
    Reference reference;
    std::vector<std::string> names;
    for (const std::size_t length : {3000u, 3000u, 1u, 5000u, 9000u, 2u, 20000u, 65535u, 40000u, 3u, 65535u}) {
        names.push_back(std::string(length - 1, static_cast<char>('a' + names.size())) + "z");
    }
    for (std::uint64_t number = 0; number < names.size(); ++number) {
        manifest.addChild(Manifest::rootIndex, names[number], identityNumber(number + 1));
        reference.emplace(names[number], identityNumber(number + 1));
    }
    std::vector<std::string> probes = names;
    probes.push_back(names.front() + "-");
    expectReadsLike(manifest, reference, probes);
}

// Several threads reading a manifest whose order, index and ranks are not made yet each see the
// same answers.
TEST(Manifest, ReadsFromSeveralThreadsAtOnceAgree) {
    std::mt19937 random(5);
    WalkFilling filling;
    auto& [manifest, reference, folders] = filling;
    for (std::uint64_t number = 1; number < 5000; ++number) {
        const auto folder = folders[random() % folders.size()];
        const std::string name = std::to_string(random() % 1000);
        const std::string path = folder.path.empty() ? name : folder.path + "/" + name;
        if (reference.contains(path)) continue;
        const std::uint32_t node = manifest.addChild(folder.node, name, identityNumber(number));
        reference.emplace(path, identityNumber(number));
        if (random() % 4 == 0) folders.push_back({node, path});
    }
    const auto entries = entriesOf(reference);
    const Manifest& shared = manifest;  // clang before 16 captures no structured binding
    std::vector<std::thread> readers;
    std::vector<int> agreed(4, 0);
    for (std::size_t reader = 0; reader < agreed.size(); ++reader) {
        readers.emplace_back([&, reader] {
            bool same = true;
            for (std::size_t at = reader; at < entries.size(); at += 97) {
                const auto found = shared.find(entries[at].first);
                same = same && found != shared.end() && found - shared.begin() == static_cast<std::ptrdiff_t>(at) &&
                       found->second == entries[at].second;
            }
            agreed[reader] = same && shared.size() == entries.size() ? 1 : 0;
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(agreed, std::vector<int>(4, 1));
}

}  // namespace
}  // namespace qm
