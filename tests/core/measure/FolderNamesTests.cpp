#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/measure/FolderNames.h"

namespace qm {
namespace {

// Each folder's names as taken from one collector reused from folder to folder, an empty folder
// between them: the names come back in order, each followed by its NUL and with no identity yet,
// and stay where they are with the identities set when the list is moved, which leaves the list
// moved from empty.
TEST(FolderNames, KeepsEachFolderNamesInOrderFromOneReusedCollector) {
    const std::vector<std::vector<std::string>> folders{
        {"a", "a name longer than the sixteen bytes a string keeps in place", "\xff\xfe", "."},
        {},
        {std::string(255, 'x'), "b", "b", "c.d"},
    };
    FolderNames::Collector collector;
    std::vector<std::string_view> views{"left from before"};
    for (const std::vector<std::string>& folder : folders) {
        for (const std::string& name : folder) collector.add(name);
        EXPECT_EQ(collector.size(), folder.size());
        FolderNames taken = collector.take();
        EXPECT_EQ(collector.size(), 0U);
        const char* first = taken.size() == 0 ? nullptr : taken.cString(0);
        for (std::size_t index = 0; index < taken.size(); ++index) {
            EXPECT_FALSE(taken.identity(index).has_value());
            if (index % 2 == 0) taken.identity(index) = FileIdentity{.inode = index + 1, .birthTime = 2.5};
        }
        const FolderNames names = std::move(taken);
        EXPECT_EQ(taken.size(), 0U) << "moved from";
        ASSERT_EQ(names.size(), folder.size());
        names.viewsInto(views);
        ASSERT_EQ(views.size(), folder.size());
        if (first != nullptr) {
            EXPECT_EQ(names.cString(0), first);
        }
        for (std::size_t index = 0; index < folder.size(); ++index) {
            EXPECT_EQ(names[index], folder[index]);
            EXPECT_EQ(views[index], folder[index]);
            EXPECT_EQ(std::strlen(names.cString(index)), folder[index].size());
            EXPECT_EQ(std::string_view(names.cString(index)), folder[index]);
            if (index % 2 == 0) {
                EXPECT_EQ(names.identity(index), (FileIdentity{.inode = index + 1, .birthTime = 2.5}));
            } else {
                EXPECT_FALSE(names.identity(index).has_value());
            }
        }
    }
}

}  // namespace
}  // namespace qm
