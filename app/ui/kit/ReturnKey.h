#pragma once

class QAbstractButton;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace qm {

// Return presses the default button of the window, Space the focused control. Where the window
// shows no default button, the kit's controls take Return (and Enter) as well as Space while they
// have the focus.
struct ReturnKey {
    // Clicks the button and answers true when the key is Return or Enter and its window shows no
    // other default button; otherwise the key goes on to the window, which presses its default.
    static bool clicks(QAbstractButton& button, const QKeyEvent& event);
    // The default push button shown in the window of `widget`, if any.
    static QPushButton* windowDefault(const QWidget& widget);
};

}  // namespace qm
