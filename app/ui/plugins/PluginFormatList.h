#pragma once

#include <memory>

#include <QTreeView>

class QMenu;

namespace qm {

class AppModel;
class PathActions;
class PluginCleanerModel;
class PluginFormatListModel;
class PluginFormatRowDelegate;

// The formats pane's list: the five formats and the bundles of the open ones, painted by its
// delegate. It is as tall as its rows, so the page scrolls rather than the list. The open rows
// are PluginCleanerModel::expanded. Space ticks the current row's box, Left and Right close and
// open a format; a bundle's context menu offers Show in Finder and Copy Path.
class PluginFormatList final : public QTreeView {
    Q_OBJECT

public:
    PluginFormatList(AppModel& app, PluginCleanerModel& plugins, QWidget* parent = nullptr);
    ~PluginFormatList() override;

    PluginFormatListModel& listModel() const { return *listModel_; }
    PluginFormatRowDelegate& rowDelegate() const { return *delegate_; }
    // Where the menu reveals and copies paths; the desktop's unless a test gives its own.
    void setPathActions(std::unique_ptr<PathActions> actions);
    // The last context menu shown, while it exists.
    QMenu* contextMenu() const { return menu_.get(); }
    // The rect of a row in the list's own coordinates.
    QRect rowRect(const QModelIndex& index) const { return visualRect(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void followModel();
    int contentHeight() const;

    AppModel& app_;
    PluginCleanerModel& plugins_;
    PluginFormatListModel* listModel_;
    PluginFormatRowDelegate* delegate_;
    std::unique_ptr<PathActions> actions_;
    std::unique_ptr<QMenu> menu_;
};

}  // namespace qm
