/*
 * Builds a column of checkbox rows, one per DAW family, with a box for other hosts and a status
 * line below, and fills them from the plug-in model. The constructor makes the lasting widgets
 * once; refresh() writes their texts, ticks and colours, and refreshRow() does the same for one
 * family. A click first changes the model and then calls refresh(), and the model's signals and a
 * language change lead there too, so what is shown comes from the model and not from the click.
 */
#include "app/ui/plugins/PluginHostsPane.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/plugins/PluginTag.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginFolders.h"
#include "core/plugins/PluginKeepRules.h"

namespace qm {

namespace {

// The last three numbers are the horizontal padding, the vertical padding and the corner radius.
PluginTag::Look badgeLook() {
    return {Theme::successTint(), Theme::success(), Theme::systemFont(10, QFont::DemiBold), 5, 1, 4};
}

PluginTag::Look formatTagLook() {
    return {Theme::accentTint(), Theme::inkSecondary(), Theme::systemFont(10, QFont::Medium), 4, 1, 4};
}

}  // namespace

PluginHostsPane::PluginHostsPane(PluginCleanerModel& plugins, const Localizer& localizer, QWidget* parent)
    : Card(false, parent),
      plugins_(plugins),
      localizer_(localizer),
      title_(new HeadingLabel({})),
      instructions_(screenText(Theme::captionFont(), Theme::inkSecondary())),
      otherHost_(new QCheckBox),
      otherHostDetail_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      status_(screenText(Theme::captionFont(), Theme::inkSecondary())) {
    setFixedWidth(width);
    QVBoxLayout& content = this->content();
    content.setContentsMargins(14, 14, 14, 14);
    content.setSpacing(8);
    Theme::styleText(*title_, Theme::bodyStrongFont(), Theme::ink());
    content.addWidget(title_);
    content.addWidget(instructions_);
    auto* familyRows = new QVBoxLayout;
    familyRows->setSpacing(2);
    for (DAWFamily family : families) {
        auto* row = new QWidget;
        row->setMinimumHeight(24);
        auto* parts = new QHBoxLayout(row);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(6);
        auto* box = new QCheckBox(QString::fromStdString(PluginFolders::displayName(family)));
        box->setFont(Theme::bodyFont());
        parts->addWidget(box);
        familyRows->addWidget(row);
        // The model flips the family; the box then shows what the model says.
        connect(box, &QCheckBox::clicked, this, [this, family] {
            // QCheckBox emits clicked for a person's click but not for setChecked(), so the
            // refresh that follows cannot toggle the family a second time.
            plugins_.toggleFamily(family);
            refresh();
        });
        // Kept for refreshRow(), which leaves the box at position 0 of the layout and replaces
        // whatever stands after it.
        rows_[family] = {row, box, parts};
    }
    content.addLayout(familyRows);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::border().name()));
    content.addWidget(divider);
    otherHost_->setFont(Theme::bodyFont());
    otherHostDetail_->setContentsMargins(22, 0, 0, 0);
    auto* other = new QVBoxLayout;
    other->setSpacing(1);
    other->addWidget(otherHost_);
    other->addWidget(otherHostDetail_);
    content.addLayout(other);
    // Unlike a family, which is toggled, this choice is set to the state the box has just taken.
    connect(otherHost_, &QCheckBox::clicked, this, [this](bool on) {
        plugins_.setOtherHost(on);
        refresh();
    });
    content.addWidget(status_);
    content.addStretch();

    // The braced list compiles only while both signals have the same signature.
    for (auto signal : {&PluginCleanerModel::hostsChanged, &PluginCleanerModel::stateChanged}) {
        connect(&plugins_, signal, this, &PluginHostsPane::refresh);
    }
    connect(&localizer_, &Localizer::choiceChanged, this, &PluginHostsPane::refresh);
    // The title, the labels and the other-host box have no text until this first call.
    refresh();
}

void PluginHostsPane::refresh() {
    title_->setText(localizer_.qtext(L::plugins::dawsTitle()));
    instructions_->setText(localizer_.qtext(L::plugins::dawsInstructions()));
    for (auto& [family, row] : rows_) refreshRow(family, row);
    const PluginChoices choices = plugins_.choices();
    otherHost_->setChecked(choices.otherHost);
    otherHost_->setText(localizer_.qtext(L::plugins::dawsOtherHost()));
    otherHostDetail_->setText(localizer_.qtext(L::plugins::dawsOtherHostDetail()));
    const auto status = PluginPageText::hostsStatus(plugins_);
    status_->setVisible(status.has_value());
    // A search that has not reported yet has no hosts() and counts as complete; one unreadable
    // folder is enough for the warning colour.
    const bool incomplete = plugins_.hosts() && !plugins_.hosts()->unreadable.empty();
    Theme::styleText(*status_, Theme::captionFont(), incomplete ? Theme::warning() : Theme::inkSecondary());
    status_->setText(status ? localizer_.qtext(*status) : QString());
}

void PluginHostsPane::refreshRow(DAWFamily family, FamilyRow& row) {
    // The tick comes from the stored choices and the detected families together, so a new
    // detection can change it without a click.
    const auto effective = PluginKeepRules::effectiveFamilies(plugins_.choices(), plugins_.detectedFamilies());
    row.box->setChecked(effective.contains(family));
    // The badge, the spacer and the tags follow the detection: made again each time.
    clearRows(*row.parts, 1);
    const auto& hosts = plugins_.hosts();
    // Before a detection exists the list is empty, and the row simply gets no badge.
    const std::vector<DetectedHost> found = hosts ? hosts->hostsOfFamily(family) : std::vector<DetectedHost>{};
    if (!found.empty()) {
        auto* badge = new PluginTag(localizer_.qtext(L::plugins::dawsInstalledBadge()), badgeLook());
        badge->setToolTip(plainToolTip(QString::fromStdString(PluginPageText::installedHelp(found, localizer_))));
        row.parts->addWidget(badge);
    }
    // The stretch keeps the badge beside the box and pushes the tags to the right edge: box,
    // badge, stretch, tag, tag. Without a badge the tags stay where they were.
    row.parts->addStretch();
    const std::vector<PluginFormat> loaded = PluginPageText::loadedFormats(hosts, family);
    for (PluginFormat format : loaded) {
        row.parts->addWidget(new PluginTag(QString::fromStdString(std::string(shortName(format))), formatTagLook()));
    }
    // Built from the same list as the tags, so the help and the tags name the same formats.
    const QString help = QString::fromStdString(PluginPageText::familyHelp(family, loaded, localizer_));
    row.row->setToolTip(plainToolTip(help));
    row.box->setToolTip(plainToolTip(help));
}

}  // namespace qm
