#pragma once

// The cards of the ticket grid as rows, one per order id, changed row by row: a new ticket adds one card and
// a bumped one removes one, while the other cards (and their tiles) stay as they are. A row carries the
// card's view and, apart, its clock (the elapsed time and the urgency colours), so that a tick of the clock
// leaves the rest of a card alone and a changed order touches its own card only.

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace venquil {

struct KdsCardRow {
    QString orderId;
    QVariantMap view;
    // {"elapsed", "headColor", "borderColor"}
    QVariantMap klok;
    // Filled in by the rows from the view.
    double hoogteSchatting = 0;
};

class KdsCardRows : public QAbstractListModel {
    Q_OBJECT

public:
    // hoogteSchatting: the card's expected height (kdsKaartHoogteSchatting of its view).
    enum Role { orderIdRole = Qt::UserRole, viewRole, klokRole, hoogteSchattingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Removes the rows of ids that are gone and inserts the new ones where they stand (with their view and
    // clock); a changed order of the ids that stay resets the rows. Of the rows that stay, the view is taken
    // only for the ids in `changedViews` (with its height estimate) and the clock only when it differs, each
    // with a change of that row and those roles alone.
    void setRows(std::vector<KdsCardRow> rows, const QSet<QString>& changedViews);
    // The clocks of the rows as they stand, in their order: the rows whose clock differs change, as one
    // change of the clock role over their range.
    void setKlokken(std::vector<QVariantMap> klokken);
    // The same with ids alone.
    void setIds(const QStringList& ids);
    QStringList ids() const;

private:
    std::vector<KdsCardRow> _rows;
};

} // namespace venquil
