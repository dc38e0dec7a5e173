#include <gtest/gtest.h>

#include "core/providers/DefaultProviders.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {
namespace {

TEST(DefaultProvidersTest, BuiltSourcesInRegistryOrderAndAFreshListEachCall) {
    const auto first = ProviderRegistry::defaultProviders();
    const auto second = ProviderRegistry::defaultProviders();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    const auto& all = ProviderRegistry::allDescriptors();
    for (std::size_t index = 0; index < first.size(); ++index) {
        EXPECT_NE(first[index], second[index]);
        EXPECT_EQ(first[index]->descriptor(), second[index]->descriptor());
        EXPECT_EQ(first[index]->descriptor(), all[index]);
    }
    EXPECT_EQ(first.front()->descriptor().id, ProviderID("browserCaches"));
}

}  // namespace
}  // namespace qm
