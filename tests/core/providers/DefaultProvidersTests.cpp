/*
 * Builds the default source list twice and checks both lists against the registry: the same
 * descriptors in the registry's order, held by separate objects.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/providers/DefaultProviders.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {
namespace {

TEST(DefaultProvidersTest, BuiltSourcesInRegistryOrderAndAFreshListEachCall) {
    const auto first = ProviderRegistry::defaultProviders();
    const auto second = ProviderRegistry::defaultProviders();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    const auto& ids = ProviderRegistry::allProviderIDs();
    // -1 lies below every index, so a first source found at position 0 still passes the strict
    // comparison. A repeated id would give the same position twice and fail it.
    std::ptrdiff_t previous = -1;
    for (std::size_t index = 0; index < first.size(); ++index) {
        EXPECT_NE(first[index], second[index]);
        EXPECT_EQ(first[index]->descriptor(), second[index]->descriptor());
        const auto& descriptor = first[index]->descriptor();
        EXPECT_EQ(descriptor, ProviderRegistry::descriptor(descriptor.id));
        // Sources not built yet leave gaps; the built ones keep the registry's order.
        const auto position = std::find(ids.begin(), ids.end(), descriptor.id) - ids.begin();
        EXPECT_GT(position, previous) << descriptor.id.rawValue;
        previous = position;
    }
    EXPECT_EQ(first.front()->descriptor().id, ProviderID("browserCaches"));
}

}  // namespace
}  // namespace qm
