#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QColor>
#include <QPointF>

#include "app/model/Localizer.h"

class QWidget;

namespace qm::testing {

// A localizer that speaks English first and Korean from the string table the bundle ships.
std::unique_ptr<Localizer> kitLocalizer();

// The colour of a control's point (in its own device-independent pixels) as its shown host draws
// it, whatever the screen's scale.
QColor pixelOf(QWidget& host, const QWidget& control, QPointF point);

// Equal within `tolerance` per channel (antialiasing and blending round).
::testing::AssertionResult sameColour(const QColor& actual, const QColor& expected, int tolerance = 2);

// `colour` at `opacity` over white.
QColor overWhite(const QColor& colour, qreal opacity);

}  // namespace qm::testing
