#pragma once

#include <QLabel>

namespace qm {

// One line that loses its middle, not its ends, when it does not fit: paths in the monospaced
// font. The full text stays in fullText() and the tooltip.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The monospaced system font at a pixel size.
    static QFont monospaced(int pixelSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace qm
