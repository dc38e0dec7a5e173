#pragma once

#include <QWidget>

class QLabel;

namespace qm {

class AppModel;
class PluginCleanerModel;
class ThemedButton;

// The bar along the bottom of the Plugin Cleaner: how many plug-ins are ticked and about how much
// space they hold, that they go to the Trash, Clear, and Review Deletion Plan, which is off while
// nothing is ticked, a plan sheet is open or the plug-in scan runs.
class PluginSelectionBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    PluginSelectionBar(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);

    QString summary() const;
    QString note() const;
    ThemedButton& clearButton() { return *clear_; }
    ThemedButton& reviewButton() { return *review_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& app_;
    PluginCleanerModel& plugins_;
    QLabel* summary_;
    QLabel* note_;
    ThemedButton* clear_;
    ThemedButton* review_;
};

}  // namespace qm
