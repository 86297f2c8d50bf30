/*
 * Holds the grid's entries and signals row changes to the views. replace() first removes surplus
 * rows, then rewrites the shared rows, then appends new ones, so the rows it reports as changed
 * exist in both the old and the new list.
 */
#include "app/sales/products/pos_product_cells_model.h"

#include <algorithm>

namespace venquil {

PosProductCellsModel::PosProductCellsModel(QObject* parent) : QAbstractListModel(parent) {}

int PosProductCellsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_entries.size());
}

QVariant PosProductCellsModel::data(const QModelIndex& index, int role) const {
    if (role != TileRole || !index.isValid() || index.row() >= _entries.size())
        return {};
    return _entries[index.row()];
}

QHash<int, QByteArray> PosProductCellsModel::roleNames() const {
    return {{TileRole, "tile"}};
}

void PosProductCellsModel::replace(const QVariantList& entries, const QList<int>& changedRows) {
    const int before = static_cast<int>(_entries.size());
    const int after = static_cast<int>(entries.size());
    const int kept = std::min(before, after);
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        _entries.resize(after);
        endRemoveRows();
    }
    // The changed rows of the places both lists hold, in runs of neighbouring rows.
    for (int i = 0; i < changedRows.size();) {
        const int first = changedRows[i];
        int last = first;
        // Changed rows 2, 3, 4 and 7 give two signals: one for 2 to 4 and one for 7.
        while (i + 1 < changedRows.size() && changedRows[i + 1] == last + 1)
            last = changedRows[++i];
        ++i;
        // The rows are ascending, so every later run lies outside the shared rows too.
        if (first >= kept)
            break;
        last = std::min(last, kept - 1);
        for (int row = first; row <= last; ++row)
            _entries[row] = entries[row];
        Q_EMIT dataChanged(index(first), index(last), {TileRole});
    }
    if (after > before) {
        // The appended rows are announced as inserted and need no dataChanged.
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int row = before; row < after; ++row)
            _entries.append(entries[row]);
        endInsertRows();
    }
}

} // namespace venquil
