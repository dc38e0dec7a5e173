#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QWidget>

#include "core/base/Timestamp.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"
#include "core/model/ByteCount.h"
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

    // Takes the cleanup as the model has it now, each row following its item in place; false,
    // and nothing changed, when the card must be built again (other items, another report).
    bool follow(Cleanup fresh);
    // Takes the items' states, whether they are on their way and when they went back as the
    // model has them now, for the same items: each row looks up only its own.
    void followStates();
    // The same for the rows of these items only; the card's other rows are not looked at.
    void followItems(const std::vector<std::string>& itemIDs);
    // Whether following these items would take the keyboard focus from `focus`: its row changes
    // (its action may go or turn off), or Put Back All goes.
    bool followingTakesFocus(const std::vector<std::string>& itemIDs, const QWidget& focus) const;
    // The number of ready items and the sum of their estimated sizes as the card last followed
    // them.
    std::size_t readyCount() const { return readyCount_; }
    ByteCount readySize() const { return readySize_; }

    const Cleanup& cleanup() const { return cleanup_; }
    // The report file of the cleanup; none when no report in the folder matches it.
    const std::optional<std::string>& report() const { return report_; }
    QLabel& titleLabel() const { return *title_; }
    MiddleElidedLabel& movedLabel() const { return *moved_; }
    // None when there is no report, or fewer than two items are ready.
    ThemedButton* openReportButton() const { return openReport_; }
    ThemedButton* putBackAllButton() const;
    std::vector<PutBackRow*> rows() const;
    // The widget that holds the rows.
    QWidget& rowList() const { return *rowList_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> matchingReport() const;
    // Takes the row at `index` as the model has its item now, the ready figures with it.
    void followRow(std::size_t index);
    // The row at `index`, as the items are listed.
    PutBackRow& rowAt(std::size_t index) const;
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
    QWidget* rowList_;
    QVBoxLayout* rows_;
    // Where each item's rows are among the rows (an item listed twice has two).
    std::unordered_map<std::string, std::vector<std::size_t>> rowIndexes_;
    std::size_t readyCount_ = 0;
    ByteCount readySize_;
};

}  // namespace qm
