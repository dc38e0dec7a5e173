#pragma once

#include <string>

#include <QAbstractButton>
#include <QColor>

class QPainter;

#include "app/model/CheckboxMark.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

class Localizer;

// The tri-state box of review rows and lists. It shows the mark its caller gives and never
// changes it itself: a click (mouse, Space or Return) emits `clicked`, and the caller's action
// updates the selection the mark reflects. A box that is not enabled ignores clicks and keeps
// its mark's accessible name.
class ReviewCheckbox final : public QAbstractButton {
    Q_OBJECT

public:
    // The model's mark, so a row's mark is drawn as it is, with no mapping between two enums.
    using Mark = CheckboxMark;

    // The colours of the box and the symbol of its glyph (none for `off`); the glyph is white.
    struct Look {
        QColor fill;
        QColor outline;
        std::string glyph;
        bool operator==(const Look&) const = default;
    };
    static Look look(Mark mark, bool enabled);
    // What the box reads to accessibility: "Selected", "Partly selected", "Not selected".
    static LocalizedMessage accessibleText(Mark mark);

    // The side of the box, and of the widget with room for its focus ring around it.
    static constexpr int boxSide = 16;
    static constexpr int side = boxSide + 6;
    // Draws the box (without focus ring) where a widget or a painted cell wants it.
    static void paintBox(QPainter& painter, const QRectF& box, Mark mark, bool enabled, qreal devicePixelRatio);

    ReviewCheckbox(Mark mark, bool enabled, const QString& help, const Localizer& localizer, QWidget* parent = nullptr);

    Mark mark() const { return mark_; }
    void setMark(Mark mark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    const Localizer& localizer_;
    Mark mark_;
};

}  // namespace qm
