/*
 * Measures how long the GUI thread is held up by timing the gaps between ticks of a timer that
 * shares its event loop with the work being fed. The application object has to exist before the
 * loop runs, which offscreenMain sees to.
 */
#include "GuiStall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "BenchmarkSupport.h"
#include "app/ui/kit/Theme.h"

namespace qm::bench {

double longestGuiGap(int feedIntervalMs, const std::function<bool()>& feed) {
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticks;
    // A feed that holds the thread for 80 ms delays the next tick, so a gap of about 80 is
    // recorded; an idle loop gives about 5.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QEventLoop loop;
    QTimer feeding;
    QObject::connect(&feeding, &QTimer::timeout, [&] {
        if (feed()) return;
        feeding.stop();
        // The loop turns on after the last feed, so that work it left queued still counts towards
        // the longest gap.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    });
    sinceTick.start();
    ticks.start(5);
    feeding.start(feedIntervalMs);
    loop.exec();
    return longest;
}

int offscreenMain(int argc, char** argv, const std::function<int(const BenchmarkArguments&, const WorkFolder&)>& body) {
    const auto arguments = BenchmarkArguments::parse(argc, argv);
    // Has to come before the QApplication is constructed, since that is when Qt chooses its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::applyTo(application);
    return guardedMain([&] {
        const WorkFolder folder(arguments.workParent());
        return body(arguments, folder);
    });
}

}  // namespace qm::bench
