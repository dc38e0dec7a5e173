// The main of every app test binary: GoogleTest inside an offscreen QApplication, so models,
// signals, queued calls and widgets work as in the app.
#include <gtest/gtest.h>

#include <QApplication>

// Leaks LeakSanitizer reports in app tests that are not ours; nothing else belongs here. They
// live in the binary, since an environment list does not survive test discovery's properties.
extern "C" const char* __lsan_default_suppressions() {
    // fontconfig keeps its configuration and font caches for the life of the process on purpose;
    // Qt's offscreen platform plugin keeps its screen and integration objects until unload.
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
