/*
 * Scans a large fixture while the test thread keeps handling events, cancels part-way, and checks
 * that the bundles found so far stay. A stall detector runs alongside to bound the longest pause
 * of the event loop.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <string>

#include "app/plugins/PluginCleanerModel.h"
#include "support/qt/GuiStallDetector.h"
#include "tests/app/plugins/PluginTestHome.h"

namespace qm {
namespace {

constexpr std::size_t bundleCount = 10'000;

TEST(PluginScanLongWork, AScanOfTenThousandBundlesCancelledMidwayKeepsWhatItFound) {
    testing::PluginTestHome home;
    const PluginFormat formats[] = {PluginFormat::vst2, PluginFormat::vst3, PluginFormat::au, PluginFormat::clap};
    for (std::size_t index = 0; index < bundleCount; ++index) {
        // The four formats take turns, 2,500 bundles each.
        home.addBundle(formats[index % 4], "Plug-in " + std::to_string(index));
    }
    PluginCleanerModel& cleaner = *home.cleaner;
    // Made after the bundles are written, so that slow loop does not count as a stall.
    const testing::GuiStallDetector stalls;

    cleaner.scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleaner.bundles().size() >= 500; }, 120'000));
    cleaner.control()->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cleaner.isScanning(); }, 120'000));

    EXPECT_EQ(cleaner.state(), PluginCleanerModel::ScanState::cancelled);
    EXPECT_TRUE(cleaner.scannedAt());
    const std::size_t found = cleaner.bundles().size();
    // Bundles may still arrive between the wait and the cancel, so the count has bounds instead of
    // one value.
    EXPECT_GE(found, 500U);
    EXPECT_LT(found, bundleCount);
    // Nothing arrives once the scan has ended.
    QTest::qWait(300);
    EXPECT_EQ(cleaner.bundles().size(), found);
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
}

}  // namespace
}  // namespace qm
