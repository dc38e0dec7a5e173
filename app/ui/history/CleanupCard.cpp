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

}  // namespace

CleanupCard::CleanupCard(AppModel& model, Workspace& workspace, Cleanup cleanup, const StateOf& state, QWidget* parent)
    : QWidget(parent),
      model_(model),
      workspace_(workspace),
      cleanup_(std::move(cleanup)),
      title_(screenText(Theme::bodyStrongFont(), Theme::ink(), TextWrap::oneLine)),
      rows_(new QVBoxLayout) {
    const Localizer& localizer = model.localizer();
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
    readyCount_ = cleanup_.ready.size();
    putBackAll_ = new ThemedButton(ButtonStyle::secondary, putBackAllText());
    // Hidden, never shown here: shown before the card takes it, it would be a window of its own.
    if (readyCount_ < 2) putBackAll_->hide();
    header->addWidget(putBackAll_, 0, Qt::AlignVCenter);
    connect(putBackAll_, &QPushButton::clicked, this, [this] {
        std::vector<TrashedItem> ready;
        for (const PutBackRow* row : rows()) {
            if (PutBackRow::stateOf(model_, row->itemID()).is<PutBackState::Ready>()) ready.push_back(row->item());
        }
        model_.putBack(ready);
    });

    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    for (const TrashedItem& item : cleanup_.items)
        rows_->addWidget(new PutBackRow(model, workspace, item, state(item)));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(header);
    stack->addWidget(divider());
    stack->addLayout(rows_);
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
    if (fresh.reportID != cleanup_.reportID || fresh.date != cleanup_.date || fresh.items != cleanup_.items ||
        matchingReport() != report_) {
        return false;
    }
    cleanup_ = std::move(fresh);
    followStates();
    return true;
}

void CleanupCard::followStates() {
    readyCount_ = 0;
    const std::vector<PutBackRow*> shown = rows();
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const PutBackState now = PutBackRow::stateOf(model_, shown[index]->itemID());
        if (now.is<PutBackState::Ready>()) ++readyCount_;
        if (!shown[index]->follow(PutBackRow::factsOf(model_, shown[index]->itemID(), now))) {
            replaceRow(shown[index], cleanup_.items[index], now);
        }
    }
    showPutBackAll();
}

void CleanupCard::showPutBackAll() {
    putBackAll_->setText(putBackAllText());
    putBackAll_->setVisible(readyCount_ >= 2);
}

void CleanupCard::replaceRow(PutBackRow* old, const TrashedItem& item, const PutBackState& state) {
    // Made inside the card: a row without a parent would be a window of its own for a moment.
    auto* row = new PutBackRow(model_, workspace_, item, state, this);
    delete rows_->replaceWidget(old, row);
    // Later, not at once: the button whose click led here may be on it.
    old->hide();
    old->deleteLater();
    row->show();
}

ThemedButton* CleanupCard::putBackAllButton() const { return putBackAll_->isHidden() ? nullptr : putBackAll_; }

std::vector<PutBackRow*> CleanupCard::rows() const { return rowsOf<PutBackRow>(*rows_); }

void CleanupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(shape, Theme::surface());
    // Every second row, from the second, lies on a faint tint from edge to edge.
    for (int index = 1; index < rows_->count(); index += 2) {
        painter.fillRect(rows_->itemAt(index)->widget()->geometry(), Theme::rowStripe());
    }
    painter.setClipping(false);
    Shapes::outline(painter, shape, cornerRadius, Theme::border());
}

}  // namespace qm
