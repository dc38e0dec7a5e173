#pragma once

#include <vector>

#include <QPointer>

class QLayout;
class QWidget;

namespace qm {

// Holds the layouts of the given widgets while many of their children change. Qt lays out every
// visible ancestor that has a layout at once each time a child is shown, so a few hundred rows
// changing in one go would lay out the whole page a few hundred times; held, the page is laid
// out once, from the event loop, after the hold ends.
class LayoutHold {
public:
    explicit LayoutHold(const std::vector<QWidget*>& widgets);
    ~LayoutHold();
    LayoutHold(const LayoutHold&) = delete;
    LayoutHold& operator=(const LayoutHold&) = delete;

private:
    std::vector<QPointer<QLayout>> held_;
};

}  // namespace qm
