#pragma once

// The cards of the ticket grid as rows, one per order id, changed row by row: a new ticket adds one card and
// a bumped one removes one, while the other cards (and their tiles) stay as they are. A row carries the
// card's view and, apart, its clock (the elapsed time and the urgency colours), so that a tick of the clock
// leaves the rest of a card alone and a changed order touches its own card only. A redraw costs the rows
// that came, went or changed, not every open ticket.

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <functional>
#include <vector>

namespace venquil {

struct KdsCardRow {
    QString orderId;
    QVariantMap view;
    // {"elapsed", "headColor", "borderColor"}, as given; worked out by the rows from `createdAt` when that is
    // set.
    QVariantMap klok;
    // Filled in by the rows from the view.
    double hoogteSchatting = 0;
    // The ticket's arrival and flash: the rows work out its clock when it is read, at the rows' moment.
    QDateTime createdAt;
    bool isNew = false;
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
    // The same for the `count` rows from `first` on, which `rows` replace; the rows before and after stay
    // as they are (an id that moves between the span and the rest is the caller's fault).
    void replaceRows(std::size_t first, std::size_t count, std::vector<KdsCardRow> rows,
                     const QSet<QString>& changedViews);
    // The clocks of the rows as they stand, in their order: the rows whose clock differs change, as one
    // change of the clock role over their range.
    void setKlokken(std::vector<QVariantMap> klokken);
    // The moment and thresholds of the clocks worked out from the arrival: a change is one change of the
    // clock role over all rows (only the cards built read it), however many tickets are open.
    void setMoment(const QDateTime& now, int warnSeconds, int lateSeconds);
    // The same with ids alone.
    void setIds(const QStringList& ids);
    // Where the view of a row given without one comes from when it is read (the grid keeps only the views
    // read lately, so that a card far off screen holds no view).
    using ViewBron = std::function<QVariantMap(const QString& orderId)>;
    void setViewBron(ViewBron bron) { _viewBron = std::move(bron); }
    QStringList ids() const;

private:
    QVariantMap klokVan(const KdsCardRow& row) const;

    std::vector<KdsCardRow> _rows;
    ViewBron _viewBron;
    QDateTime _now;
    int _warnSeconds = 480;
    int _lateSeconds = 720;
};

} // namespace venquil
