#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/ui/review/InspectorBlock.h"
#include "core/model/Candidate.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace qm {

class AlwaysKeepDialog;
class AppModel;
class PathActions;
class ThemedButton;

// The review screen's right pane: explains the focused row. For a candidate, its column of
// sections over a footer with Always Keep and Reveal in Finder; for a source group row, what the
// source looked at; else a short hint. It follows the model's focus, results and language, lays
// out again only the blocks from the first one that changed, and writes `showInspector` when its
// splitter collapses it. Always Keep asks in a dialog first.
class InspectorPane final : public QWidget {
    Q_OBJECT

public:
    enum class State { candidate, source, empty };

    static constexpr int minimumWidth = 300;
    static constexpr int maximumWidth = 440;

    InspectorPane(AppModel& model, PathActions& actions, QWidget* parent = nullptr);

    State state() const { return state_; }
    // The blocks shown (none in the empty state) and the widget of each, in order.
    const std::vector<InspectorBlock>& blocks() const { return blocks_; }
    QWidget& blockWidget(std::size_t index) const { return *blockWidgets_.at(index); }
    QScrollArea& scrollArea() const { return *scroll_; }
    QLabel& emptyText() const { return *emptyText_; }
    ThemedButton& alwaysKeepButton() const { return *keep_; }
    ThemedButton& revealButton() const { return *reveal_; }
    // Made when Always Keep is first pressed.
    AlwaysKeepDialog* keepDialog() const { return dialog_; }

    // Reads the model again and shows what it says now.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void display(State state, std::vector<InspectorBlock> blocks);
    void fitColumn();
    void orderTabs();
    void noticeCollapse();
    void followShowInspector();
    void askToKeep();
    void reveal();
    void copyPath();

    AppModel& model_;
    PathActions& actions_;
    State state_ = State::empty;
    std::optional<Candidate> candidate_;
    std::vector<InspectorBlock> blocks_;
    std::vector<QWidget*> blockWidgets_;
    QStackedWidget* pages_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* footer_;
    ThemedButton* keep_;
    ThemedButton* reveal_;
    QLabel* emptyText_;
    AlwaysKeepDialog* dialog_ = nullptr;
    std::string keepLocation_;
};

}  // namespace qm
