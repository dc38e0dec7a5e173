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
#include "app/ui/kit/ElidedLabel.h"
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
      title_(new QLabel),
      rows_(new QVBoxLayout) {
    const Localizer& localizer = model.localizer();
    const auto& reports = model.reports();
    const auto match = std::find_if(reports.begin(), reports.end(), [this](const std::string& path) {
        return AuditReportWriter::matchesReport(path, cleanup_.reportID, cleanup_.date);
    });
    if (match != reports.end()) report_ = *match;

    Theme::styleText(*title_, Theme::bodyStrongFont(), Theme::ink());
    title_->setTextFormat(Qt::PlainText);
    title_->setText(localizer.qtext(
        L::history::putBackCleanupTitle(MessageDate{cleanup_.date, DateStyle::abbreviated, TimeStyle::shortened})));
    const auto count = static_cast<std::int64_t>(cleanup_.items.size());
    moved_ = new ElidedLabel(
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
    if (cleanup_.ready.size() >= 2) {
        putBackAll_ =
            new ThemedButton(ButtonStyle::secondary, localizer.qtext(L::history::putBackCleanupButtonPutBackAll(
                                                         static_cast<std::int64_t>(cleanup_.ready.size()))));
        header->addWidget(putBackAll_, 0, Qt::AlignVCenter);
        connect(putBackAll_, &QPushButton::clicked, this, [this] { model_.putBack(cleanup_.ready); });
    }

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
