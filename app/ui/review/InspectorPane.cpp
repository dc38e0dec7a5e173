/*
 * Shows the focused candidate or source as a scrolling column of blocks and keeps it in step with
 * the model. Model and language signals lead to refresh, which picks the state, has
 * InspectorContent build the blocks and passes them to display. display compares them with the
 * blocks on screen, rebuilds widgets from the first difference, then fits the column's height and
 * the tab order. The pane also works both ways with its splitter: a collapse clears the model's
 * flag, and setting the flag gives the pane room again. Candidate actions check that they are
 * still allowed before they act.
 */
#include "app/ui/review/InspectorPane.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/AlwaysKeepDialog.h"
#include "app/ui/review/InspectorBlockView.h"
#include "app/ui/review/InspectorContent.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

constexpr int padding = 16;
constexpr int candidateSpacing = 14;
constexpr int sourceSpacing = 12;
// Lies between the pane's minimum and maximum widths, so the splitter can grant it in full.
constexpr int idealWidth = 340;

// Qt fills a child widget's background only when auto fill is on, and it takes the colour from the
// palette's Window role; both settings are needed.
void paintWhite(QWidget& widget) {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Theme::surface());
    widget.setPalette(palette);
}

// The footer's strip: the buttons under a hairline.
class Footer final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
    }
};

}  // namespace

// The child widgets are created without a parent and get one when they enter a layout, the scroll
// area or the pages. Connections come after the whole tree is built, and the closing refresh fills
// it for the first time.
InspectorPane::InspectorPane(AppModel& model, PathActions& actions, QWidget* parent)
    : QWidget(parent),
      model_(model),
      actions_(actions),
      pages_(new QStackedWidget),
      scroll_(new QScrollArea),
      column_(new QVBoxLayout),
      footer_(new Footer),
      keep_(new ThemedButton(ButtonStyle::secondary, {})),
      reveal_(new ThemedButton(ButtonStyle::secondary, {})),
      emptyText_(screenText(Theme::bodyFont(), Theme::inkSecondary())) {
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    paintWhite(*this);

    auto* content = new QWidget;
    paintWhite(*content);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(padding, padding, padding, padding);
    contentLayout->setSpacing(0);
    column_->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(column_);
    // The stretch takes the spare height, so a short column stays at the top instead of spreading
    // out.
    contentLayout->addStretch();
    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The column takes the keys to scroll: a ring of the accent says it has them.
    scroll_->setStyleSheet(QString("QScrollArea { border: 2px solid transparent; }"
                                   "QScrollArea:focus { border: 2px solid %1; }")
                               .arg(Theme::accent().name()));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the column does not change width when its content grows past the
    // view, which would in turn change its height.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The column's height follows the viewport's width, which the pane's own resize may precede.
    scroll_->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout(footer_);
    buttons->setContentsMargins(padding, padding, padding, padding);
    buttons->setSpacing(8);
    // Equal stretch and an expanding policy give both buttons half of the footer, whatever the
    // length of their labels.
    for (ThemedButton* button : {keep_, reveal_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }

    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(0);
    detailsLayout->addWidget(scroll_, 1);
    detailsLayout->addWidget(footer_);

    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->setSpacing(8);
    auto* symbol = new SymbolLabel(22);
    symbol->setSymbol("sidebar.right", Theme::inkTertiary());
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyLayout->addStretch();
    emptyLayout->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch();

    // The order matters: display selects page 0 for the details and page 1 for the empty hint.
    pages_->addWidget(details);
    pages_->addWidget(empty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    connect(keep_, &QPushButton::clicked, this, &InspectorPane::askToKeep);
    connect(reveal_, &QPushButton::clicked, this, &InspectorPane::reveal);
    // Any of these can change what the blocks say about the same candidate, so each leads to a
    // full refresh; display then limits how much is rebuilt.
    for (const auto signal : {&AppModel::focusedChanged, &AppModel::resultsChanged, &AppModel::selectionChanged,
                              &AppModel::exclusionsChanged, &AppModel::cleanupBrakeChanged}) {
        connect(&model_, signal, this, &InspectorPane::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &InspectorPane::refresh);
    connect(&model_, &AppModel::showInspectorChanged, this, &InspectorPane::followShowInspector);
    if (!model_.showInspector()) hide();
    refresh();
}

// Also sets the button and hint texts, so a change of language needs no path of its own. A focused
// candidate takes precedence over a focused source.
void InspectorPane::refresh() {
    const Localizer& localizer = model_.localizer();
    keep_->setText(localizer.qtext(L::common::alwaysKeep()));
    reveal_->setText(localizer.qtext(L::common::revealInFinder()));
    emptyText_->setText(localizer.qtext(L::inspector::empty()));
    // The old candidate is moved out for the comparison below, and candidate_ must be assigned
    // right after because it is left in a moved-from state.
    const std::optional<Candidate> previous = std::move(candidate_);
    candidate_ = model_.focusedCandidate();
    if (candidate_) {
        // The scroll position returns to the top only for a different candidate; a refresh of the
        // same one leaves the reader in place.
        if (!previous || previous->id != candidate_->id) scroll_->verticalScrollBar()->setValue(0);
        keep_->setEnabled(InspectorContent::canAlwaysKeep(*candidate_));
        reveal_->setEnabled(InspectorContent::canReveal(*candidate_));
        display(State::candidate, InspectorContent::candidateBlocks(model_, *candidate_));
    } else if (const auto source = InspectorContent::focusedSource(model_)) {
        display(State::source, InspectorContent::sourceBlocks(model_, *source));
    } else {
        display(State::empty, {});
    }
}

void InspectorPane::display(State state, std::vector<InspectorBlock> blocks) {
    // Blocks above the first change keep their widgets, so what the reader scrolled past stays.
    std::size_t kept = 0;
    // Blocks are compared only within the same state; on a change of state kept remains 0 and the
    // whole column is rebuilt. Going from A, B, C to A, X, C keeps one widget, deletes two and
    // makes two, since everything after the first difference goes.
    if (state == state_) {
        while (kept < blocks.size() && kept < blocks_.size() && blocks[kept] == blocks_[kept]) ++kept;
    }
    for (std::size_t index = kept; index < blockWidgets_.size(); ++index) {
        column_->removeWidget(blockWidgets_[index]);
        delete blockWidgets_[index];
    }
    // Drops the pointers just deleted, so blockWidgets_ again matches the kept blocks index by
    // index.
    blockWidgets_.resize(kept);
    state_ = state;
    column_->setSpacing(state == State::source ? sourceSpacing : candidateSpacing);
    // The callbacks capture the pane and not a candidate, so a kept block acts on whatever
    // candidate is current when it is pressed.
    const InspectorBlockView::Context context{
        .localizer = model_.localizer(),
        .reveal = [this] { reveal(); },
        .copy = [this] { copyPath(); },
        .revealText = model_.localizer().qtext(L::common::revealInFinder()),
        .copyText = model_.localizer().qtext(L::common::copyPath()),
    };
    for (std::size_t index = kept; index < blocks.size(); ++index) {
        QWidget* widget = InspectorBlockView::make(blocks[index], context);
        column_->addWidget(widget);
        // Shown now, not when Qt gets to it: until then the layout leaves the block out of the
        // column's height.
        widget->show();
        blockWidgets_.push_back(widget);
    }
    // Stored before orderTabs runs, because that reads the header from blocks_.
    blocks_ = std::move(blocks);
    fitColumn();
    orderTabs();
    // The footer's buttons act on a candidate, so a source is shown without them.
    footer_->setVisible(state == State::candidate);
    pages_->setCurrentIndex(state == State::empty ? 1 : 0);
}

// Builds one chain: the scroll area, the focusable children of each block from top to bottom, then
// the two footer buttons. It has to run after each rebuild, since new widgets otherwise join the
// tab order by when they were made.
void InspectorPane::orderTabs() {
    // The column reads before the footer, whatever order its blocks were made in.
    const auto* header = blocks_.empty() ? nullptr : std::get_if<InspectorBlock::Header>(&blocks_.front().value);
    scroll_->setAccessibleName(header ? oneLine(QString::fromStdString(header->name)) : QString());
    QWidget* previous = scroll_;
    for (QWidget* block : blockWidgets_) {
        for (QWidget* child : block->findChildren<QWidget*>()) {
            // Children that do not take focus by Tab, such as plain labels, are left out of the
            // chain.
            if (!(child->focusPolicy() & Qt::TabFocus)) continue;
            setTabOrder(previous, child);
            previous = child;
        }
    }
    setTabOrder(previous, keep_);
    setTabOrder(keep_, reveal_);
}

void InspectorPane::fitColumn() {
    // New blocks get their full height at once rather than squeezed into the old column's. A column
    // whose height does not follow its width (-1) keeps its layout's own minimum.
    QWidget& content = *scroll_->widget();
    content.setMinimumHeight(std::max(0, content.heightForWidth(scroll_->viewport()->width())));
}

bool InspectorPane::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's resize matters here. The event is still passed on, so the scroll area
    // handles it as usual.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitColumn();
    return QWidget::eventFilter(watched, event);
}

void InspectorPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    noticeCollapse();
}

void InspectorPane::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    noticeCollapse();
}

// Called after both resize and move events, so whichever of them comes with the collapse is enough
// to notice it.
void InspectorPane::noticeCollapse() {
    // A splitter collapses the pane by giving it no room; that hides the inspector until shown again.
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    // Without these checks, a pane hidden on purpose or already marked as not shown could be taken
    // for a fresh collapse.
    if (splitter == nullptr || !isVisible() || !model_.showInspector()) return;
    const int index = splitter->indexOf(this);
    // The index is tested first because value() gives 0 for an index outside the list, which would
    // look like a collapsed pane.
    if (index >= 0 && splitter->sizes().value(index) == 0) model_.setShowInspector(false);
}

void InspectorPane::followShowInspector() {
    const bool shown = model_.showInspector();
    setVisible(shown);
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (!shown || splitter == nullptr) return;
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(this);
    // A pane that still has width keeps it, so showing it again does not undo a width the user
    // chose.
    if (index < 0 || sizes[index] > 0) return;
    // Reopened after a collapse: take the ideal width from the widest neighbour.
    const auto widest = std::max_element(sizes.begin(), sizes.end());
    // With widths 200, 700 and 0, the pane takes 340 and the neighbour keeps 360, so the total is
    // unchanged. The smaller of the two numbers keeps the neighbour from going below zero.
    const int taken = std::min(idealWidth, *widest);
    *widest -= taken;
    sizes[index] = taken;
    splitter->setSizes(sizes);
}

// The dialog is made and connected once and then reused, so one confirmation adds one entry. The
// handler reads keepLocation_ when the dialog is confirmed, so that must be set before each
// opening.
void InspectorPane::askToKeep() {
    if (!candidate_ || !InspectorContent::canAlwaysKeep(*candidate_)) return;
    if (dialog_ == nullptr) {
        dialog_ = new AlwaysKeepDialog(this);
        connect(dialog_, &AlwaysKeepDialog::confirmed, this,
                [this](std::optional<std::string> note) { model_.addAlwaysKeep(keepLocation_, std::move(note)); });
    }
    const Localizer& localizer = model_.localizer();
    // The path as stored, byte for byte: the dialog may outlive the focus.
    keepLocation_ = candidate_->location;
    // The name and path read on one line, as in the column above.
    dialog_->present(oneLine(QString::fromStdString(InspectorContent::keepTitle(localizer, *candidate_))),
                     oneLine(QString::fromStdString(InspectorContent::keepMessage(model_, *candidate_))),
                     localizer.qtext(L::inspector::alwaysKeepNotePlaceholder()),
                     localizer.qtext(L::common::alwaysKeep()), localizer.qtext(L::common::cancel()));
    dialog_->open();
}

// Serves both the footer button and the blocks' own reveal action, and so checks the candidate
// itself instead of relying on the button's enabled state.
void InspectorPane::reveal() {
    if (candidate_ && InspectorContent::canReveal(*candidate_)) actions_.reveal(candidate_->location);
}

// Copying follows the same condition as revealing: a candidate that cannot be revealed has no path
// to copy either.
void InspectorPane::copyPath() {
    if (candidate_ && InspectorContent::canReveal(*candidate_)) actions_.copy(candidate_->location);
}

}  // namespace qm
