#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTimer>

#include "app/model/CheckboxMark.h"
#include "app/plugins/PluginEligibility.h"
#include "app/plugins/PluginFormatSummary.h"
#include "core/model/Candidate.h"
#include "core/model/PluginFormat.h"

namespace qm {

class AppModel;
class PluginCleanerModel;

// The formats pane's rows over the Plugin Cleaner: the five formats in their order and, under
// each open one, the bundles the search shows. Every text a format row paints is worked out when
// the rows are built, and a bundle row's when it is first asked for (most are never painted), so
// painting and scrolling never ask the model again; a scan's bundles rebuild the rows at most ten
// times a second, the selection only refreshes the marks.
class PluginFormatListModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int rebuildIntervalMs = 100;

    struct BundleRow {
        CandidateID id;
        bool selectable = false;
        bool selected = false;
        // Whether it says why it cannot be ticked (a taller row); known from the start.
        bool hasReason = false;
        // The texts below are worked out on the first bundleRow() for the row.
        bool filled = false;
        QString name;
        QString version;  // empty: none
        QString path;     // written short
        std::string location;
        QString reason;  // why it cannot be ticked; empty: it can
        QString architecture;
        bool hasArchitecture = false;
        bool intelOnly = false;
        QString size;
        QString accessibleText;
    };

    struct Tag {
        QString text;
        QString help;
    };

    struct FormatRow {
        PluginFormat format = PluginFormat::vst2;
        QString name;
        PluginFormatSummary summary;
        QString keepReason;  // empty: the format may go
        std::optional<CheckboxMark> selectAll;
        // The selectable bundles the search shows, which the select-all mark is over.
        std::vector<CandidateID> shownSelectable;
        QString selectAllHelp;
        std::vector<Tag> tags;
        QString count;
        QString folders;
        QString foldersHelp;
        bool expanded = false;
        QString toggleText;  // what the expand button reads to accessibility
        std::vector<BundleRow> bundles;
    };

    PluginFormatListModel(AppModel& app, PluginCleanerModel& plugins, QObject* parent = nullptr);

    AppModel& appModel() const { return app_; }
    // Builds the rows again now (a pending throttled rebuild is dropped).
    void rebuild();

    const FormatRow* formatRow(const QModelIndex& index) const;
    // A bundle row with its texts.
    const BundleRow* bundleRow(const QModelIndex& index) const;
    // The same row as it is, perhaps without its texts: enough for its height and its box.
    const BundleRow* bundleShape(const QModelIndex& index) const;
    QModelIndex formatIndex(PluginFormat format) const;
    // The bundle of a bundle row as the model has it now; null for a format row or a bundle gone.
    const Candidate* candidate(const QModelIndex& index) const;

    // A bundle's box toggles it; a format's box selects every shown selectable bundle unless all
    // are selected, which clears every shown one. Nothing without a box.
    void clickCheckbox(const QModelIndex& index);
    // Opens or closes a format that has bundles.
    void toggleExpanded(const QModelIndex& index);
    // The tooltip of a bundle's box.
    QString bundleIncludeHelp() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // After the rows were built again, so the view can open the formats the model has open.
    void rebuilt();

private:
    void scheduleRebuild();
    void refreshMarks();
    FormatRow formatRowOf(PluginFormat format) const;
    // The row's texts from its bundle as the model has it now, judged as at the rebuild.
    void fill(BundleRow& row) const;

    AppModel& app_;
    PluginCleanerModel& plugins_;
    // Bundle rows are filled in when first asked for, by const readers too.
    mutable std::vector<FormatRow> rows_;
    PluginEligibility judged_;
    QTimer rebuildTimer_;
    QElapsedTimer sinceRebuild_;
};

}  // namespace qm
