#pragma once

#include <QWidget>

class QPainter;

namespace qm {

// A count in a small capsule (the Put Back row, the settings screens). The text comes formatted;
// the badge always keeps its ideal size, so no container stretches or cuts it.
class CountBadge final : public QWidget {
    Q_OBJECT

public:
    explicit CountBadge(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    // The badge's ideal size for a text, and its drawing in `shape`, for painted cells too.
    static QSize badgeSize(const QString& text);
    static void paintBadge(QPainter& painter, const QRectF& shape, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace qm
