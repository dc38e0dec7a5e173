/*
 * Checks that the labels of Qt's standard dialog buttons follow the localizer's language, both
 * when the choice changes under an existing button box and when the session starts in Korean. The
 * string tables passed in are empty, so the expected labels do not come from them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "app/model/Localizer.h"
#include "app/model/QtStandardTexts.h"

namespace qm {
namespace {

// Widgets hear of a new translation through posted events.
QString cancelText(const QDialogButtonBox& buttons) {
    // A null receiver delivers the waiting LanguageChange events of all objects, so the label read
    // next is current although no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return buttons.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtStandardTextsTest, StandardButtonsFollowTheLanguageChoice) {
    Localizer localizer({"en-US"}, std::map<std::string, StringTable>{}, std::nullopt);
    QtStandardTexts texts(localizer);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(cancelText(buttons), "Cancel");

    localizer.setChoice(LanguageChoice::korean);
    EXPECT_EQ(cancelText(buttons), "취소");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), "저장");

    localizer.setChoice(LanguageChoice::english);
    EXPECT_EQ(cancelText(buttons), "Cancel");
}

TEST(QtStandardTextsTest, AKoreanSessionStartsWithKoreanButtons) {
    Localizer localizer({"ko-KR"}, std::map<std::string, StringTable>{}, std::nullopt);
    QtStandardTexts texts(localizer);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(cancelText(buttons), "취소");
}

}  // namespace
}  // namespace qm
