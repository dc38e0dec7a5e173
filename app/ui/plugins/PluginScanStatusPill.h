#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace qm {

class Localizer;
class PluginCleanerModel;
class SymbolLabel;
class ThemedButton;

// The toolbar's capsule while the Plugin Cleaner is shown: the plug-in scan's state and how many
// bundles it found, with Cancel while it runs.
class PluginScanStatusPill final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 28;

    PluginScanStatusPill(PluginCleanerModel& plugins, const Localizer& localizer, QWidget* parent = nullptr);

    SymbolLabel& symbol() { return *symbol_; }
    QProgressBar& progress() { return *progress_; }
    QString text() const;
    ThemedButton& cancelButton() { return *cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    PluginCleanerModel& plugins_;
    const Localizer& localizer_;
    SymbolLabel* symbol_;
    QProgressBar* progress_;
    QLabel* text_;
    ThemedButton* cancel_;
};

}  // namespace qm
