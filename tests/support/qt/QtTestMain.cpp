// The main of every app test binary: GoogleTest inside an offscreen QApplication, so models,
// signals, queued calls and widgets work as in the app.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

// Present only when LeakSanitizer shares the process.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

// Leaks LeakSanitizer reports in app tests that are not ours; nothing else belongs here. They
// live in the binary, since an environment list does not survive test discovery's properties.
extern "C" const char* __lsan_default_suppressions() {
    // fontconfig keeps its configuration and font caches for the life of the process on purpose;
    // Qt's offscreen platform plugin keeps its screen and integration objects until unload.
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n";
}

namespace {

// The offscreen platform's screen is 800 by 600 unless it is told otherwise; the windows open on
// a desktop screen with room for their preferred sizes. A test that wants another screen runs a
// child with its own QT_QPA_PLATFORM.
constexpr const char* desktopScreen =
    R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1200,)"
    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

}  // namespace

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QTemporaryFile screens(QDir::tempPath() + "/quillmoor-test-screens-XXXXXX.json");
    if (platform.isEmpty() || platform == "offscreen") {
        if (screens.open() && screens.write(desktopScreen) > 0 && screens.flush()) {
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Leaks are looked for while the application and Qt's threads still live: at exit, a Qt
    // thread still ending holds its thread data where the leak check does not look, and its
    // block would be reported. The check at exit then does not run again.
    if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
    return result;
}
