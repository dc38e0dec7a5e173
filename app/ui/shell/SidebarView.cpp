/*
 * Builds the sidebar list from a fixed table and keeps it in step with the model both ways. A
 * click goes through takeSelection() into the model, and the model's sidebarChanged comes back
 * through showSelection(), which silences the list while it updates it. Texts come from
 * retranslate(), at construction and at each change of language. Table and list share their
 * indexes, headers included, so both must keep the same order and length.
 */
#include "app/ui/shell/SidebarView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/CurrentRowFocus.h"
#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/shell/SidebarCapsule.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Holds a row's SidebarItem as an int. Section headers leave it unset, which is how row() passes
// over them.
constexpr int itemRole = Qt::UserRole;
constexpr int symbolSize = 16;

// One line of the list: a section header (no item) or a screen's row.
struct SidebarLine {
    // Functions rather than finished messages, so retranslate() can ask for each one again.
    LocalizedMessage (*text)();
    // Null for a section header; the constructor reads it only for lines that have an item.
    const char* symbol;
    std::optional<SidebarItem> item;
    LocalizedMessage (*help)();
};

// Built once, on the first call. The order here is the order on screen, and every screen passed to
// row() needs a line here or row() throws.
const std::vector<SidebarLine>& lines() {
    static const std::vector<SidebarLine> table{
        {L::sidebar::roomfind, "internaldrive", SidebarItem::overview, nullptr},
        {L::sidebar::pluginCleaner, "music.note", SidebarItem::pluginCleaner, L::sidebar::pluginCleanerHelp},
        {L::sidebar::maintenance, nullptr, std::nullopt, nullptr},
        {L::sidebar::spotlight, "magnifyingglass", SidebarItem::spotlight, nullptr},
        {L::sidebar::history, nullptr, std::nullopt, nullptr},
        {L::sidebar::putBack, "arrow.uturn.backward", SidebarItem::putBack, L::sidebar::putBackHelp},
        {L::sidebar::reports, "doc.text", SidebarItem::reports, nullptr},
        {L::sidebar::settings, nullptr, std::nullopt, nullptr},
        {L::sidebar::protection, "lock.shield", SidebarItem::protection, nullptr},
        {L::sidebar::scope, "gearshape", SidebarItem::scope, nullptr},
        {L::settings::languageTitle, "globe", SidebarItem::language, nullptr},
    };
    return table;
}

// Draws the row as the list's style does, and the row with the keys in the kit's focus frame: a
// white ring inside the accent of the chosen row, the accent along any other, so focus reads
// apart from choice.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_HasFocus)) return;
        // The painter is shared by the rows drawn after this one, so the antialiasing hint must
        // not outlast the frame.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        Shapes::focusFrame(*painter, QRectF(option.rect), 0, (option.state & QStyle::State_Selected) != 0);
        painter->restore();
    }
};

}  // namespace

// Fills the list from lines() first, then places the badge and footer, and connects and syncs with
// the model last, since those steps look up the rows made before them.
SidebarView::SidebarView(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      list_(new QListWidget),
      putBackBadge_(new CountBadge({})),
      protection_(new SidebarCapsule("lock.shield")),
      validation_(new SidebarCapsule("hammer")) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::surface());
    setPalette(background);
    list_->setFrameShape(QFrame::NoFrame);
    new CurrentRowFocus(*list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize({symbolSize, symbolSize});
    list_->setSpacing(1);
    // The chosen row is filled with the accent; the row with the keys is framed (SidebarRowDelegate).
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; outline: none; }"));
    list_->setItemDelegate(new SidebarRowDelegate(list_));
    const qreal ratio = devicePixelRatioF();
    for (const SidebarLine& line : lines()) {
        auto* entry = new QListWidgetItem(list_);
        if (!line.item) {
            // With no flags a header can be neither selected nor reached by the keys, so
            // takeSelection() never meets an entry without a screen.
            entry->setFlags(Qt::NoItemFlags);
            entry->setFont(Theme::systemFont(11, QFont::DemiBold));
            entry->setForeground(Theme::inkTertiary());
            entry->setSizeHint({0, 28});
            continue;
        }
        entry->setData(itemRole, static_cast<int>(*line.item));
        // The selected row is drawn in the accent colour, so its symbol turns white.
        QIcon icon(Symbols::pixmap(line.symbol, Theme::accent(), symbolSize, ratio));
        icon.addPixmap(Symbols::pixmap(line.symbol, Theme::surface(), symbolSize, ratio), QIcon::Selected);
        entry->setIcon(icon);
        entry->setFont(Theme::bodyFont());
        entry->setForeground(Theme::ink());
        entry->setSizeHint({0, 28});
    }
    // The badge sits over the Put Back row's trailing end and lets clicks through to the row.
    auto* badgeHolder = new QWidget;
    badgeHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badgeRow = new QHBoxLayout(badgeHolder);
    badgeRow->setContentsMargins(0, 0, 8, 0);
    badgeRow->addStretch();
    badgeRow->addSpacing(4);
    badgeRow->addWidget(putBackBadge_);
    // row() finds the entry by its stored data, so this must follow the loop above. The list takes
    // ownership of the holder.
    list_->setItemWidget(&row(SidebarItem::putBack), badgeHolder);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(10, 10, 10, 10);
    footer->setSpacing(4);
    footer->addWidget(validation_, 0, Qt::AlignLeft);
    footer->addWidget(protection_, 0, Qt::AlignLeft);
    validation_->setVisible(model_.services().substituteHome);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_);
    column->addLayout(footer);

    list_->setAccessibleName(model_.localizer().qtext(L::sidebar::roomfind()));
    connect(list_, &QListWidget::itemSelectionChanged, this, &SidebarView::takeSelection);
    connect(&model_, &AppModel::sidebarChanged, this, &SidebarView::showSelection);
    // Either signal can change how many items are ready, so both ask for the number afresh.
    for (auto signal : {&AppModel::trashedItemsChanged, &AppModel::putBackStatesChanged}) {
        connect(&model_, signal, this, &SidebarView::refreshBadge);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &SidebarView::retranslate);
    // The signals report only later changes, so the present state is drawn by hand here. Until
    // retranslate() runs, the entries have no text at all.
    retranslate();
    showSelection();
    refreshBadge();
}

QSize SidebarView::minimumSizeHint() const {
    const QSize content = QWidget::minimumSizeHint();
    // With a leastWidth of 200, content 150 wide gives 200 and content 230 wide gives 230.
    return {std::max(leastWidth, content.width()), content.height()};
}

// Searches the list for the entry that carries this screen; the list keeps ownership of it.
QListWidgetItem& SidebarView::row(SidebarItem item) {
    for (int index = 0; index < list_->count(); ++index) {
        QListWidgetItem* entry = list_->item(index);
        // toInt() on unset data gives 0, so without the isValid() check a header could pass for
        // the screen whose value is 0.
        if (entry->data(itemRole).isValid() && entry->data(itemRole).toInt() == static_cast<int>(item)) return *entry;
    }
    throw std::logic_error("every screen has a sidebar row");
}

void SidebarView::retranslate() {
    const Localizer& localizer = model_.localizer();
    for (std::size_t index = 0; index < lines().size(); ++index) {
        const SidebarLine& line = lines()[index];
        // Safe to pair by index because the constructor adds exactly one entry for each line, in
        // table order.
        QListWidgetItem* entry = list_->item(static_cast<int>(index));
        entry->setText(localizer.qtext(line.text()));
        // An empty string leaves the row without a tooltip.
        entry->setToolTip(line.help ? localizer.qtext(line.help()) : QString());
    }
    list_->setAccessibleName(localizer.qtext(L::sidebar::roomfind()));
    protection_->setText(localizer.qtext(L::sidebar::footerMusicProtectionOn()));
    protection_->setToolTip(localizer.qtext(L::sidebar::footerHelp()));
    validation_->setText(localizer.qtext(L::sidebar::footerValidationMode()));
    validation_->setToolTip(localizer.qtext(L::sidebar::footerValidationModeHelp(model_.user().homeDirectory)));
}

void SidebarView::showSelection() {
    // Without the blocker, clearSelection() would call takeSelection(), which would write "no
    // screen" into the model before its choice is read below.
    const QSignalBlocker blocker(list_);
    list_->clearSelection();
    if (const std::optional<SidebarItem>& item = model_.sidebar()) {
        row(*item).setSelected(true);
        // The row is already selected. This command neither selects nor clears, so it only moves
        // the current row, where the arrow keys start from.
        list_->setCurrentItem(&row(*item), QItemSelectionModel::Current);
    }
}

// Writes the list's choice to the model. If the model answers with sidebarChanged, showSelection()
// runs with the list's signals blocked, so the exchange ends there.
void SidebarView::takeSelection() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) {
        model_.setSidebar(std::nullopt);
        return;
    }
    // Single selection means the first chosen entry is the only one.
    model_.setSidebar(static_cast<SidebarItem>(chosen.front()->data(itemRole).toInt()));
}

// Shows the number of items ready to be put back: 3 shows "3", while 0 hides the badge.
void SidebarView::refreshBadge() {
    const std::int64_t ready = model_.readyToPutBack();
    putBackBadge_->setText(QString::number(ready));
    putBackBadge_->setVisible(ready >= 1);
}

}  // namespace qm
