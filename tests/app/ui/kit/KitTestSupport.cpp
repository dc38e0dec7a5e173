/*
 * Renders a widget to an image and reads single pixels from it, and supplies the colour comparison
 * and blending by which a test judges such a pixel.
 */
#include "tests/app/ui/kit/KitTestSupport.h"

#include <cstdlib>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "support/CheckoutPaths.h"

namespace qm::testing {

std::unique_ptr<Localizer> kitLocalizer() {
    return std::make_unique<Localizer>(std::vector<std::string>{"en"}, std::string(QM_BUNDLE_RESOURCES_DIR),
                                       std::nullopt);
}

QColor pixelOf(QWidget& host, const QWidget& control, QPointF point) {
    const QImage image = host.grab().toImage();
    // The grabbed image counts device pixels, while the point is in device-independent ones: with
    // the control at (20, 30), point (10, 5) and scale 2, the pixel read is (60, 70).
    const qreal scale = image.devicePixelRatio();
    const QPointF inHost = QPointF(control.mapTo(&host, QPoint(0, 0))) + point;
    return image.pixelColor(static_cast<int>(inHost.x() * scale), static_cast<int>(inHost.y() * scale));
}

::testing::AssertionResult sameColour(const QColor& actual, const QColor& expected, int tolerance) {
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance &&
                      std::abs(actual.green() - expected.green()) <= tolerance &&
                      std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

QColor overWhite(const QColor& colour, qreal opacity) {
    // Black at opacity 0.5 gives 127.5, which rounds to 128; the colour's own alpha is not read.
    const auto blend = [opacity](int channel) { return qRound(channel * opacity + 255 * (1 - opacity)); };
    return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

}  // namespace qm::testing
