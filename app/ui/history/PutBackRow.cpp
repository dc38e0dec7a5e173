/*
 * Builds one put-back row and keeps it in step with the model by redrawing it in place instead of
 * building it again. The model's put-back fields are condensed into one facts value, and
 * everything that changes on screen is derived from that value. A change of state redraws the
 * inks, the explanation and the choice of button, while a change of progress touches just the
 * status, the enabled flag and the spoken name. The state part has to run before the progress
 * part, because the spoken name is put together from what is shown by then. Presses go out to the
 * model or the workspace, and their results come back through new facts.
 */
#include "app/ui/history/PutBackRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/history/PutBackStatus.h"
#include "app/ui/kit/ButtonLook.h"
#include "app/ui/kit/DayTimeText.h"
#include "app/ui/kit/FittedText.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SideBySide.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/Workspace.h"
#include "core/base/AbbreviatedPath.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

using S = PutBackState;
using Form = PutBackStatus::Form;

// The folder that held `path`: everything before its last "/"; "/" for an item at the top.
std::string parentFolder(const std::string& path) {
    // "/Users/ana/a.txt" gives "/Users/ana" and "/a.txt" gives "/". A path without any slash gives
    // an empty string.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

PutBackStatus::Look badge(const char* symbol, const LocalizedMessage& text, const Localizer& localizer,
                          const QColor& ink, const QColor& tint) {
    return {Form::badge, symbol, localizer.qtext(text), ink, tint};
}

PutBackStatus::Look plain(const char* symbol, const LocalizedMessage& text, const Localizer& localizer) {
    return {Form::plain, symbol, localizer.qtext(text), Theme::secondaryText(), {}};
}

// Busy is tested first, so while a put back runs the moving bar replaces whatever badge the state
// would have. After that the state alone decides, except that the time of the put back is added to
// the text for an item back in place.
PutBackStatus::Look statusLook(const Localizer& localizer, const PutBackRow::Facts& facts) {
    if (facts.busy) {
        return {Form::busy, "", localizer.qtext(L::history::putBackRowPuttingBack()), Theme::secondaryText(), {}};
    }
    const PutBackState& state = facts.state;
    const auto amber = [&](const LocalizedMessage& text) {
        return badge("exclamationmark.triangle", text, localizer, Theme::amber(), Theme::amberBackground());
    };
    if (state.is<S::Ready>()) {
        return badge("trash", L::history::putBackStatusInTrash(), localizer, Theme::slate(), Theme::slateTint());
    }
    if (state.is<S::BackInPlace>()) {
        const LocalizedMessage text =
            facts.putBackAt
                ? L::history::putBackStatusBackInPlaceAt(dayTimeText(*facts.putBackAt, localizer.localeName()))
                : L::history::putBackStatusBackInPlace();
        return badge("checkmark.circle", text, localizer, Theme::green(), Theme::greenBackground());
    }
    if (state.is<S::NotInTrash>()) return plain("eye.slash", L::history::putBackStatusNotInTrash(), localizer);
    if (state.is<S::OriginalOccupied>()) return amber(L::history::putBackStatusOriginalOccupied());
    if (state.is<S::FolderMissing>()) return amber(L::history::putBackStatusFolderMissing());
    if (state.is<S::Changed>()) return amber(L::history::putBackStatusChangedInTrash());
    if (state.is<S::NotPermitted>()) return amber(L::history::putBackStatusNotPermitted());
    if (state.is<S::UnsafeFolder>()) return amber(L::history::putBackStatusFolderChanged());
    // Reached by each state not named above, among them Unverifiable and Unreadable, so a state
    // added later also reads as one that cannot be checked until it gets its own line.
    return plain("questionmark.circle", L::history::putBackStatusCannotCheck(), localizer);
}

// Names and sizes of items that cannot be checked or are gone are dimmed.
bool dimmed(const PutBackState& state) {
    return state.is<S::NotInTrash>() || state.is<S::Unverifiable>() || state.is<S::Unreadable>();
}

// What stands in the way lies in the item's folder (or, for a missing folder, in its parent).
bool offersShowFolder(const PutBackState& state) {
    // Changed and UnsafeFolder are left out: their rows explain the problem but offer no button.
    return state.is<S::OriginalOccupied>() || state.is<S::FolderMissing>() || state.is<S::NotPermitted>();
}

// How narrow the name, explanation and origin may get beside the size, status and action.
constexpr int textsLeastWidth = 200;

// A column of fixed size holding `contents` at one edge, as high as the Put Back button. Fixed
// both ways, it keeps a change of what it holds (a status, an action) from laying out the card's
// every row again.
QWidget* column(int width, std::initializer_list<QWidget*> contents, Qt::Alignment alignment) {
    auto* holder = new QWidget;
    // The height is an optional that is dereferenced without a test, so the secondary style must
    // keep a fixed height.
    holder->setFixedSize(width, *ButtonLook::height(ButtonStyle::secondary));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // A hidden widget takes no room in a box layout, so two buttons can share one column and the
    // shown one still sits at the edge.
    for (QWidget* content : contents) layout->addWidget(content, 0, alignment | Qt::AlignVCenter);
    return holder;
}

}  // namespace

// The item is copied, so the row does not depend on the caller's list. Members are initialized in
// their declaration order, which matters here: the facts need the item's key, and the status needs
// the facts.
PutBackRow::PutBackRow(AppModel& model, Workspace& workspace, const TrashedItem& item, const PutBackState& state,
                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      workspace_(workspace),
      item_(item),
      itemID_(item.id()),
      facts_(factsOf(model, itemID_, state)),
      kind_(new SymbolLabel(13)),
      name_(new MiddleElidedLabel(QString::fromStdString(item.name), Theme::bodyFont(), Theme::ink())),
      explanation_(new FittedText(Theme::captionFont(), Theme::secondaryText())),
      origin_(nullptr),
      size_(screenText(Theme::numberFont(), Theme::ink(), TextWrap::oneLine)),
      status_(new PutBackStatus(statusLook(model.localizer(), facts_))),
      putBack_(new ThemedButton(ButtonStyle::secondary, model.localizer().qtext(L::common::putBack()))),
      showFolder_(
          new ThemedButton(ButtonStyle::link, model.localizer().qtext(L::history::putBackRowButtonShowFolder()))) {
    const Localizer& localizer = model.localizer();
    // An item without a recorded identity gets the document symbol, as a file does.
    const bool folder = item.identity && item.identity->fileType == FileType::directory;
    kind_->setSymbol(folder ? "folder" : "doc", Theme::secondaryText());
    const std::string from = abbreviatedPath(parentFolder(item.originalPath), model.user().homeDirectory);
    origin_ = new MiddleElidedLabel(localizer.qtext(L::history::putBackRowFrom(from)), Theme::captionFont(),
                                    Theme::secondaryText());
    // A missing estimate shows a dash, which keeps an unknown size apart from a size of zero.
    size_->setText(item.estimatedBytes ? QString::fromStdString(item.estimatedBytes->decimalText())
                                       : QStringLiteral("—"));
    connect(putBack_, &QPushButton::clicked, this, [this] { model_.putBack({item_}); });
    connect(showFolder_, &QPushButton::clicked, this, &PutBackRow::showFolder);

    auto* textBlock = new QWidget;
    textBlock->setMinimumWidth(textsLeastWidth);
    auto* texts = new QVBoxLayout(textBlock);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(explanation_);
    texts->addWidget(origin_);

    // The button texts are the same in every row, so the item's name as description tells a
    // listener which item a button acts on.
    for (ThemedButton* action : {putBack_, showFolder_})
        action->setAccessibleDescription(QString::fromStdString(item.name));

    auto* facts = new QWidget;
    auto* factColumns = new QHBoxLayout(facts);
    factColumns->setContentsMargins(0, 0, 0, 0);
    factColumns->setSpacing(10);
    // The columns are 90, 230 and 110 wide with two gaps of 10, so this block takes 450 whatever
    // it shows, and the columns line up from row to row.
    factColumns->addWidget(column(90, {size_}, Qt::AlignRight));
    factColumns->addWidget(column(230, {status_}, Qt::AlignLeft));
    factColumns->addWidget(column(110, {putBack_, showFolder_}, Qt::AlignRight));
    // On a narrow window the size, the status and the action go under the texts. Beside them,
    // they keep the gap of the row's spacing and its spacer of 12.
    auto* line = new SideBySide(10 + 12);
    line->addWidget(textBlock, 1);
    line->addWidget(facts, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(column(16, {kind_}, Qt::AlignHCenter));
    row->addWidget(line, 1);
    setMinimumHeight(44);

    // Called once the layouts have given each widget a parent: making a widget without a parent
    // visible would open it as a window of its own.
    showState();
    showProgress();
}

ThemedButton* PutBackRow::actionButton() const {
    // Asks for the hidden flag rather than for visibility, so the answer is also right while the
    // row itself is not on screen yet.
    if (!putBack_->isHidden()) return putBack_;
    return showFolder_->isHidden() ? nullptr : showFolder_;
}

void PutBackRow::showState() {
    const PutBackState& state = facts_.state;
    const QColor& ink = dimmed(state) ? Theme::secondaryText() : Theme::ink();
    Theme::styleText(*name_, Theme::bodyFont(), ink);
    Theme::styleText(*size_, Theme::numberFont(), ink);
    const bool explained = !state.is<S::Ready>() && !state.is<S::BackInPlace>();
    // A state without an explanation leaves the old text in the hidden label, so readers must
    // check that the label is shown first, as the spoken name does.
    if (explained) explanation_->setFittedText(model_.localizer().qtext(state.explanation()));
    explanation_->setVisible(explained);
    putBack_->setVisible(state.is<S::Ready>());
    showFolder_->setVisible(offersShowFolder(state));
}

void PutBackRow::showProgress() {
    // The new look is set before speaking, since the spoken name reads the status text back from
    // the widget. A busy row keeps its Put Back button in place, but disabled.
    status_->setLook(statusLook(model_.localizer(), facts_));
    putBack_->setEnabled(!facts_.busy);
    speak();
}

void PutBackRow::speak() {
    // Uses the full name and origin, not the shortened forms that a narrow label may draw.
    QStringList spoken{name_->fullText()};
    if (explanationLabel()) spoken << explanation_->text();
    spoken << origin_->fullText() << size_->text() << status_->text();
    setAccessibleName(spoken.join(", "));
}

PutBackState PutBackRow::stateOf(const AppModel& model, const std::string& itemID) {
    const auto found = model.putBackStates().find(itemID);
    return found == model.putBackStates().end() ? PutBackState{PutBackState::Unverifiable{}} : found->second;
}

PutBackRow::Facts PutBackRow::factsOf(const AppModel& model, const std::string& itemID, const PutBackState& state) {
    const auto time = model.putBackTimes().find(itemID);
    return {state, model.puttingBack().contains(itemID),
            time == model.putBackTimes().end() ? std::nullopt : std::optional<Timestamp>(time->second)};
}

void PutBackRow::follow(const Facts& facts) {
    if (facts == facts_) return;
    // Compared before the new facts are stored, because both drawing methods read the stored ones.
    // When a put back starts and only busy turns true, the labels and the choice of button are
    // left alone; when it ends with the item back in place, both parts are redrawn.
    const bool stateChanged = !(facts.state == facts_.state);
    facts_ = facts;
    if (stateChanged) showState();
    showProgress();
}

void PutBackRow::showFolder() {
    std::string folder = parentFolder(item_.originalPath);
    // A missing folder cannot be shown, so its parent is revealed: for "/Users/ana/Docs/a.txt"
    // that is "/Users/ana" instead of "/Users/ana/Docs". It goes up one level only.
    if (facts_.state.is<S::FolderMissing>()) folder = parentFolder(folder);
    workspace_.reveal(folder);
}

}  // namespace qm
