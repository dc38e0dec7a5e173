#pragma once

#include <vector>

#include <QAbstractListModel>

namespace qm {

// The rows of a list whose rows are painted (PaintedRowList): plain values, each answering its
// roles itself (`QVariant Row::value(int role) const`), its accessible text included.
template <class Row>
class PaintedRows final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        return row(index.row()).value(role);
    }

    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    void replace(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    void append(std::vector<Row> rows) {
        if (rows.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }

private:
    std::vector<Row> rows_;
};

}  // namespace qm
