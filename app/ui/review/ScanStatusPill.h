#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace qm {

class AppModel;
class SymbolLabel;
class ThemedButton;

// The capsule beside the toolbar's scan button that tells the main scan's state and offers to
// pause, resume or cancel it. It follows the model's scan state only: after Pause it still shows
// Pause until the model says the scan has paused.
class ScanStatusPill final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 28;
    static constexpr int progressWidth = 120;

    explicit ScanStatusPill(AppModel& model, QWidget* parent = nullptr);

    SymbolLabel& symbol() { return *symbol_; }
    QProgressBar& progress() { return *progress_; }
    QString text() const;
    ThemedButton& pauseButton() { return *pause_; }
    ThemedButton& resumeButton() { return *resume_; }
    ThemedButton& cancelButton() { return *cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    SymbolLabel* symbol_;
    QProgressBar* progress_;
    QLabel* text_;
    ThemedButton* pause_;
    ThemedButton* resume_;
    ThemedButton* cancel_;
};

}  // namespace qm
