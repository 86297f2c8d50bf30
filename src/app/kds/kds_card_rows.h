#pragma once

// The cards of the ticket grid as rows, one per order id, changed row by row: a new ticket adds one card and
// a bumped one removes one, while the other cards (and their tiles) stay as they are.

#include <QAbstractListModel>
#include <QStringList>

namespace venquil {

class KdsCardRows : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Removes the rows of ids that are gone and inserts the new ones where they stand; a changed order of
    // the ids that stay resets the rows.
    void setIds(const QStringList& ids);
    const QStringList& ids() const { return _ids; }

private:
    QStringList _ids;
};

} // namespace venquil
