#pragma once

#include <QLabel>

namespace qm {

// One line of plain text that, when the line is too narrow, loses its middle to "…" so both
// ends of a name or path stay readable. The whole text stays in `fullText` and in the tooltip.
class MiddleElidedLabel final : public QLabel {
    Q_OBJECT

public:
    MiddleElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    // The tooltip, when it should say more than the text (a path's full form).
    void setFullToolTip(const QString& text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The monospaced system font at a pixel size.
    static QFont monospaced(int pixelSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace qm
