/*
 * Draws a gallery of the kit's controls in English and Korean to check keyboard access, accessible
 * names and Hangul glyphs, and to save screenshots with focus frames. A shared walker builds and
 * shows a new gallery for each language and hands it to the test's own check. The last test starts
 * this same executable again with the screen scale doubled, since Qt reads that factor from the
 * environment at startup. The child's filter leaves out the scale test itself, so the child starts
 * no further process.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QPainter>
#include <QProcess>
#include <QTest>

#include "app/model/LanguageChoice.h"
#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/ui/kit/ControlGallery.h"
#include "tests/app/ui/kit/KitTestSupport.h"

namespace qm {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

QImage drawnText(const QString& text) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(Theme::bodyFont());
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The gallery shown in English, then in Korean.
void forEachLanguage(const std::function<void(LanguageChoice, testing::ControlGallery&)>& check) {
    // One localizer serves both passes and outlives each gallery. The language is set before the
    // gallery is built, so its texts start out in that language.
    auto localizer = testing::kitLocalizer();
    for (const auto language : {LanguageChoice::english, LanguageChoice::korean}) {
        SCOPED_TRACE(rawValue(language));
        localizer->setChoice(language);
        testing::ControlGallery gallery(*localizer);
        gallery.show();
        // A fatal assertion returns only from this helper. A window that never appears ends the
        // walk here, and a later language is skipped, whereas one inside `check` leaves just the
        // lambda and the walk goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
        check(language, gallery);
    }
}

TEST(KitGallery, TabReachesEveryControlInReadingOrderAndEachHasAName) {
    forEachLanguage([](LanguageChoice, testing::ControlGallery& gallery) {
        const auto problems = testing::keyboardAndAccessibilityProblems(gallery);
        EXPECT_TRUE(problems.empty()) << joined(problems);
    });
}

TEST(KitGallery, HangulDrawsAsLettersNotBoxes) {
    // Two missing glyphs draw the same box; two Hangul syllables differ.
    const QImage ga = drawnText(QStringLiteral("가")), na = drawnText(QStringLiteral("나"));
    EXPECT_NE(ga, na);
    // An empty string leaves the image plain white, so this fails if the syllable drew nothing at
    // all.
    EXPECT_NE(ga, drawnText(QString()));
}

TEST(KitGallery, ScreenshotsInEnglishAndKorean) {
    forEachLanguage([](LanguageChoice language, testing::ControlGallery& gallery) {
        // A widget gets keyboard focus only in the active window, so without this wait the focus
        // frames could be absent from the pictures.
        gallery.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&gallery));
        // When scale 2 is asked for, as in the child process below, the window must really have
        // it. Otherwise the suffix would be empty and the pictures would carry the names of the
        // normal ones.
        if (qgetenv("QT_SCALE_FACTOR") == "2") {
            EXPECT_EQ(gallery.devicePixelRatioF(), 2);
        }
        // Show the focus frames of a checkbox and of a primary button.
        gallery.findChild<ThemedButton*>()->setFocus(Qt::TabFocusReason);
        const std::string suffix = gallery.devicePixelRatioF() == 2 ? "@2x" : "";
        const auto path = testing::saveScreenshot(gallery, std::string(rawValue(language)), "kit-gallery" + suffix);
        // Reads the file back, so a picture that was not written or cannot be decoded fails the
        // test.
        EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
        gallery.findChild<ReviewCheckbox*>()->setFocus(Qt::TabFocusReason);
        testing::saveScreenshot(gallery, std::string(rawValue(language)), "kit-gallery-focus" + suffix);
    });
}

// The same drawings, checks and screenshots with every length doubled on the screen.
TEST(KitAtScaleTwo, PixelsGalleryAndScreenshotsHold) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(environment);
    // Puts the child's error stream in the same text as its test log, so a failure here shows
    // both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KitGallery.*:ReviewCheckbox.*:ThemedButton.*:ClassTabs.*:Card.*:Badges.*"});
    ASSERT_TRUE(child.waitForFinished(180'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code means little after a crash, so the summary line that gtest prints at the end
    // is required too.
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}

}  // namespace
}  // namespace qm
