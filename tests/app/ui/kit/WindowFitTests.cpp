/*
 * Gives five screen areas to the window fitting code and checks the content size and the minimum
 * size it returns, with the same preferred size, minimum and title bar throughout.
 */
#include <gtest/gtest.h>

#include "app/ui/kit/WindowFit.h"

namespace qm {
namespace {

TEST(WindowFitTest, APreferredSizeThatDoesNotFitTakesTheScreensFreeArea) {
    const QSize preferred{1440, 900};
    const QSize minimum{1200, 680};
    // The title bar takes 30 of the height and no width. A 1366 by 740 area leaves 710 for the
    // content, so 1440 by 900 becomes 1366 by 710, while 1440 by 930 just fits. At 1024 by 600 the
    // minimum shrinks too, to 1024 by 570.
    const QSize title{0, 30};
    struct Case {
        QRect available;
        QSize size;
        QSize minimum;
    };
    for (const Case& test : std::initializer_list<Case>{
             {{0, 0, 1920, 1050}, {1440, 900}, {1200, 680}},
             {{0, 0, 1440, 930}, {1440, 900}, {1200, 680}},
             {{0, 0, 1366, 740}, {1366, 710}, {1200, 680}},
             // A 1200 by 680 screen with a panel: the whole window on it, the content shorter.
             {{0, 28, 1200, 652}, {1200, 622}, {1200, 622}},
             {{0, 0, 1024, 600}, {1024, 570}, {1024, 570}},
         }) {
        const WindowFit fit = WindowFit::on(test.available, title, preferred, minimum);
        EXPECT_EQ(fit.size, test.size) << test.available.width() << "x" << test.available.height();
        EXPECT_EQ(fit.minimum, test.minimum) << test.available.width() << "x" << test.available.height();
    }
}

}  // namespace
}  // namespace qm
