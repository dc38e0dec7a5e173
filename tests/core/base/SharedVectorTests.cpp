/*
 * Checks SharedVector<std::string> against std::vector, which serves as the model for its
 * contents, equality, hash and growth. Copies start out sharing one set of elements, and an edit
 * to one copy must leave the others untouched. The tests therefore edit a copy and then look at
 * both sides, first on one thread and then on four that share one original.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/SharedVector.h"

namespace qm {
namespace {

using Texts = std::vector<std::string>;

// Each list is paired with every list, itself included, so 4 of the 16 comparisons expect
// equality. {"a", "b"} and {"b", "a"} have the same size and elements, so a comparison that
// ignored order would fail here.
TEST(SharedVector, ReadsComparesAndHashesAsTheVectorItWasMadeFrom) {
    const std::vector<Texts> lists{{}, {"a"}, {"a", "b"}, {"b", "a"}};
    for (const auto& first : lists) {
        const SharedVector<std::string> array(first);
        EXPECT_EQ(array.size(), first.size());
        EXPECT_EQ(array.empty(), first.empty());
        EXPECT_EQ(array.vector(), first);
        EXPECT_EQ(hashValue(array), hashValue(first));
        for (const auto& second : lists) EXPECT_EQ(array == SharedVector<std::string>(second), first == second);
    }
}

// The inner scope destroys the original before the last check, so the copy has to keep the shared
// elements alive by itself.
TEST(SharedVector, CopiesShareTheElementsAndOutliveTheOriginal) {
    SharedVector<std::string> copy;
    {
        const SharedVector<std::string> original{"a long text that is kept on the heap", "b"};
        copy = original;
        // copy is not const, so std::as_const is needed to reach the const data(). Access that
        // allows writing may give the copy elements of its own, and the addresses would then
        // differ.
        EXPECT_EQ(std::as_const(copy).data(), original.data());
    }
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(copy, (Texts{"a long text that is kept on the heap", "b"}));
}

// Each edit, made on a copy of a shared vector, changes the copy as it changes a std::vector and
// leaves the original as it was.
TEST(SharedVector, EditsChangeOnlyTheEditedCopy) {
    const Texts start{"a", "b", "c"};
    struct Case {
        const char* name;
        std::function<void(SharedVector<std::string>&)> edit;
        Texts expected;
    };
    // In the erase, remove_if and sort cases, begin() and end() are called on a vector that is
    // still shared. Both iterators have to point into the copy's own elements, whichever call runs
    // first.
    const std::vector<Case> cases{
        {"push_back", [](auto& v) { v.push_back("d"); }, {"a", "b", "c", "d"}},
        {"push_back of an own element", [](auto& v) { v.push_back(std::as_const(v)[0]); }, {"a", "b", "c", "a"}},
        {"emplace_back", [](auto& v) { v.emplace_back(2, 'x'); }, {"a", "b", "c", "xx"}},
        {"insert at the front", [](auto& v) { v.insert(v.begin(), "z"); }, {"z", "a", "b", "c"}},
        {"insert a range",
         [](auto& v) {
             // The braces form a list of two texts, which go in before "b" in the order written.
             v.insert(v.begin() + 1, {"x", "y"});
         },
         {"a", "x", "y", "b", "c"}},
        {"erase one", [](auto& v) { v.erase(v.begin() + 1); }, {"a", "c"}},
        {"erase all", [](auto& v) { v.erase(v.begin(), v.end()); }, {}},
        {"remove_if", [](auto& v) { v.erase(std::remove(v.begin(), v.end(), "b"), v.end()); }, {"a", "c"}},
        {"element assignment", [](auto& v) { v[2].assign(1, 'q'); }, {"a", "b", "q"}},
        {"back", [](auto& v) { v.back() += "!"; }, {"a", "b", "c!"}},
        {"sort", [](auto& v) { std::sort(v.begin(), v.end(), std::greater<>()); }, {"c", "b", "a"}},
        {"pop_back", [](auto& v) { v.pop_back(); }, {"a", "b"}},
        {"clear", [](auto& v) { v.clear(); }, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const SharedVector<std::string> original(start);
        // A fresh copy for each case, so every edit starts from shared elements.
        SharedVector<std::string> copy = original;
        test.edit(copy);
        EXPECT_EQ(copy, test.expected);
        EXPECT_EQ(copy.size(), test.expected.size());
        EXPECT_EQ(original, start);
    }
}

// A vector made whole holds no spare room; appends and erases in any order keep every element.
TEST(SharedVector, GrowsAndShrinksAsAVectorDoes) {
    EXPECT_EQ(SharedVector<std::string>({"a", "b", "c"}).capacity(), 3U);
    SharedVector<std::string> grown{"a", "b", "c"};
    Texts expected{"a", "b", "c"};
    // The 100 appends and 34 erases at the front (numbers 0, 3, ... 99) leave 69 elements.
    for (int number = 0; number < 100; ++number) {
        grown.push_back(std::to_string(number));
        expected.push_back(std::to_string(number));
        if (number % 3 == 0) {
            grown.erase(grown.begin());
            expected.erase(expected.begin());
        }
        ASSERT_EQ(grown, expected);
        ASSERT_GE(grown.capacity(), grown.size());
    }
}

// Copies of one vector, each edited on its own thread while the others read: every thread ends
// with its own edit, and the shared original is never written (the sanitizers watch).
TEST(SharedVector, CopiesEditedOnSeveralThreadsStayApart) {
    const SharedVector<std::string> original{"a long text that is kept on the heap", "b"};
    // Sized before the threads start, so each thread writes a slot of its own and the vector never
    // reallocates under them.
    std::vector<Texts> results(4);
    {
        // The end of this block joins the jthreads, which must happen before results is read
        // below.
        std::vector<std::jthread> threads;
        for (std::size_t index = 0; index < results.size(); ++index) {
            // index is captured by value because the loop goes on changing it while the threads
            // run.
            threads.emplace_back([&, index] {
                SharedVector<std::string> copy = original;
                copy.push_back(std::to_string(index));
                copy[0] += "!";
                results[index] = copy.vector();
            });
        }
    }
    for (std::size_t index = 0; index < results.size(); ++index) {
        EXPECT_EQ(results[index], (Texts{"a long text that is kept on the heap!", "b", std::to_string(index)}));
    }
    EXPECT_EQ(original, (Texts{"a long text that is kept on the heap", "b"}));
}

}  // namespace
}  // namespace qm
