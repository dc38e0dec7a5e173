#pragma once

#include <array>
#include <map>

#include "app/ui/kit/Card.h"
#include "core/model/DAWFamily.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;

namespace qm {

class Localizer;
class PluginCleanerModel;

// The Plugin Cleaner's "Your DAWs" pane, shown in the DAW choice mode: one checkbox row per host
// family in their fixed order, with an "Installed" badge for a family whose host was found and
// the formats it loads natively; "Other host / not sure" below; and a line while hosts are looked
// for, when none was found or when some folders could not be read. It keeps no state: the boxes
// are the model's choices, and a click asks the model to change them.
class PluginHostsPane final : public Card {
    Q_OBJECT

public:
    static constexpr int width = 300;
    // The families in the order of their rows.
    static constexpr std::array<DAWFamily, 8> families{
        DAWFamily::abletonLive, DAWFamily::cubaseNuendo, DAWFamily::bitwigStudio, DAWFamily::flStudio,
        DAWFamily::logicPro,    DAWFamily::reaper,       DAWFamily::proTools,     DAWFamily::fenderStudioPro};

    PluginHostsPane(PluginCleanerModel& plugins, const Localizer& localizer, QWidget* parent = nullptr);

    QCheckBox& familyBox(DAWFamily family) { return *rows_.at(family).box; }
    QWidget& familyRow(DAWFamily family) { return *rows_.at(family).row; }
    QCheckBox& otherHostBox() { return *otherHost_; }
    QLabel& statusLine() { return *status_; }

    // Redraws the pane from the model: the detection, the scan state and the stored choices.
    void refresh();

private:
    struct FamilyRow {
        QWidget* row;
        QCheckBox* box;
        QHBoxLayout* parts;
    };

    void refreshRow(DAWFamily family, FamilyRow& row);

    PluginCleanerModel& plugins_;
    const Localizer& localizer_;
    QLabel* title_;
    QLabel* instructions_;
    std::map<DAWFamily, FamilyRow> rows_;
    QCheckBox* otherHost_;
    QLabel* otherHostDetail_;
    QLabel* status_;
};

}  // namespace qm
