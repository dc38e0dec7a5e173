#pragma once

class QAbstractButton;
class QKeyEvent;

namespace qm {

// The kit's controls take Return (and Enter) as well as Space while they have the focus.
struct ReturnKey {
    // Clicks the button and answers true when the key is Return or Enter.
    static bool clicks(QAbstractButton& button, const QKeyEvent& event);
};

}  // namespace qm
