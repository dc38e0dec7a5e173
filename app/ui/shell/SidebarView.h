#pragma once

#include <optional>

#include <QWidget>

#include "app/model/SidebarItem.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace qm {

class AppModel;
class CountBadge;
class SidebarCapsule;

// The sidebar column: the app's screens, whose selection is the model's `sidebar`, and under
// them the footer that states the music-production protection (and, on a substitute home, that
// the run is a validation run). Choosing a row only writes the model's `sidebar`.
class SidebarView final : public QWidget {
    Q_OBJECT

public:
    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    QListWidget& list() { return *list_; }
    // The list's row of a screen.
    QListWidgetItem& row(SidebarItem item);
    // The Put Back row's badge; hidden while nothing is ready to be put back.
    const CountBadge& putBackBadge() const { return *putBackBadge_; }
    SidebarCapsule& protectionCapsule() { return *protection_; }
    // Shown only on a substitute home.
    SidebarCapsule& validationCapsule() { return *validation_; }

    // The column's least width, or more when a footer capsule needs it: a capsule stays whole.
    static constexpr int leastWidth = 200;
    QSize minimumSizeHint() const override;

private:
    void retranslate();
    void showSelection();
    void takeSelection();
    void refreshBadge();

    AppModel& model_;
    QListWidget* list_;
    CountBadge* putBackBadge_;
    SidebarCapsule* protection_;
    SidebarCapsule* validation_;
};

}  // namespace qm
