/*
 * Builds a centred column of symbol, sentence, scan button and note, and keeps it in step with the
 * scan state and the chosen language. The constructor makes the widgets once; refresh then sets
 * their texts and symbol from the model. A click asks the model to scan and changes nothing here:
 * the view follows when the model reports a new scan state.
 */
#include "app/ui/review/EmptyResults.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

EmptyResults::EmptyResults(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      symbol_(new SymbolLabel(28)),
      text_(screenText(Theme::bodyFont(), Theme::inkSecondary())),
      scanNow_(new ThemedButton(ButtonStyle::primary, {})),
      note_(screenText(Theme::captionFont(), Theme::inkSecondary())) {
    for (QLabel* label : {text_, note_}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    // This stretch and its twin at the end share the spare height, which keeps the group in the
    // vertical middle.
    column->addStretch();
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    column->addWidget(text_);
    column->addWidget(scanNow_, 0, Qt::AlignHCenter);
    column->addWidget(note_);
    column->addStretch();

    connect(scanNow_, &QPushButton::clicked, this, [this] { model_.startScan(); });
    connect(&model_, &AppModel::scanStateChanged, this, &EmptyResults::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &EmptyResults::refresh);
    refresh();
}

QString EmptyResults::text() const { return text_->text(); }

void EmptyResults::refresh() {
    const Localizer& localizer = model_.localizer();
    // A paused scan counts as running, so the button to start one stays hidden until the scan has
    // ended.
    const bool running =
        model_.scanState() == AppModel::ScanState::scanning || model_.scanState() == AppModel::ScanState::paused;
    symbol_->setSymbol(running ? "circle.dotted" : "internaldrive", Theme::inkSecondary());
    text_->setText(localizer.qtext(running ? L::roomfind::emptyScanning() : L::roomfind::emptyNoResults()));
    scanNow_->setText(localizer.qtext(L::roomfind::emptyScanNow()));
    scanNow_->setVisible(!running);
    note_->setText(localizer.qtext(L::roomfind::emptyReadOnlyNote()));
}

}  // namespace qm
