#pragma once

#include <QLabel>

namespace qm {

// One line of text that, when the line is too narrow, loses its middle to "…" so both ends of a
// path stay readable. The whole text stays in `fullText` and in the tooltip.
class MiddleElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit MiddleElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace qm
