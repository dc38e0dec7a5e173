/*
 * Draws a small capsule that tells how the plug-in scan stands: a symbol at rest, or a busy bar
 * with a cancel link while scanning, beside one line of text. Signals of the model and the
 * localizer run refresh, which swaps these parts and then fits the widget to its new width.
 * paintEvent draws just the background and border; the child widgets paint themselves over it.
 */
#include "app/ui/plugins/PluginScanStatusPill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

PluginScanStatusPill::PluginScanStatusPill(PluginCleanerModel& plugins, const Localizer& localizer, QWidget* parent)
    : QWidget(parent),
      plugins_(plugins),
      localizer_(localizer),
      symbol_(new SymbolLabel(13)),
      progress_(new QProgressBar),
      text_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      cancel_(new ThemedButton(ButtonStyle::link, {})) {
    setFixedHeight(height);
    // With a fixed policy the pill gets the width of its size hint, so refresh has to announce
    // each change of content.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The scan's length is not known ahead: a busy indicator in its small size.
    progress_->setRange(0, 0);
    progress_->setFixedSize(40, 6);
    progress_->setTextVisible(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    // The list's type is spelled out because the four pointers have different types, from which a
    // bare braced list could not be deduced.
    for (QWidget* part : std::initializer_list<QWidget*>{symbol_, progress_, text_, cancel_}) {
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    // The click does not refresh the pill; that happens when the model signals a change.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Nothing to stop without the scan's control.
        if (const auto& control = plugins_.control()) control->cancel();
    });
    for (auto signal : {&PluginCleanerModel::stateChanged, &PluginCleanerModel::bundlesChanged,
                        &PluginCleanerModel::scannedAtChanged}) {
        connect(&plugins_, signal, this, &PluginScanStatusPill::refresh);
    }
    connect(&localizer_, &Localizer::choiceChanged, this, &PluginScanStatusPill::refresh);
    refresh();
}

QString PluginScanStatusPill::text() const { return text_->text(); }

void PluginScanStatusPill::refresh() {
    using ScanState = PluginCleanerModel::ScanState;
    const bool scanning = plugins_.state() == ScanState::scanning;
    const bool scanned = plugins_.scannedAt().has_value();
    symbol_->setVisible(!scanning);
    // The missing scan time is tested first, so a scan cancelled before there is one shows the
    // note, not the warning. The warning needs both a scan time and the cancelled state.
    if (!scanned) {
        symbol_->setSymbol("music.note", Theme::inkSecondary());
    } else if (plugins_.state() == ScanState::cancelled) {
        symbol_->setSymbol("exclamationmark.triangle", Theme::warning());
    } else {
        symbol_->setSymbol("checkmark.circle", Theme::success());
    }
    progress_->setVisible(scanning);
    text_->setText(localizer_.qtext(PluginPageText::scanStatus(plugins_)));
    Theme::styleText(*text_, Theme::captionFont(), scanning || scanned ? Theme::ink() : Theme::inkSecondary());
    // Must follow the setText above: the bar shows no text of its own and takes the line just
    // written as its accessible name.
    progress_->setAccessibleName(text_->text());
    cancel_->setText(localizer_.qtext(L::common::cancel()));
    cancel_->setVisible(scanning);
    // Comes last, when texts and visibility are settled. updateGeometry tells a surrounding layout
    // that the size hint changed; adjustSize resizes the pill itself, also where no layout does
    // it.
    updateGeometry();
    adjustSize();
}

void PluginScanStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(rect());
    // A radius of half the height makes the ends full half circles at whatever height the pill
    // has.
    Shapes::fill(painter, capsule, capsule.height() / 2, Theme::surface());
    Shapes::outline(painter, capsule, capsule.height() / 2, Theme::border());
}

}  // namespace qm
