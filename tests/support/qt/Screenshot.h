#pragma once

#include <string>

class QPixmap;
class QWidget;

namespace qm::testing {

// Renders the widget as shown and writes it to <build>/screens/<language>/<name>.png for a
// person to look at; returns the file's path. Throws std::runtime_error when it cannot write.
std::string saveScreenshot(QWidget& widget, const std::string& language, const std::string& name);
// The same for a picture already made (a window with its sheet drawn over it).
std::string saveScreenshot(const QPixmap& picture, const std::string& language, const std::string& name);

}  // namespace qm::testing
