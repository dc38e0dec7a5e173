/*
 * Opens the application's main window under its localized name, or prints the bundle's version and
 * exits when that is the sole argument.
 */
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QMainWindow>

#include "app/kit/Theme.h"
#include "app/model/Localizer.h"
#include "app/model/MainBundle.h"
#include "app/model/QtStandardTexts.h"
#include "core/catalog/L.h"

namespace {

// "Quillmoor 1.0.0 (dev.norvale.Quillmoor)", from the bundle's Info.plist.
int printVersion() {
    const auto bundle = qm::MainBundle::main();
    // Outside a bundle there is no version to read, so the message goes to stderr and the exit
    // code is 1.
    if (!bundle) {
        std::fputs("Quillmoor: not started from its bundle (Quillmoor.app/Contents/MacOS)\n", stderr);
        return 1;
    }
    std::printf("Quillmoor %s (%s)\n", bundle->shortVersion().c_str(), bundle->identifier().c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Handled before QApplication exists, so asking for the version starts no GUI.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return printVersion();
    QApplication application(argc, argv);
    qm::QtStandardTexts qtTexts(qm::Localizer::shared());
    qm::Theme::applyTo(application);
    QMainWindow window;
    window.setWindowTitle(QString::fromStdString(qm::Localizer::shared().text(qm::L::app::name())));
    window.show();
    return application.exec();
}
