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
class ElidedLabel;
class PutBackRow;
class ThemedButton;
class Workspace;

// One cleanup on the Put Back screen: when it ran, how many items it moved, its report (with
// Open Report when the report is still in the reports folder), Put Back All when two or more
// items are ready, then one row per item on alternating white and tinted bands. Holds nothing
// that the model does not: the screen builds it again when the model changes.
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

    const Cleanup& cleanup() const { return cleanup_; }
    // The report file of the cleanup; none when no report in the folder matches it.
    const std::optional<std::string>& report() const { return report_; }
    QLabel& titleLabel() const { return *title_; }
    ElidedLabel& movedLabel() const { return *moved_; }
    // None when there is no report, or fewer than two items are ready.
    ThemedButton* openReportButton() const { return openReport_; }
    ThemedButton* putBackAllButton() const { return putBackAll_; }
    std::vector<PutBackRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    Workspace& workspace_;
    Cleanup cleanup_;
    std::optional<std::string> report_;
    QLabel* title_;
    ElidedLabel* moved_ = nullptr;
    ThemedButton* openReport_ = nullptr;
    ThemedButton* putBackAll_ = nullptr;
    QVBoxLayout* rows_;
};

}  // namespace qm
