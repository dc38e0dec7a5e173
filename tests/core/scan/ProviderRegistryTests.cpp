#include <gtest/gtest.h>

#include "core/scan/ProviderRegistry.h"

namespace qm {
namespace {

TEST(ProviderRegistryTest, FifteenSourcesInRegistryOrder) {
    const std::vector<ProviderID> expected{"browserCaches",     "installers",        "developmentCaches",
                                           "projectEnvironments", "actionsRunner",   "docker",
                                           "simulators",        "deviceBackups",     "finalCut",
                                           "trash",             "archiveDuplicates", "largeLocations",
                                           "hiddenHomeCleanup", "hiddenHomeInventory", "assistantStorage"};
    EXPECT_EQ(ProviderRegistry::allProviderIDs(), expected);
    std::vector<ProviderID> descriptorIDs;
    for (const auto& descriptor : ProviderRegistry::allDescriptors()) descriptorIDs.push_back(descriptor.id);
    EXPECT_EQ(descriptorIDs, expected);
}

TEST(ProviderRegistryTest, SectionsAndPermissions) {
    std::vector<std::string> sections;
    for (const auto& descriptor : ProviderRegistry::allDescriptors()) {
        sections.push_back(descriptor.rulesSection);
        const Permission expected = descriptor.id == ProviderID("docker")          ? Permission::dockerRunning
                                    : descriptor.id == ProviderID("simulators")    ? Permission::developerTools
                                    : descriptor.id == ProviderID("deviceBackups") ? Permission::fullDiskAccess
                                                                                   : Permission::none;
        EXPECT_EQ(descriptor.requiredPermission, expected) << descriptor.id.rawValue;
        EXPECT_FALSE(descriptor.title.key.empty());
        EXPECT_TRUE(descriptor.title.arguments.empty());
        EXPECT_TRUE(descriptor.summary.arguments.empty());
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "HS",
                                                  "HI", "AS"}));
}

TEST(ProviderRegistryTest, TitlesAndSummariesComeFromTheCatalog) {
    const auto& all = ProviderRegistry::allDescriptors();
    EXPECT_EQ(all.front().title.key, "core.browser.source.title");
    EXPECT_EQ(all.front().title.english, "Browser & AI tool caches");
    EXPECT_EQ(all[11].title.english, "Large locations (read-only)");
    EXPECT_EQ(all[12].title.key, "core.hidden.cleanup.title");
    EXPECT_EQ(all[13].summary.key, "core.hidden.inventory.summary");
    EXPECT_EQ(all[14].title.key, "core.assistant.title");
    EXPECT_EQ(all[14].title.english, "Assistant storage");
    EXPECT_EQ(ProviderRegistry::descriptor("trash")->summary.english,
              "What is actually in your Trash, item by item. Emptying is a separate, permanent action; protected "
              "items stay protected even here.");
    EXPECT_FALSE(ProviderRegistry::descriptor("pluginCleaner").has_value());
}

TEST(ProviderDescriptorTest, EqualityAndHashingCoverEveryField) {
    const ProviderDescriptor base{"trash", LocalizedMessage("k.title", "Title", {}),
                                  LocalizedMessage("k.summary", "Summary", {}), Permission::none, "J"};
    const ProviderDescriptor same = base;
    EXPECT_EQ(base, same);
    EXPECT_EQ(std::hash<ProviderDescriptor>{}(base), std::hash<ProviderDescriptor>{}(same));
    ProviderDescriptor otherSummary = base;
    otherSummary.summary.english = "Summary!";
    EXPECT_NE(base, otherSummary);
    ProviderDescriptor otherPermission = base;
    otherPermission.requiredPermission = Permission::administrator;
    EXPECT_NE(base, otherPermission);
    EXPECT_NE(std::hash<ProviderDescriptor>{}(base), std::hash<ProviderDescriptor>{}(otherPermission));
}

}  // namespace
}  // namespace qm
