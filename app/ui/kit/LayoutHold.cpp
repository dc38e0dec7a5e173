#include "app/ui/kit/LayoutHold.h"

#include <QLayout>
#include <QWidget>

namespace qm {

LayoutHold::LayoutHold(const std::vector<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        QLayout* layout = widget->layout();
        if (!layout || !layout->isEnabled()) continue;
        layout->setEnabled(false);
        held_.emplace_back(layout);
    }
}

LayoutHold::~LayoutHold() {
    // What changed meanwhile has asked for its layout from the event loop; the others keep theirs.
    for (const QPointer<QLayout>& layout : held_) {
        if (layout) layout->setEnabled(true);
    }
}

}  // namespace qm
