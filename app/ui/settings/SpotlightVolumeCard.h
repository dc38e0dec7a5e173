#pragma once

#include <functional>
#include <optional>

#include "app/ui/kit/Card.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/privileged/SpotlightVolumeStatus.h"

class QLabel;

namespace qm {

class AppModel;
class KeyValueRow;
class SymbolTextLabel;
class ThemedButton;

// One volume on the Spotlight screen: its name and mount point, whether it is indexed, the size
// of its index and how that was found, Spotlight's observed activity, and a Rebuild button that
// is disabled while indexing is off, a request is pending, the cleanup brake covers Spotlight or
// the run is a validation run, whose helper is never contacted.
class SpotlightVolumeCard final : public Card {
    Q_OBJECT

public:
    // `rebuild` runs when the Rebuild button is pressed.
    SpotlightVolumeCard(AppModel& model, SpotlightVolumeStatus status, std::function<void()> rebuild,
                        QWidget* parent = nullptr);

    const SpotlightVolumeStatus& status() const { return status_; }
    SymbolTextLabel& nameLabel() const { return *name_; }
    KeyValueRow& indexingRow() const { return *indexing_; }
    KeyValueRow& indexSizeRow() const { return *indexSize_; }
    KeyValueRow& activityRow() const { return *activity_; }
    ThemedButton& rebuildButton() const { return *rebuild_; }
    QLabel& brakeNotice() const { return *brakeNotice_; }
    QLabel& indexingOffNotice() const { return *indexingOff_; }
    QLabel& helperUnusedNotice() const { return *helperUnused_; }

    // What stops a Spotlight rebuild now: the cleanup brake's reason for Spotlight; none without.
    static std::optional<LocalizedMessage> brakeReason(const AppModel& model);

private:
    void follow();

    AppModel& model_;
    SpotlightVolumeStatus status_;
    SymbolTextLabel* name_;
    KeyValueRow* indexing_;
    KeyValueRow* indexSize_;
    QLabel* sizeNote_;
    KeyValueRow* activity_;
    QLabel* activityNote_;
    ThemedButton* rebuild_;
    QLabel* brakeNotice_;
    QLabel* indexingOff_;
    QLabel* helperUnused_;
};

}  // namespace qm
