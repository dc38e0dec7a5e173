/*
 * Shows whether the protected locations can be read, and reads them again on request. A reading
 * goes from recheck() through a worker to the model's setAccess(), and refresh() draws the rows
 * from the model on accessChanged, so the card keeps no copy of the result. showStatus() redraws
 * just the status, the title's symbol and the border, so the start and end of a check need not
 * rebuild the rows.
 */
#include "app/ui/settings/AccessCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/WorkOutcome.h"
#include "app/ui/kit/CardRows.h"
#include "app/ui/kit/ClearRows.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"
#include "core/system/AccessProbe.h"

namespace qm {

namespace {

// As the colour is a reference, each look must name a colour that outlives it.
struct StateLook {
    const char* symbol;
    const QColor& colour;
    LocalizedMessage text;
};

StateLook lookOf(AccessState state) {
    switch (state) {
        case AccessState::readable:
            return {"checkmark.circle", Theme::green(), L::access::locationStateReadable()};
        case AccessState::denied:
            return {"eye.slash", Theme::mutedText(), L::access::locationStateAccessRequired()};
        case AccessState::absent:
            break;
    }
    return {"minus.circle", Theme::tertiaryText(), L::access::locationStateAbsent()};
}

}  // namespace

// rowStack_ is built on rows_, so rows_ must be declared before it. The grant button's handler
// keeps a reference to links, which must outlive the card. Construction shows the model's last
// reading and starts no probe.
AccessCard::AccessCard(AppModel& model, SettingsLinks& links, QWidget* parent)
    : Card(true, parent),
      model_(model),
      title_(new SymbolTextLabel("eye.slash", Theme::cardTitleFont(), Theme::ink())),
      status_(screenText(Theme::captionFont(), Theme::secondaryText(), TextWrap::oneLine)),
      rows_(new QWidget),
      rowStack_(new QVBoxLayout(rows_)),
      grant_(new ThemedButton(ButtonStyle::secondary, {})),
      recheck_(new ThemedButton(ButtonStyle::secondary, {})) {
    QVBoxLayout& column = content();
    column.addLayout(titleRow(title_, status_));
    rowStack_->setContentsMargins(0, 0, 0, 0);
    rowStack_->setSpacing(8);
    column.addWidget(rows_);
    column.addLayout(leadingRow({grant_, recheck_}));

    connect(grant_, &QPushButton::clicked, this, [&links] { links.openFullDiskAccessSettings(); });
    connect(recheck_, &QPushButton::clicked, this, &AccessCard::recheck);
    connect(&model_, &AppModel::accessChanged, this, &AccessCard::refresh);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &AccessCard::refresh);
    refresh();
}

void AccessCard::recheck() {
    // The first function runs on a worker, so it takes its own copies of the probe and the home
    // path and leaves the model and the card alone. The second receives the outcome and may touch
    // both.
    probe_.start(
        this,
        [probe = model_.services().probeAccess, home = model_.realHomeDirectory()] {
            // A probe supplied by the services wins; with none set, AccessProbe reads the
            // locations for the home path.
            return probe ? probe() : AccessProbe::probe(home);
        },
        [this](WorkOutcome<std::vector<ProtectedLocationAccess>> outcome) {
            // A probe that failed leaves the last reading standing.
            if (outcome.hasValue()) model_.setAccess(std::move(outcome.value()));
            // Needed after a failure too, when no new reading arrives and the status would
            // otherwise go on saying that it is checking.
            showStatus();
        });
    // Comes after start(), since the status says checking only while probe_ is running.
    showStatus();
}

void AccessCard::refresh() {
    const Localizer& localizer = model_.localizer();
    title_->setText(localizer.qtext(L::access::fullDiskAccessTitle()));
    grant_->setText(localizer.qtext(L::access::fullDiskAccessGrant()));
    recheck_->setText(localizer.qtext(L::settings::recheck()));
    showStatus();

    // The rows are rebuilt whole, so a new reading or language needs no matching of old rows to
    // new ones.
    clearRows(*rowStack_);
    for (const ProtectedLocationAccess& location : model_.access()) {
        const StateLook look = lookOf(location.state);
        auto* row = new QWidget;
        row->setProperty("path", QString::fromStdString(location.path));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new SymbolTextLabel(look.symbol, Theme::bodyFont(), look.colour);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = screenText(Theme::bodyFont(), Theme::ink(), TextWrap::oneLine);
        name->setText(localizer.qtext(location.name));
        auto* purpose = screenText(Theme::captionFont(), Theme::secondaryText());
        purpose->setText(localizer.qtext(location.purpose));
        texts->addWidget(name);
        texts->addWidget(purpose);
        auto* state = screenText(Theme::captionFont(), Theme::secondaryText(), TextWrap::oneLine);
        state->setObjectName("state");
        state->setText(localizer.qtext(look.text));
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        line->addLayout(texts, 1);
        line->addWidget(state);
        rowStack_->addWidget(row);
    }
}

void AccessCard::showStatus() {
    const FullDiskAccessStatus status = AccessProbe::summarize(model_.access());
    const bool granted = status == FullDiskAccessStatus::granted();
    setDashed(!granted);
    title_->setSymbol(granted ? "checkmark.circle" : "eye.slash", Theme::ink());
    // A validation run probes its fixture home, never this computer's protected locations.
    const LocalizedMessage verdict =
        granted && model_.helperDetached() ? L::access::fullDiskAccessStateGrantedFixtureHome() : status.displayText();
    // A running check hides the verdict only; the border and the title's symbol still show the
    // last reading.
    status_->setText(model_.localizer().qtext(probe_.running() ? L::access::fullDiskAccessStateChecking() : verdict));
}

}  // namespace qm
