#pragma once

#include <QColor>
#include <QLabel>

namespace qm {

// A short text on a rounded fill: the hosts pane's "Installed" badge and its format tags.
class PluginTag final : public QLabel {
    Q_OBJECT

public:
    struct Look {
        QColor fill;
        QColor ink;
        QFont font;
        int horizontalPadding;
        int verticalPadding;
        qreal radius;
    };

    PluginTag(const QString& text, Look look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

}  // namespace qm
