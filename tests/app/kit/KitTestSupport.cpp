/*
 * Supplies the Korean strings and the colour checks that the kit's widget tests draw on. A colour
 * check reads one rendered pixel from a host widget, works out the shade a translucent colour
 * should have on white, and compares the two within a tolerance. The functions share no state, so
 * a test can call them in any order.
 */
#include "tests/app/kit/KitTestSupport.h"

#include <cstdlib>

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace qm::testing {

std::unique_ptr<Localizer> kitLocalizer() {
    std::map<std::string, StringTable> tables;
    tables.emplace("ko", StringTable::fromEntries({
                             {"class.all", "전체"},
                             {"class.recreatable", "재생성 가능"},
                             {"class.reviewFirst", "먼저 검토"},
                             {"class.personal", "개인"},
                             {"class.personalBackup", "개인 자료 / 백업"},
                             {"class.protected", "보호됨"},
                             {"class.notInspected", "검사하지 않음"},
                             {"class.accessRequired", "접근 권한 필요"},
                             {"roomfind.checkbox.selected.a11y", "선택됨"},
                             {"roomfind.checkbox.partlySelected.a11y", "일부 선택됨"},
                             {"roomfind.checkbox.notSelected.a11y", "선택 안 됨"},
                             {"roomfind.tab.a11y", "%1$@, ⌘%2$@"},
                             {"roomfind.tab.all.help", "모든 분류 보기 (⌘1)"},
                             {"roomfind.tab.recreatable.help", "재생성 가능 항목만 보기 (⌘2)"},
                             {"roomfind.tab.reviewFirst.help", "먼저 검토할 항목만 보기 (⌘3)"},
                             {"roomfind.tab.personal.help", "개인 항목만 보기 (⌘4)"},
                             {"roomfind.tab.protected.help", "보호된 항목만 보기 (⌘5)"},
                             {"settings.protection.title", "보호 및 제외"},
                             {"settings.protection.subtitle",
                              "보호된 항목에는 확인란이 없습니다. 규칙을 끄는 것은 명시적인 선택이며 먼저 "
                              "묻습니다. 검사와 모든 삭제는 보호 여부를 다시 확인합니다."},
                             {"common.reviewDeletionPlan", "삭제 계획 검토"},
                             {"common.remove", "제거"},
                             {"common.cancel", "취소"},
                             {"common.clearSelection", "지우기"},
                             {"common.revealInFinder", "Finder에서 보기"},
                             {"roomfind.footer.selectRecommended", "추천 항목 선택"},
                             {"inspector.duplicate.location", "위치"},
                         }));
    return std::make_unique<Localizer>(std::vector<std::string>{"en"}, std::move(tables), std::nullopt);
}

// The point is in the control's own logical coordinates, and the host must be an ancestor of the
// control for mapTo to work. The whole host is grabbed, so whatever it paints behind a translucent
// control is part of the colour.
QColor pixelOf(QWidget& host, const QWidget& control, QPointF point) {
    const QImage image = host.grab().toImage();
    // On a high-density screen the image has more pixels than the widget has points. At a ratio of
    // 2, point (10, 5) in a control placed at (20, 30) is (30, 35) in the host and pixel (60, 70)
    // in the image.
    const qreal scale = image.devicePixelRatio();
    const QPointF inHost = QPointF(control.mapTo(&host, QPoint(0, 0))) + point;
    return image.pixelColor(static_cast<int>(inHost.x() * scale), static_cast<int>(inHost.y() * scale));
}

::testing::AssertionResult sameColour(const QColor& actual, const QColor& expected, int tolerance) {
    // One channel out of range is enough to fail, and the limit itself passes: with a tolerance of
    // 2, 100 matches 102 but not 103. Alpha is not compared.
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance &&
                      std::abs(actual.green() - expected.green()) <= tolerance &&
                      std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

QColor overWhite(const QColor& colour, qreal opacity) {
    // Black at an opacity of 0.25 gives 0 + 255 * 0.75 = 191.25, rounded to 191. The colour's own
    // alpha is ignored, and the result is opaque.
    const auto blend = [opacity](int channel) { return qRound(channel * opacity + 255 * (1 - opacity)); };
    return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

}  // namespace qm::testing
