#pragma once

#include <string>
#include <vector>

#include <QtGlobal>

namespace qm::testing {

// Records Qt's warnings about widgets ("QWidget::…") while it lives, the offscreen platform's own
// left out; the handler before it is put back as it goes. One at a time.
class WidgetWarnings {
public:
    WidgetWarnings();
    ~WidgetWarnings();
    WidgetWarnings(const WidgetWarnings&) = delete;
    WidgetWarnings& operator=(const WidgetWarnings&) = delete;

    const std::vector<std::string>& recorded() const;

private:
    QtMessageHandler previous_;
};

}  // namespace qm::testing
