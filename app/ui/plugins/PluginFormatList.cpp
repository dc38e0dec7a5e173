/*
 * Shows the formats as a tree view whose height is set to that of its content. The list model owns
 * the rows; after a rebuild it emits rebuilt, and the view then opens the formats marked expanded
 * and takes its new height. Keys go back to the list model as calls that tick or toggle, so the
 * view never opens a row on its own. The context menu is built from the bundle the model holds at
 * that moment.
 */
#include "app/ui/plugins/PluginFormatList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/RowMenu.h"
#include "app/ui/plugins/PluginFormatListModel.h"
#include "app/ui/plugins/PluginFormatRowDelegate.h"
#include "core/catalog/L.h"

namespace qm {

PluginFormatList::PluginFormatList(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : QTreeView(parent),
      app_(app),
      plugins_(plugins),
      listModel_(new PluginFormatListModel(app, plugins, this)),
      delegate_(new PluginFormatRowDelegate(*listModel_, this)),
      actions_(std::make_unique<DesktopPathActions>()) {
    setModel(listModel_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    // The delegate draws the chevrons and indents the bundles itself.
    setRootIsDecorated(false);
    // Indentation would narrow the rects handed to the delegate, which already offsets bundles by
    // its own indent.
    setIndentation(0);
    // This stops the user opening rows through the view itself; setExpanded in followModel still
    // works.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    connect(listModel_, &PluginFormatListModel::rebuilt, this, &PluginFormatList::followModel);
    const auto name = [this] { setAccessibleName(app_.localizer().qtext(L::plugins::formatsTitle())); };
    connect(&app_.localizer(), &Localizer::choiceChanged, this, name);
    name();
    // The list model built its rows in its constructor, before rebuilt was connected, so the first
    // pass is made by hand.
    followModel();
}

// Defined here because the unique_ptr members need the complete PathActions and QMenu, which the
// header only declares.
PluginFormatList::~PluginFormatList() = default;

void PluginFormatList::setPathActions(std::unique_ptr<PathActions> actions) { actions_ = std::move(actions); }

void PluginFormatList::followModel() {
    // A model reset makes the view forget which rows were open, so they are set again before the
    // height is fixed.
    for (int row = 0; row < listModel_->rowCount(); ++row) {
        const QModelIndex format = listModel_->index(row, 0);
        const auto* formatRow = listModel_->formatRow(format);
        setExpanded(format, formatRow && formatRow->expanded);
    }
    setFixedHeight(contentHeight());
    updateGeometry();
}

// Must add up to what the delegate's sizeHint gives for the same rows. With both scroll bars off,
// a shortfall would cut off the last rows.
int PluginFormatList::contentHeight() const {
    int height = 0;
    for (int row = 0; row < listModel_->rowCount(); ++row) {
        const QModelIndex format = listModel_->index(row, 0);
        height += PluginFormatRowDelegate::formatRowHeight;
        const auto* formatRow = listModel_->formatRow(format);
        if (!formatRow || !formatRow->expanded) continue;
        for (const auto& bundle : formatRow->bundles) {
            height += PluginFormatRowDelegate::bundleRowHeight +
                      (bundle.hasReason ? PluginFormatRowDelegate::bundleReasonHeight : 0);
        }
    }
    return height;
}

QSize PluginFormatList::sizeHint() const { return {480, contentHeight()}; }
QSize PluginFormatList::minimumSizeHint() const { return {200, contentHeight()}; }

void PluginFormatList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        const auto* format = listModel_->formatRow(current);
        switch (event->key()) {
            case Qt::Key_Space:
                listModel_->clickCheckbox(current);
                event->accept();
                return;
            case Qt::Key_Right:
            case Qt::Key_Left:
                // Left acts on an open format and Right on a closed one. The key is accepted even
                // when nothing changes, so QTreeView does not move the current row instead.
                if (format && format->expanded == (event->key() == Qt::Key_Left)) listModel_->toggleExpanded(current);
                event->accept();
                return;
            default:
                break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void PluginFormatList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu is the current row's.
    const QModelIndex index = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    const Candidate* bundle = listModel_->candidate(index);
    if (!bundle) return;
    // popup returns at once, so the menu is kept in a member; a new menu destroys the previous
    // one.
    menu_ = RowMenu::buildForPath(app_.localizer(), *actions_, bundle->location, L::common::showInFinder(), this);
    if (menu_) menu_->popup(event->globalPos());
}

}  // namespace qm
