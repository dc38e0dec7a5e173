/*
 * Draws the scan's state as a symbol, a progress bar, a line of text and the buttons that fit that
 * state. refresh() sets them together from the model's current values, so a signal need not say
 * what changed. The buttons only call the model; the pill changes when the model signals back.
 */
#include "app/ui/review/ScanStatusPill.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/ScanPillText.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

using ScanState = AppModel::ScanState;

constexpr int pillSymbolSide = 13;

// The colour is held by reference, so it must be bound to a colour that outlives the Sign, never
// to a temporary.
struct Sign {
    const char* symbol;
    const QColor& colour;
};

// The idle case leaves the switch for the last return, which also serves a value outside the
// enumeration. Without a default, the compiler can warn when a new state has no case.
Sign signOf(ScanState state) {
    switch (state) {
        case ScanState::scanning:
            return {"circle.dotted", Theme::cyan()};
        case ScanState::paused:
            return {"pause.fill", Theme::inkSecondary()};
        case ScanState::finished:
            return {"checkmark.circle", Theme::success()};
        case ScanState::cancelled:
            return {"exclamationmark.triangle", Theme::warning()};
        case ScanState::idle:
            break;
    }
    return {"internaldrive", Theme::inkSecondary()};
}

}  // namespace

ScanStatusPill::ScanStatusPill(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      symbol_(new SymbolLabel(pillSymbolSide)),
      progress_(new QProgressBar),
      text_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      pause_(new ThemedButton(ButtonStyle::link, {})),
      resume_(new ThemedButton(ButtonStyle::link, {})),
      cancel_(new ThemedButton(ButtonStyle::link, {})) {
    setFixedHeight(height);
    // The fixed policy holds the pill at its size hint, so its width follows the parts that are
    // visible; refresh() has to announce a change with updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    progress_->setFixedSize(progressWidth, 6);
    progress_->setTextVisible(false);
    QPalette bar = progress_->palette();
    bar.setColor(QPalette::Highlight, Theme::sky());
    progress_->setPalette(bar);
    text_->setFont(Theme::captionFont());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    for (QWidget* part : std::initializer_list<QWidget*>{symbol_, progress_, text_, pause_, resume_, cancel_}) {
        row->addWidget(part, 0, Qt::AlignVCenter);
    }

    connect(pause_, &QPushButton::clicked, this, [this] { model_.pauseScan(); });
    connect(resume_, &QPushButton::clicked, this, [this] { model_.resumeScan(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelScan(); });
    for (auto signal :
         {&AppModel::scanStateChanged, &AppModel::resultsChanged, &AppModel::enabledProviderCountChanged}) {
        connect(&model_, signal, this, &ScanStatusPill::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ScanStatusPill::refresh);
    refresh();
}

QString ScanStatusPill::text() const { return text_->text(); }

void ScanStatusPill::refresh() {
    const Localizer& localizer = model_.localizer();
    const ScanState state = model_.scanState();
    const bool running = state == ScanState::scanning || state == ScanState::paused;
    const ScanResults& results = model_.results();
    const Sign sign = signOf(state);
    symbol_->setSymbol(sign.symbol, sign.colour);

    progress_->setVisible(running);
    // At least 1, because QProgressBar shows a busy indicator for the range 0 to 0.
    progress_->setRange(0, static_cast<int>(std::max<std::int64_t>(model_.enabledProviderCount(), 1)));
    // Capped because QProgressBar ignores a value outside its range: with 5 providers enabled and
    // 6 completed it shows 5. The range must be set first.
    progress_->setValue(std::min(progress_->maximum(), static_cast<int>(results.completed.size())));

    // Stands for the idle state; the branches below replace it in the others.
    LocalizedMessage message = L::common::notScannedYet();
    if (running) {
        message =
            ScanPillText::progressText(state, results, model_.providers(), model_.enabledProviderCount(), localizer);
    } else if (state != ScanState::idle) {
        message = ScanPillText::summaryText(state, results);
    }
    text_->setText(localizer.qtext(message));
    Theme::styleText(*text_, Theme::captionFont(), state == ScanState::idle ? Theme::inkSecondary() : Theme::ink());
    // Read back after setText(), so that the bar is announced with the text just shown.
    progress_->setAccessibleName(text_->text());

    pause_->setText(localizer.qtext(L::roomfind::statusPause()));
    resume_->setText(localizer.qtext(L::roomfind::statusResume()));
    cancel_->setText(localizer.qtext(L::common::cancel()));
    pause_->setVisible(state == ScanState::scanning);
    resume_->setVisible(state == ScanState::paused);
    cancel_->setVisible(running);
    updateGeometry();
}

void ScanStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF capsule(rect());
    // A radius of half the height, 28 / 2 = 14, makes both ends half circles.
    Shapes::fill(painter, capsule, capsule.height() / 2, Theme::surface());
    Shapes::outline(painter, capsule, capsule.height() / 2, Theme::border());
}

}  // namespace qm
