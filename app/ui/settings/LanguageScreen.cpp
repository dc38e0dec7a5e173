/*
 * Offers one radio button per language choice and rewrites the whole page in place when the choice
 * changes. The enum value doubles as the button's id in the group, which lets a click be turned
 * into a choice and a choice into its button without a separate map. A click goes through pick()
 * to the model; the localizer's choiceChanged then runs retranslate(), which sets the texts, the
 * checked button and the notes that suit the choice.
 */
#include "app/ui/settings/LanguageScreen.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/RadioTabStop.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// The switch has no default, so compilers can warn when a new choice lacks a case; the last return
// covers a value outside the enumerators.
LocalizedMessage optionText(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::automatic:
            return L::settings::languageOptionAutomatic();
        case LanguageChoice::korean:
            return L::settings::languageOptionKorean();
        case LanguageChoice::english:
            return L::settings::languageOptionEnglish();
    }
    return L::settings::languageOptionAutomatic();
}

}  // namespace

LanguageScreen::LanguageScreen(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      localizer_(model.localizer()),
      header_(new ScreenHeader({}, {})),
      picker_(new QWidget),
      options_(new QButtonGroup(this)),
      current_(screenText(Theme::bodyFont(), Theme::ink())),
      automaticFootnote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      manualFootnote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      appliesNow_(screenText(Theme::captionFont(), Theme::secondaryText())) {
    auto* optionColumn = new QVBoxLayout(picker_);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(6);
    for (const LanguageChoice choice : allLanguageChoices) {
        auto* button = new QRadioButton;
        button->setFont(Theme::bodyFont());
        options_->addButton(button, static_cast<int>(choice));
        optionColumn->addWidget(button);
    }
    // idClicked is sent for a user's click and not for setChecked(), so retranslate() can check a
    // button without picking the language again.
    connect(options_, &QButtonGroup::idClicked, this, [this](int id) { pick(static_cast<LanguageChoice>(id)); });

    auto* card = new Card(false);
    card->content().addWidget(picker_);
    for (QLabel* label : {current_, automaticFootnote_, manualFootnote_, appliesNow_}) {
        card->content().addWidget(label);
    }

    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    stack->addWidget(header_);
    stack->addWidget(card);
    stack->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no keyboard focus itself, so Tab moves straight to the controls inside
    // it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    // This must come after setWidget(), which turns automatic background filling on for the widget
    // it is given; set earlier, it would be undone.
    page->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(&localizer_, &Localizer::choiceChanged, this, &LanguageScreen::retranslate);
    retranslate();
}

// The choice must be one of allLanguageChoices: the group returns null for an id it doesn't know,
// and the result is dereferenced here.
QRadioButton& LanguageScreen::option(LanguageChoice choice) {
    return static_cast<QRadioButton&>(*options_->button(static_cast<int>(choice)));
}

void LanguageScreen::pick(LanguageChoice choice) { model_.chooseLanguage(choice); }

void LanguageScreen::retranslate() {
    const QString title = localizer_.qtext(L::settings::languageTitle());
    header_->titleLabel().setText(title);
    header_->subtitleLabel().setText(localizer_.qtext(L::settings::languageSubtitle()));
    // The group's label is not shown; it names the options for a screen reader.
    picker_->setAccessibleName(title);
    for (const LanguageChoice choice : allLanguageChoices) {
        option(choice).setText(localizer_.qtext(optionText(choice)));
    }
    // The checked button is taken from the localizer, not from the last click, so the page also
    // follows a change made elsewhere. The tab stop is placed afterwards because it depends on
    // which button is checked.
    const LanguageChoice choice = localizer_.choice();
    option(choice).setChecked(true);
    placeTabStopAtChecked(*options_);

    const bool automatic = choice == LanguageChoice::automatic;
    // Any native language other than "ko" is named as English. With native "ko", the line for the
    // automatic choice names Korean, even if the page was last shown in English.
    const LocalizedMessage native =
        localizer_.native() == "ko" ? L::settings::languageOptionKorean() : L::settings::languageOptionEnglish();
    current_->setText(localizer_.qtext(L::settings::languageAutomaticCurrent(native)));
    automaticFootnote_->setText(localizer_.qtext(L::settings::languageAutomaticFootnote()));
    manualFootnote_->setText(localizer_.qtext(L::settings::languageManualFootnote()));
    appliesNow_->setText(localizer_.qtext(L::settings::languageAppliesNow()));
    // The current language and its footnote appear for the automatic choice, the manual footnote
    // for the other two; the last note stays visible for all three.
    current_->setVisible(automatic);
    automaticFootnote_->setVisible(automatic);
    manualFootnote_->setVisible(!automatic);
}

}  // namespace qm
