#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/Timestamp.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"
#include "core/model/Uuid.h"

class QLabel;
class QVBoxLayout;

namespace qm {

class AppModel;
class MiddleElidedLabel;
class PutBackRow;
class ThemedButton;
class Workspace;

// One cleanup on the Put Back screen: when it ran, how many items it moved, its report (with
// Open Report when the report is still in the reports folder), Put Back All when two or more
// items are ready, then one row per item on alternating white and tinted bands. Holds nothing
// that the model does not: the screen has it follow the model, row by row.
class CleanupCard final : public QWidget {
    Q_OBJECT

public:
    struct Cleanup {
        Uuid reportID;
        Timestamp date;
        std::vector<TrashedItem> items;
        std::vector<TrashedItem> ready;
    };
    using StateOf = std::function<PutBackState(const TrashedItem&)>;

    CleanupCard(AppModel& model, Workspace& workspace, Cleanup cleanup, const StateOf& state,
                QWidget* parent = nullptr);

    // Takes the cleanup as the model has it now, rebuilding only the rows whose facts changed;
    // false, and nothing changed, when the card must be built again (other items, another
    // report).
    bool follow(Cleanup fresh);
    // Takes the items' states, whether they are on their way and when they went back as the
    // model has them now, for the same items: each row looks up only its own.
    void followStates();
    // The ready items and their number as the card last followed them.
    std::size_t readyCount() const { return readyCount_; }

    const Cleanup& cleanup() const { return cleanup_; }
    // The report file of the cleanup; none when no report in the folder matches it.
    const std::optional<std::string>& report() const { return report_; }
    QLabel& titleLabel() const { return *title_; }
    MiddleElidedLabel& movedLabel() const { return *moved_; }
    // None when there is no report, or fewer than two items are ready.
    ThemedButton* openReportButton() const { return openReport_; }
    ThemedButton* putBackAllButton() const;
    std::vector<PutBackRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> matchingReport() const;
    void replaceRow(PutBackRow* old, const TrashedItem& item, const PutBackState& state);
    void showPutBackAll();
    QString putBackAllText() const;

    AppModel& model_;
    Workspace& workspace_;
    Cleanup cleanup_;
    std::optional<std::string> report_;
    QLabel* title_;
    MiddleElidedLabel* moved_ = nullptr;
    ThemedButton* openReport_ = nullptr;
    ThemedButton* putBackAll_ = nullptr;
    QVBoxLayout* rows_;
    std::size_t readyCount_ = 0;
};

}  // namespace qm
