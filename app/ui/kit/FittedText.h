#pragma once

#include <QLabel>

namespace qm {

// Plain text that wraps and takes its full height, as the height of its width now, not as a
// height for any width: a layout holding many of them (a list of rows) is then laid out from
// sizes it keeps, while a wrapping label's height is measured again, glyph by glyph, every time
// any row of the list changes. A new width or text sets the new height, which lays out once more.
class FittedText final : public QLabel {
    Q_OBJECT

public:
    FittedText(const QFont& font, const QColor& colour);

    // Shows the text and takes the height it needs at the present width.
    void setFittedText(const QString& text);

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text's height at the present width; at the preferred width before the first layout.
    int fittedHeight() const;
    void refit();

    int height_ = 0;
};

}  // namespace qm
