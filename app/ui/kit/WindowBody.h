#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qm {

// The body of a window with a sidebar: the toolbar across the top, then the sidebar beside the
// detail column, which takes what the sidebar leaves. The sidebar starts at its width and can be
// dragged; neither column collapses.
class WindowBody final : public QWidget {
    Q_OBJECT

public:
    WindowBody(QWidget* toolbar, QWidget* sidebar, QWidget* detail, int sidebarWidth, int windowWidth,
               QWidget* parent = nullptr);

    // Where anything spanning both columns below them goes.
    QVBoxLayout& column() { return *column_; }

private:
    QVBoxLayout* column_;
};

}  // namespace qm
