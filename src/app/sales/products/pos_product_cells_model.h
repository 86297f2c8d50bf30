#pragma once

// The product grid's places as a list model: one row per place, its entry (a map, kind "tile" or "empty")
// in the role `tile`. The product panel hands it the places after every change it sees; only the rows whose
// entry differs are reported changed, rows beyond the old count are inserted and those beyond the new count
// removed, so the screen redraws the tiles that changed instead of building the whole grid again.

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>

namespace venquil {

class PosProductCellsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TileRole = Qt::UserRole + 1 };

    explicit PosProductCellsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList& entries() const { return _entries; }
    // Takes the places' entries; `changedRows` (ascending) names the rows below both counts whose entry
    // differs from the one before.
    void replace(const QVariantList& entries, const QList<int>& changedRows);

private:
    QVariantList _entries;
};

} // namespace venquil
