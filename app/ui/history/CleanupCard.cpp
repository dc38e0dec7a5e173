/*
 * Builds one cleanup's card once, then keeps it in step with the model without rebuilding it. The
 * three follow methods all end in followRow(), which adjusts the ready count and size by one row's
 * change instead of summing every row again, and then in showPutBackAll(). Rows are added in the
 * order of cleanup_.items and stay there, so one index addresses both an item and its row. When
 * the items or the report differ, follow() refuses and the caller needs a new card.
 */
#include "app/ui/history/CleanupCard.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/history/PutBackRow.h"
#include "app/ui/history/ReportOpener.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/Divider.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportWriter.h"
#include "core/settings/SettingsStore.h"

namespace qm {
namespace {

constexpr qreal cornerRadius = 10;

// The row's item's estimated size, when it is ready; sums wrap as the summary's do.
std::uint64_t readyBytes(const PutBackRow& row) {
    // A ready item without an estimate adds to the ready count but contributes 0 bytes to the
    // size.
    if (!row.facts().state.is<PutBackState::Ready>() || !row.item().estimatedBytes) return 0;
    return row.item().estimatedBytes->bytes;
}

}  // namespace

CleanupCard::CleanupCard(AppModel& model, Workspace& workspace, Cleanup cleanup, const StateOf& state, QWidget* parent)
    : QWidget(parent),
      model_(model),
      workspace_(workspace),
      cleanup_(std::move(cleanup)),
      title_(screenText(Theme::bodyStrongFont(), Theme::ink(), TextWrap::oneLine)),
      rowList_(new QWidget),
      rows_(new QVBoxLayout(rowList_)) {
    const Localizer& localizer = model.localizer();
    // Looked up before the header is built, because it decides both the wording of the moved count
    // and whether Open Report exists at all.
    report_ = matchingReport();

    title_->setText(localizer.qtext(
        L::history::putBackCleanupTitle(MessageDate{cleanup_.date, DateStyle::abbreviated, TimeStyle::shortened})));
    const auto count = static_cast<std::int64_t>(cleanup_.items.size());
    moved_ = new MiddleElidedLabel(
        localizer.qtext(report_ ? L::history::putBackCleanupMovedCountWithReport(count, reportName(*report_))
                                : L::history::putBackCleanupMovedCount(count)),
        Theme::captionFont(), Theme::secondaryText());
    auto* subtitle = new QHBoxLayout;
    subtitle->setSpacing(4);
    // As wide as its text and no wider, so Open Report follows it; it loses its middle first.
    moved_->setMaximumWidth(moved_->sizeHint().width());
    subtitle->addWidget(moved_, 1);
    if (report_) {
        openReport_ =
            new ThemedButton(ButtonStyle::link, localizer.qtext(L::history::putBackCleanupButtonOpenReport()));
        openReport_->setFont(Theme::captionFont());
        subtitle->addWidget(openReport_);
        // The lambda may dereference report_ because only this constructor sets it; follow()
        // rejects a changed report instead of storing it.
        connect(openReport_, &QPushButton::clicked, this,
                [this] { openReport(*this, workspace_, model_.settingsStore()->reportsDirectory(), *report_); });
    }
    subtitle->addStretch();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title_);
    titles->addLayout(subtitle);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(12);
    header->addLayout(titles, 1);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    for (std::size_t index = 0; index < cleanup_.items.size(); ++index) {
        const TrashedItem& item = cleanup_.items[index];
        // The state callback serves only this first build; later states are looked up in the model
        // through PutBackRow::stateOf().
        auto* row = new PutBackRow(model, workspace, item, state(item));
        rows_->addWidget(row);
        // Items A, B, A give A the indexes 0 and 2 and B the index 1, so following A reaches both
        // of its rows.
        rowIndexes_[row->itemID()].push_back(index);
        if (row->facts().state.is<PutBackState::Ready>()) ++readyCount_;
        readySize_.bytes += readyBytes(*row);
    }
    // Created after the loop because its label carries the final ready count.
    putBackAll_ = new ThemedButton(ButtonStyle::secondary, putBackAllText());
    // Hidden, never shown here: shown before the card takes it, it would be a window of its own.
    if (readyCount_ < 2) putBackAll_->hide();
    header->addWidget(putBackAll_, 0, Qt::AlignVCenter);
    connect(putBackAll_, &QPushButton::clicked, this, [this] {
        std::vector<TrashedItem> ready;
        // Readiness is asked of the model at the moment of the click, not taken from the rows'
        // facts, so an item that stopped being ready since the rows last followed is left out.
        for (const PutBackRow* row : rows()) {
            if (PutBackRow::stateOf(model_, row->itemID()).is<PutBackState::Ready>()) ready.push_back(row->item());
        }
        model_.putBack(ready);
    });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(header);
    stack->addWidget(divider());
    // The rows in a widget of their own: a change of the header (Put Back All's count) lays out
    // the header, not every row.
    stack->addWidget(rowList_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

std::optional<std::string> CleanupCard::matchingReport() const {
    const auto& reports = model_.reports();
    const auto match = std::find_if(reports.begin(), reports.end(), [this](const std::string& path) {
        return AuditReportWriter::matchesReport(path, cleanup_.reportID, cleanup_.date);
    });
    return match == reports.end() ? std::nullopt : std::optional<std::string>(*match);
}

QString CleanupCard::putBackAllText() const {
    return model_.localizer().qtext(L::history::putBackCleanupButtonPutBackAll(static_cast<std::int64_t>(readyCount_)));
}

bool CleanupCard::follow(Cleanup fresh) {
    // Compares what the constructor built the card from. The ready list is left out on purpose of
    // this test: a change in readiness is something the rows can follow in place. All checks come
    // before the assignment, so a refusal leaves the card as it was.
    if (fresh.reportID != cleanup_.reportID || fresh.date != cleanup_.date || fresh.items != cleanup_.items ||
        matchingReport() != report_) {
        return false;
    }
    // The items are equal here, so rowIndexes_ and the row positions remain valid for the new
    // copy.
    cleanup_ = std::move(fresh);
    followStates();
    return true;
}

void CleanupCard::followStates() {
    for (std::size_t index = 0; index < cleanup_.items.size(); ++index) followRow(index);
    showPutBackAll();
}

// Ids that belong to other cards are skipped, and when none belongs here the header is not
// touched. Put Back All is updated once, after the last row, so it does not pass through
// intermediate counts.
void CleanupCard::followItems(const std::vector<std::string>& itemIDs) {
    bool followed = false;
    for (const std::string& itemID : itemIDs) {
        const auto found = rowIndexes_.find(itemID);
        if (found == rowIndexes_.end()) continue;
        for (std::size_t index : found->second) followRow(index);
        followed = true;
    }
    if (followed) showPutBackAll();
}

// A dry run of followItems(): it works out the new facts and ready count without changing a row,
// so it has to be asked before following. With two ready items, one of which has gone back, the
// count becomes 2 + 0 - 1 = 1; Put Back All would hide, and focus on it would be lost.
bool CleanupCard::followingTakesFocus(const std::vector<std::string>& itemIDs, const QWidget& focus) const {
    std::size_t ready = readyCount_;
    bool rowTakesIt = false;
    for (const std::string& itemID : itemIDs) {
        const auto found = rowIndexes_.find(itemID);
        if (found == rowIndexes_.end()) continue;
        for (std::size_t index : found->second) {
            const PutBackRow& row = rowAt(index);
            const PutBackRow::Facts now = PutBackRow::factsOf(model_, itemID, PutBackRow::stateOf(model_, itemID));
            ready = ready + now.state.is<PutBackState::Ready>() - row.facts().state.is<PutBackState::Ready>();
            // Any change of facts counts, even of the busy flag alone, since that disables the
            // row's button.
            if (!(now == row.facts()) && row.isAncestorOf(&focus)) rowTakesIt = true;
        }
    }
    return rowTakesIt || (&focus == putBackAll_ && ready < 2);
}

void CleanupCard::followRow(std::size_t index) {
    PutBackRow& row = rowAt(index);
    // The row's old share is taken out before follow() overwrites its facts, and the new share is
    // added afterwards. For a ready row of 500 bytes that has gone back, a count of 3 becomes 2
    // and the size drops by 500; an unchanged row comes out even.
    if (row.facts().state.is<PutBackState::Ready>()) --readyCount_;
    readySize_.bytes -= readyBytes(row);
    row.follow(PutBackRow::factsOf(model_, row.itemID(), PutBackRow::stateOf(model_, row.itemID())));
    if (row.facts().state.is<PutBackState::Ready>()) ++readyCount_;
    readySize_.bytes += readyBytes(row);
}

// The index must be below the number of items, since itemAt() returns null past the end. The cast
// holds because the constructor puts nothing but PutBackRow widgets into this layout.
PutBackRow& CleanupCard::rowAt(std::size_t index) const {
    return *static_cast<PutBackRow*>(rows_->itemAt(static_cast<int>(index))->widget());
}

void CleanupCard::showPutBackAll() {
    putBackAll_->setText(putBackAllText());
    // The limit of two must match the one in the constructor and in followingTakesFocus(), which
    // predicts this hide.
    putBackAll_->setVisible(readyCount_ >= 2);
}

// Asks isHidden(), not isVisible(), because a button inside a card that is not on screen yet is
// invisible without having been hidden.
ThemedButton* CleanupCard::putBackAllButton() const { return putBackAll_->isHidden() ? nullptr : putBackAll_; }

std::vector<PutBackRow*> CleanupCard::rows() const { return rowsOf<PutBackRow>(*rows_); }

void CleanupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(shape, cornerRadius, cornerRadius);
    // The clip keeps the square-edged bands inside the rounded corners; it is lifted before the
    // outline so that the border is not cut.
    painter.setClipPath(clip);
    painter.fillRect(shape, Theme::surface());
    // Every second row, from the second, lies on a faint tint from edge to edge.
    for (int index = 1; index < rows_->count(); index += 2) {
        // Row geometry is relative to rowList_, while the painter works in the card's coordinates:
        // a row at y 50 in a list at y 60 is painted at y 110.
        painter.fillRect(rows_->itemAt(index)->widget()->geometry().translated(rowList_->pos()), Theme::rowStripe());
    }
    painter.setClipping(false);
    Shapes::outline(painter, shape, cornerRadius, Theme::border());
}

}  // namespace qm
