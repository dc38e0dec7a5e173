#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// The title block of a settings or Put Back screen: a semibold title over an explanation that
// wraps onto as many lines as it needs. Both texts come rendered and start at the leading edge;
// the header takes the full width offered.
class ScreenHeader final : public QWidget {
    Q_OBJECT

public:
    ScreenHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QLabel& titleLabel() { return *title_; }
    QLabel& subtitleLabel() { return *subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

}  // namespace qm
