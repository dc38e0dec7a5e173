#pragma once

#include <cstdint>

#include <QWidget>

class QLabel;

namespace qm {

class Localizer;

// The sheet while a plan is built or checked again: a busy indicator, "Checking N selected items
// again…" and why every item is inspected again.
class CheckingView final : public QWidget {
    Q_OBJECT

public:
    CheckingView(Localizer& localizer, std::int64_t count, QWidget* parent = nullptr);

    void setCount(std::int64_t count);
    QLabel& titleLabel() { return *title_; }
    QLabel& messageLabel() { return *message_; }

private:
    void retranslate();

    Localizer& localizer_;
    std::int64_t count_;
    QLabel* title_;
    QLabel* message_;
};

}  // namespace qm
