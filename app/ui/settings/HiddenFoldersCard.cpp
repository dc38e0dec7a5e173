/*
 * Builds an explanation of four points above a single checkbox, and keeps that checkbox tied to
 * the model's setting. A click travels to the model as a request, and settingsChanged brings the
 * outcome back through refresh(), which is also what writes every text. The explanatory labels are
 * created once in the order of a constant table and later matched to it by index.
 */
#include "app/ui/settings/HiddenFoldersCard.h"

#include <array>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// The text is held as a function, not a finished message, so refresh() can ask for it again and
// translate it into the language chosen by then.
struct Point {
    const char* symbol;
    LocalizedMessage (*text)();
};

// The order here is the order on screen. A new entry needs the array's size raised too; the
// constructor and refresh() follow the table by themselves.
const std::array<Point, 4> points{{
    {"checkmark.shield", L::settings::hiddenFoldersPointTrashOnly},
    {"lock.shield", L::settings::hiddenFoldersPointFileInfoOnly},
    {"doc.text.magnifyingglass", L::settings::hiddenFoldersPointWhatItReads},
    {"internaldrive", L::settings::hiddenFoldersPointTrashSpace},
}};

}  // namespace

HiddenFoldersCard::HiddenFoldersCard(AppModel& model, QWidget* parent)
    : Card(false, parent),
      model_(model),
      title_(new SymbolTextLabel("eye", Theme::cardTitleFont(), Theme::ink())),
      description_(screenText(Theme::bodyFont(), Theme::ink())),
      toggle_(new QCheckBox),
      note_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    QVBoxLayout& column = content();
    column.addWidget(title_);
    column.addWidget(description_);
    auto* pointColumn = new QVBoxLayout;
    pointColumn->setSpacing(6);
    for (const Point& point : points) {
        auto* symbol = new QLabel;
        symbol->setProperty("symbol", point.symbol);
        symbol->setPixmap(Symbols::pixmap(point.symbol, Theme::secondaryText(), 12, devicePixelRatioF()));
        symbol->setFixedWidth(16);
        symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* text = screenText(Theme::captionFont(), Theme::secondaryText());
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(symbol);
        row->addWidget(text, 1);
        pointColumn->addLayout(row);
        points_.push_back(text);
    }
    column.addLayout(pointColumn);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1").arg(Theme::border().name()));
    column.addWidget(divider);
    toggle_->setFont(Theme::bodyFont());
    column.addWidget(toggle_);
    column.addWidget(note_);

    // The checkbox has already flipped itself when clicked arrives, so it is first set back to the
    // stored setting. With the setting off, a click gives on = true, the box returns to unchecked,
    // and it becomes checked once the model has changed the setting and refresh() runs. The
    // clicked signal isn't sent by setChecked(), so neither this line nor refresh() starts another
    // request.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool on) {
        toggle_->setChecked(model_.settings().scope.includeAdvancedReview);
        model_.setAdvancedReview(on);
    });
    connect(&model_, &AppModel::settingsChanged, this, &HiddenFoldersCard::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &HiddenFoldersCard::refresh);
    refresh();
}

void HiddenFoldersCard::refresh() {
    const Localizer& localizer = model_.localizer();
    const bool on = model_.settings().scope.includeAdvancedReview;
    title_->setText(localizer.qtext(L::settings::hiddenFoldersTitle()));
    description_->setText(localizer.qtext(L::settings::hiddenFoldersDescription()));
    // points_ was filled by walking the same table, so equal indexes belong together.
    for (std::size_t index = 0; index < points.size(); ++index) {
        points_[index]->setText(localizer.qtext(points[index].text()));
    }
    toggle_->setText(localizer.qtext(L::settings::hiddenFoldersToggle()));
    toggle_->setChecked(on);
    note_->setText(localizer.qtext(on ? L::settings::hiddenFoldersOnNote() : L::settings::hiddenFoldersOffNote()));
}

}  // namespace qm
