#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <QTest>

#include "app/model/AppModel.h"
#include "support/qt/GuiStallDetector.h"

namespace qm::testing {

// Tests of model actions that run on workers: the GUI thread must never wait on them.
class ModelFlowTest : public ::testing::Test {
protected:
    // Watching starts once the test's model is made: making it reads the stores on this thread.
    void SetUp() override { stalls_.emplace(); }
    void TearDown() override { EXPECT_LT(stalls_->longestGap(), GuiStallDetector::longestAllowedGap); }

    // Starts the action and waits, with the event loop running, until it says it is done.
    static bool finishes(const std::function<void(AppModel::Done)>& start) {
        bool done = false;
        start([&done] { done = true; });
        return QTest::qWaitFor([&done] { return done; }, 30'000);
    }

    // Replaces a store's file behind its back.
    static void writeText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::trunc) << text;
    }

private:
    std::optional<GuiStallDetector> stalls_;
};

}  // namespace qm::testing
