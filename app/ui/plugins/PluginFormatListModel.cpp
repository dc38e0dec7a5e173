/*
 * Keeps a two-level snapshot of the formats and their bundles for the view and delegate to read.
 * Signals from the app and the Plugin Cleaner model lead to one of three paths: a throttled
 * rebuild, an immediate one, or a refresh of the tick marks alone. A rebuild takes the eligibility
 * first and judges the rows by it, and bundle texts are filled in later against that same
 * judgement. Clicks change the Plugin Cleaner model, not the rows, and come back through its
 * signals. Row pointers handed out last until the next rebuild.
 */
#include "app/ui/plugins/PluginFormatListModel.h"

#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"
#include "core/plugins/MachOHeader.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm {

namespace {

// The position here is the format's row number, and bundle ids are derived from that number.
// Adding a format means changing the array's size as well.
constexpr std::array<PluginFormat, 5> formatOrder{PluginFormat::vst2, PluginFormat::vst3, PluginFormat::aax,
                                                  PluginFormat::au, PluginFormat::clap};
// A format row's internal id; a bundle row's is its format row's number plus one.
constexpr quintptr formatRowId = 0;

// Optional parts stay empty when the bundle has none, and the spoken text leaves them out rather
// than reading a gap: a bundle without version, processor or reason reads as name, path and size.
void fillTexts(PluginFormatListModel::BundleRow& row, const Candidate& bundle, const PluginEligibility& judged,
               const std::string& home, const Localizer& localizer) {
    row.name = localizer.qtext(bundle.name);
    if (bundle.pluginSummary() && bundle.pluginSummary()->info) {
        if (const auto version = bundle.pluginSummary()->info->versionText())
            row.version = QString::fromStdString(*version);
    }
    row.location = bundle.location;
    row.path = QString::fromStdString(abbreviatedPath(bundle.location, home));
    // The reason comes from the eligibility passed in, the one the row's box was decided by, so
    // text and box agree.
    if (const auto reason = judged.unavailableReason(bundle)) row.reason = localizer.qtext(*reason);
    if (bundle.pluginSummary()) {
        row.hasArchitecture = true;
        row.architecture = localizer.qtext(bundle.pluginSummary()->architectures.label());
        row.intelOnly = MachOHeader::isIntelOnly(bundle.pluginSummary()->architectures);
    }
    row.size = QString::fromStdString(bundle.size.displayText());
    QStringList parts{row.name};
    if (!row.version.isEmpty()) parts << row.version;
    parts << row.path << row.size;
    if (row.hasArchitecture) parts << row.architecture;
    if (!row.reason.isEmpty()) parts << row.reason;
    row.accessibleText = parts.join(", ");
}

// Over the selectable bundles the search shows: none without any, else on, off or mixed.
std::optional<CheckboxMark> selectAllMarkOf(const std::vector<CandidateID>& shownSelectable,
                                            const SelectionModel& selection) {
    // An empty list must be caught first, or zero selected of zero would read as an unticked box.
    // With three shown bundles, none selected gives off, three give on, and one or two give mixed.
    // Selected bundles hidden by the search do not count.
    if (shownSelectable.empty()) return std::nullopt;
    const auto selected =
        std::ranges::count_if(shownSelectable, [&](const CandidateID& id) { return selection.contains(id); });
    if (selected == 0) return CheckboxMark::off;
    return selected == static_cast<std::ptrdiff_t>(shownSelectable.size()) ? CheckboxMark::on : CheckboxMark::mixed;
}

}  // namespace

PluginFormatListModel::PluginFormatListModel(AppModel& app, PluginCleanerModel& plugins, QObject* parent)
    : QAbstractItemModel(parent), app_(app), plugins_(plugins) {
    rebuildTimer_.setSingleShot(true);
    connect(&rebuildTimer_, &QTimer::timeout, this, &PluginFormatListModel::rebuild);
    // A scan reports bundles and folders one by one, and its end changes several fields at once:
    // those rebuild on the timer. What the user changes here shows at once.
    for (auto signal :
         {&PluginCleanerModel::bundlesChanged, &PluginCleanerModel::rootsChanged, &PluginCleanerModel::stateChanged,
          &PluginCleanerModel::hostsChanged, &PluginCleanerModel::scannedAtChanged}) {
        connect(&plugins_, signal, this, &PluginFormatListModel::scheduleRebuild);
    }
    for (auto signal : {&PluginCleanerModel::expandedChanged, &PluginCleanerModel::searchChanged}) {
        connect(&plugins_, signal, this, &PluginFormatListModel::rebuild);
    }
    // Ticking changes neither the set of rows nor their heights, so the reset, which would also
    // close the formats in the view, is avoided.
    connect(&plugins_, &PluginCleanerModel::selectionChanged, this, &PluginFormatListModel::refreshMarks);
    // What may be ticked follows the host choices, the protection, the brake and the stores.
    for (auto signal : {&AppModel::settingsChanged, &AppModel::exclusionsChanged, &AppModel::settingsProblemChanged,
                        &AppModel::exclusionProblemChanged, &AppModel::cleanupBrakeChanged}) {
        connect(&app_, signal, this, &PluginFormatListModel::scheduleRebuild);
    }
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginFormatListModel::scheduleRebuild);
    // The rows must exist when the constructor returns, since the view reads them straight away.
    rebuild();
}

void PluginFormatListModel::scheduleRebuild() {
    // A running timer is left alone: restarting it at each signal would put the rebuild off for as
    // long as a scan keeps reporting.
    if (rebuildTimer_.isActive()) return;
    const qint64 since = sinceRebuild_.isValid() ? sinceRebuild_.elapsed() : rebuildIntervalMs;
    // The wait is what is left of the interval. If the last rebuild was 30 ms ago the timer runs
    // 70 ms; if it was 250 ms ago the result is clamped to 0 and the rebuild runs on the next pass
    // of the event loop.
    rebuildTimer_.start(static_cast<int>(std::max<qint64>(0, rebuildIntervalMs - since)));
}

// Reads judged_, so rebuild must have refreshed it before calling this.
PluginFormatListModel::FormatRow PluginFormatListModel::formatRowOf(PluginFormat format) const {
    const Localizer& localizer = app_.localizer();
    FormatRow row;
    row.format = format;
    row.name = QString::fromStdString(displayName(format));
    row.summary = plugins_.formatSummary(format);
    const auto reason = PluginKeepRules::decide(format, plugins_.keepContext());
    if (reason) row.keepReason = localizer.qtext(reason->message());
    // One pass over what the search shows gives the mark and, when open, the rows.
    const std::vector<const Candidate*> shown = plugins_.shownBundles(format);
    // Runs parallel to shown, so the bundle rows below reuse the verdicts instead of judging a
    // second time.
    std::vector<bool> selectable;
    selectable.reserve(shown.size());
    for (const Candidate* bundle : shown) {
        selectable.push_back(judged_.isSelectable(*bundle));
        if (selectable.back()) row.shownSelectable.push_back(bundle->id);
    }
    row.selectAll = selectAllMarkOf(row.shownSelectable, plugins_.selection());
    row.selectAllHelp = localizer.qtext(L::plugins::formatRowSelectAllHelp(std::string(shortName(format))));
    const PluginFormatSummary& counts = row.summary;
    // The Intel-only tag is left out on an Intel Mac even when the count is above zero.
    if (plugins_.machine().isAppleSilicon && counts.intelOnly >= 1) {
        row.tags.push_back({localizer.qtext(L::plugins::formatRowIntelOnlyTag(counts.intelOnly)),
                            localizer.qtext(L::plugins::formatRowIntelOnlyHelp())});
    }
    if (counts.unknownArchitecture >= 1) {
        row.tags.push_back({localizer.qtext(L::plugins::formatRowUnknownTag(counts.unknownArchitecture)),
                            localizer.qtext(L::plugins::formatRowUnknownHelp())});
    }
    // Shown when some but not all bundles can be ticked: 3 of 5 gets the tag, while 0 of 5 and 5
    // of 5 do not.
    if (counts.total >= 1 && counts.selectable > 0 && counts.selectable < counts.total) {
        row.tags.push_back({localizer.qtext(L::plugins::formatRowEligibleTag(counts.selectable, counts.total)),
                            localizer.qtext(L::plugins::formatRowEligibleHelp())});
    }
    row.count = localizer.qtext(PluginPageText::formatCount(plugins_, format, counts));
    row.folders = localizer.qtext(PluginPageText::folderLine(app_, plugins_, format));
    row.foldersHelp = QString::fromStdString(PluginPageText::folderLineHelp(plugins_, format, localizer));
    row.expanded = plugins_.expanded().contains(format);
    const std::string name = displayName(format);
    row.toggleText =
        localizer.qtext(row.expanded ? L::plugins::formatRowA11yCollapse(name) : L::plugins::formatRowA11yExpand(name));
    // A closed format keeps no bundle rows, so rowCount reports no children for it, though its
    // mark still covers the bundles in shownSelectable.
    if (row.expanded) {
        row.bundles.reserve(shown.size());
        for (std::size_t place = 0; place < shown.size(); ++place) {
            BundleRow& bundle = row.bundles.emplace_back();
            bundle.id = shown[place]->id;
            bundle.selectable = selectable[place];
            bundle.selected = plugins_.selection().contains(bundle.id);
            // Only a bundle that cannot be ticked has a reason.
            bundle.hasReason = !bundle.selectable;
        }
    }
    return row;
}

void PluginFormatListModel::fill(BundleRow& row) const {
    // Set before the lookup, so a bundle that has gone is not searched for again at each paint.
    row.filled = true;
    const auto found = plugins_.bundles().find(row.id);
    // Gone since the rows were built: the rebuild on its way drops the row.
    if (found == plugins_.bundles().end()) return;
    fillTexts(row, found->second, judged_, app_.user().homeDirectory, app_.localizer());
}

void PluginFormatListModel::rebuild() {
    // Whatever the pending timer was waiting for is covered by this rebuild. The eligibility has
    // to be renewed before the rows are made, and rebuilt is emitted after endResetModel, because
    // the view expands rows by index and needs the new ones in place.
    rebuildTimer_.stop();
    beginResetModel();
    rows_.clear();
    judged_ = plugins_.eligibility();
    for (PluginFormat format : formatOrder) rows_.push_back(formatRowOf(format));
    endResetModel();
    sinceRebuild_.start();
    emit rebuilt();
}

// Updates the marks in place. The select-all mark is worked out from the ids kept at the rebuild,
// so a closed format's mark follows the selection too.
void PluginFormatListModel::refreshMarks() {
    const SelectionModel& selection = plugins_.selection();
    for (FormatRow& row : rows_) {
        row.selectAll = selectAllMarkOf(row.shownSelectable, selection);
        for (BundleRow& bundle : row.bundles) bundle.selected = selection.contains(bundle.id);
    }
    if (rows_.empty()) return;
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 0));
    // A dataChanged range has to lie under one parent, so the bundles of each open format are
    // announced separately from the format rows.
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const int children = static_cast<int>(rows_[row].bundles.size());
        if (children > 0) emit dataChanged(index(0, 0, index(row, 0)), index(children - 1, 0, index(row, 0)));
    }
}

// Also serves as the test for the kind of row: null means a bundle row, an invalid index or one
// past the end.
const PluginFormatListModel::FormatRow* PluginFormatListModel::formatRow(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() != formatRowId || index.row() >= static_cast<int>(rows_.size())) {
        return nullptr;
    }
    return &rows_[index.row()];
}

// Undoes the numbering made in index(): id 3 is a bundle under format row 2. Both numbers are
// checked against the present rows before use.
const PluginFormatListModel::BundleRow* PluginFormatListModel::bundleShape(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == formatRowId) return nullptr;
    const auto format = static_cast<std::size_t>(index.internalId() - 1);
    if (format >= rows_.size() || index.row() >= static_cast<int>(rows_[format].bundles.size())) return nullptr;
    return &rows_[format].bundles[index.row()];
}

const PluginFormatListModel::BundleRow* PluginFormatListModel::bundleRow(const QModelIndex& index) const {
    const BundleRow* shape = bundleShape(index);
    // Fills the very element shape points to, so the pointer returned has its texts. A const
    // method may do this because rows_ is mutable.
    if (shape && !shape->filled) fill(rows_[index.internalId() - 1].bundles[index.row()]);
    return shape;
}

QModelIndex PluginFormatListModel::formatIndex(PluginFormat format) const {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        if (rows_[row].format == format) return index(row, 0);
    }
    return {};
}

const Candidate* PluginFormatListModel::candidate(const QModelIndex& index) const {
    const BundleRow* row = bundleRow(index);
    if (!row) return nullptr;
    // The row may be up to a throttle interval behind the model, so the bundle is looked up by id
    // at the moment it is needed.
    const auto found = plugins_.bundles().find(row->id);
    return found == plugins_.bundles().end() ? nullptr : &found->second;
}

void PluginFormatListModel::clickCheckbox(const QModelIndex& index) {
    if (const FormatRow* row = formatRow(index)) {
        // Both off and mixed lead to selecting all; on leads to clearing. Without a mark there is
        // nothing to tick and the click is dropped.
        if (row->selectAll) plugins_.setAllSelected(row->format, *row->selectAll != CheckboxMark::on);
        return;
    }
    const BundleRow* row = bundleRow(index);
    const Candidate* bundle = candidate(index);
    // A bundle that was ticked and has since become unselectable can still be unticked, but not
    // ticked again.
    if (row && bundle && (row->selectable || row->selected)) plugins_.toggleSelection(*bundle);
}

void PluginFormatListModel::toggleExpanded(const QModelIndex& index) {
    const FormatRow* row = formatRow(index);
    if (!row || row->summary.total == 0) return;
    std::set<PluginFormat> expanded = plugins_.expanded();
    // erase returns 0 when the format was not in the set, which means it was closed and is now
    // added.
    if (!expanded.erase(row->format)) expanded.insert(row->format);
    // The change signal runs rebuild directly, which replaces the rows, so row must not be read
    // after this call.
    plugins_.setExpanded(std::move(expanded));
}

QString PluginFormatListModel::bundleIncludeHelp() const {
    return app_.localizer().qtext(L::plugins::bundleRowIncludeHelp());
}

QModelIndex PluginFormatListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid())
        return row < static_cast<int>(rows_.size()) ? createIndex(row, 0, formatRowId) : QModelIndex();
    // formatRow gives null for a bundle row as parent, which keeps the tree at two levels.
    if (!formatRow(parent) || row >= static_cast<int>(rows_[parent.row()].bundles.size())) return {};
    // The parent's row goes into the id plus one, because 0 is taken by format rows: bundles of
    // the third format, row 2, carry id 3.
    return createIndex(row, 0, static_cast<quintptr>(parent.row() + 1));
}

// The exact inverse of index(): id 3 leads back to format row 2. The two must change together, or
// the view loses its way in the tree.
QModelIndex PluginFormatListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == formatRowId) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, formatRowId);
}

int PluginFormatListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(rows_.size());
    const FormatRow* row = formatRow(parent);
    return row ? static_cast<int>(row->bundles.size()) : 0;
}

int PluginFormatListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant PluginFormatListModel::data(const QModelIndex& index, int role) const {
    // The delegate paints from the row structs, so only the name and the accessible text go
    // through roles.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (const FormatRow* row = formatRow(index)) {
        if (role == Qt::DisplayRole) return row->name;
        QStringList parts{row->toggleText, row->count};
        if (!row->keepReason.isEmpty()) parts << row->keepReason;
        for (const Tag& tag : row->tags) parts << tag.text;
        parts << row->folders;
        return parts.join(", ");
    }
    if (const BundleRow* row = bundleRow(index)) return role == Qt::DisplayRole ? row->name : row->accessibleText;
    return {};
}

Qt::ItemFlags PluginFormatListModel::flags(const QModelIndex& index) const {
    // Rows that cannot be ticked stay enabled, so the keyboard can still reach them and open their
    // context menu.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qm
