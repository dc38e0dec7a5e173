#pragma once

#include <vector>

#include <QStyledItemDelegate>

namespace qm {

class PluginFormatListModel;

// Paints the formats pane's rows (no widget per row) and takes the clicks and tooltips of what
// they draw. A format row: its select-all box, the chevron and name that open it, the reason its
// format is kept, its tags and count over its folders. A bundle row: its box (or a lock), name,
// version, short path and reason, architecture and size.
class PluginFormatRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int formatRowHeight = 74;
    static constexpr int bundleRowHeight = 44;
    // A bundle row with a reason under its path has room for two lines of it.
    static constexpr int bundleReasonHeight = 30;
    static constexpr int indent = 26;

    // Where a row draws its parts, for painting, clicks and tooltips alike.
    struct Part {
        QRect rect;
        QString help;
    };
    struct FormatLayout {
        QRect box;
        QRect toggle;  // the chevron and the name
        Part keepReason;
        std::vector<Part> tags;
        QRect count;
        Part folders;
    };
    struct BundleLayout {
        Part box;
        QRect name;
        Part path;
        QRect reason;
        QRect architecture;
        QRect size;
    };

    explicit PluginFormatRowDelegate(PluginFormatListModel& model, QObject* parent = nullptr);

    FormatLayout formatLayout(const QRect& row, const QModelIndex& index) const;
    BundleLayout bundleLayout(const QRect& row, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintFormat(QPainter& painter, const QRect& row, const QModelIndex& index, qreal ratio) const;
    void paintBundle(QPainter& painter, const QRect& row, const QModelIndex& index, qreal ratio) const;

    PluginFormatListModel& model_;
};

}  // namespace qm
