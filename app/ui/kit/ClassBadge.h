#pragma once

#include <QWidget>

class QPainter;

#include "app/ui/kit/ClassStyle.h"

namespace qm {

class Localizer;

// A candidate's class as a small capsule: its symbol and name in the class's colours, outlined
// with a dash for the not-inspected class. Always its ideal size, never cut or wrapped; read by
// accessibility as one item, its name. Renders again when the language changes.
class ClassBadge final : public QWidget {
    Q_OBJECT

public:
    ClassBadge(ClassStyle style, const Localizer& localizer, QWidget* parent = nullptr);

    const ClassStyle& style() const { return style_; }
    const QString& text() const { return text_; }

    // The badge's ideal size for a text, and its drawing in `shape`, for painted cells too.
    static QSize badgeSize(const QString& text);
    static void paintBadge(QPainter& painter, const QRectF& shape, const ClassStyle& style, const QString& text,
                           qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    ClassStyle style_;
    const Localizer& localizer_;
    QString text_;
};

}  // namespace qm
