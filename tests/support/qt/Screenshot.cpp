/*
 * Grabs a widget into a pixmap and writes it as a PNG in a folder per language, which is made on
 * demand.
 */
#include "support/qt/Screenshot.h"

#include <stdexcept>

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qm::testing {

std::string saveScreenshot(QWidget& widget, const std::string& language, const std::string& name) {
    return saveScreenshot(widget.grab(), language, name);
}

std::string saveScreenshot(const QPixmap& picture, const std::string& language, const std::string& name) {
    const QString folder = QString(QM_SCREENSHOT_DIR "/") + QString::fromStdString(language);
    // mkpath also succeeds when the folder already exists, so a language's later pictures pass
    // here.
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    if (!picture.save(path, "PNG")) throw std::runtime_error("cannot write " + path.toStdString());
    return path.toStdString();
}

}  // namespace qm::testing
