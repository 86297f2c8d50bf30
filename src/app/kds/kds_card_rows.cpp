/*
 * Keeps the grid's rows in step with a new list by the smallest model signals that fit. setIds and
 * setRows both end in replaceRows, which removes, checks the order, then updates or inserts, and
 * falls back to a reset when the rows that stay have changed places. Clocks come by two paths:
 * given ones arrive with the rows or through setKlokken, while rows with a valid createdAt have
 * theirs worked out on reading from the moment kept by setMoment.
 */
#include "app/kds/kds_card_rows.h"

#include "app/kds/kds_order_card.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace venquil {

int KdsCardRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant KdsCardRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= _rows.size())
        return {};
    const KdsCardRow& row = _rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case orderIdRole:
        return row.orderId;
    case viewRole:
        // A view fetched from _viewBron is not kept in the row, so each read asks for it again.
        return row.view.isEmpty() && _viewBron ? _viewBron(row.orderId) : row.view;
    case klokRole:
        return klokVan(row);
    case hoogteSchattingRole:
        return row.hoogteSchatting;
    default:
        return {};
    }
}

// A valid createdAt wins over a stored klok.
QVariantMap KdsCardRows::klokVan(const KdsCardRow& row) const {
    if (!row.createdAt.isValid())
        return row.klok;
    return kdsOrderCardKlok(row.createdAt, _now, _warnSeconds, _lateSeconds, row.isNew);
}

void KdsCardRows::setMoment(const QDateTime& now, int warnSeconds, int lateSeconds) {
    if (now == _now && warnSeconds == _warnSeconds && lateSeconds == _lateSeconds)
        return;
    _now = now;
    _warnSeconds = warnSeconds;
    _lateSeconds = lateSeconds;
    // Views read the clock role again on this signal; without rows there is no valid index to
    // name.
    if (!_rows.empty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(_rows.size()) - 1), {klokRole});
}

QHash<int, QByteArray> KdsCardRows::roleNames() const {
    return {{orderIdRole, QByteArrayLiteral("orderId")},
            {viewRole, QByteArrayLiteral("view")},
            {klokRole, QByteArrayLiteral("klok")},
            {hoogteSchattingRole, QByteArrayLiteral("hoogteSchatting")}};
}

QStringList KdsCardRows::ids() const {
    QStringList list;
    for (const KdsCardRow& row : _rows)
        list.push_back(row.orderId);
    return list;
}

// Surplus clocks or rows are left alone. The signal spans the first to the last change: if rows 1
// and 4 differ, 1 to 4 are reported, including the unchanged ones between.
void KdsCardRows::setKlokken(std::vector<QVariantMap> klokken) {
    int eerste = -1;
    int laatste = -1;
    const std::size_t n = std::min(klokken.size(), _rows.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (_rows[i].klok == klokken[i])
            continue;
        _rows[i].klok = std::move(klokken[i]);
        if (eerste < 0)
            eerste = static_cast<int>(i);
        laatste = static_cast<int>(i);
    }
    if (eerste >= 0)
        Q_EMIT dataChanged(index(eerste), index(laatste), {klokRole});
}

// Rows that stay keep their view, as no id is marked changed, but their clock and arrival are
// replaced by empty ones.
void KdsCardRows::setIds(const QStringList& ids) {
    std::vector<KdsCardRow> rows;
    for (const QString& id : ids)
        rows.push_back(KdsCardRow{id, {}, {}});
    setRows(std::move(rows), {});
}

void KdsCardRows::setRows(std::vector<KdsCardRow> rows, const QSet<QString>& changedViews) {
    replaceRows(0, _rows.size(), std::move(rows), changedViews);
}

void KdsCardRows::replaceRows(std::size_t first, std::size_t count, std::vector<KdsCardRow> rows,
                              const QSet<QString>& changedViews) {
    // Estimates only when no height was given and there is a view to measure; a row without a view
    // keeps the height it came with.
    const auto schat = [](KdsCardRow& row) {
        if (row.hoogteSchatting <= 0 && !row.view.isEmpty())
            row.hoogteSchatting = kdsKaartHoogteSchatting(row.view);
    };
    const auto at = [this](std::size_t i) { return _rows.begin() + static_cast<std::ptrdiff_t>(i); };
    first = std::min(first, _rows.size());
    // `count` is limited to what is left after `first`, so a large count cannot overflow the sum.
    // From here on `end` follows each removal and insertion.
    std::size_t end = first + std::min(count, _rows.size() - first);
    QSet<QString> wanted;
    for (const KdsCardRow& row : rows)
        wanted.insert(row.orderId);
    // Goes from the back, so a removal does not shift the rows still to be checked.
    for (std::size_t i = end; i-- > first;) {
        if (wanted.contains(_rows[i].orderId))
            continue;
        beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.erase(at(i));
        endRemoveRows();
        --end;
    }
    QSet<QString> present;
    for (std::size_t i = first; i < end; ++i)
        present.insert(_rows[i].orderId);
    // The ids that stay keep their order, or the rows start over.
    std::size_t staying = first;
    // Walks the ids that stay in their new order beside the stored ones; new ids are skipped.
    // Stored A B C with new A C B meets B where C is wanted and resets. This counts on each id
    // standing once in `rows`.
    for (const KdsCardRow& row : rows) {
        if (!present.contains(row.orderId))
            continue;
        if (_rows[staying].orderId != row.orderId) {
            // A reset takes every given row whole, its view included, whatever `changedViews`
            // says, so all of them need their estimate.
            for (KdsCardRow& row : rows)
                schat(row);
            std::vector<KdsCardRow> all;
            all.reserve(first + rows.size() + (_rows.size() - end));
            std::move(_rows.begin(), at(first), std::back_inserter(all));
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
            std::move(at(end), _rows.end(), std::back_inserter(all));
            beginResetModel();
            _rows = std::move(all);
            endResetModel();
            return;
        }
        ++staying;
    }
    // Before step k the rows from `first` up to i already match the new list. As the order is
    // known to hold, a different id at i means that rows[k] is new: stored A C with new A X C
    // keeps A, inserts X before C, then meets C.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t i = first + k;
        if (i < end && _rows[i].orderId == rows[k].orderId) {
            KdsCardRow& stored = _rows[i];
            const QModelIndex changed = index(static_cast<int>(i));
            if (changedViews.contains(stored.orderId)) {
                // Must come before the move, because the estimate reads the view.
                schat(rows[k]);
                stored.view = std::move(rows[k].view);
                stored.hoogteSchatting = rows[k].hoogteSchatting;
                Q_EMIT dataChanged(changed, changed, {viewRole, hoogteSchattingRole});
            }
            if (stored.klok != rows[k].klok || stored.createdAt != rows[k].createdAt ||
                stored.isNew != rows[k].isNew) {
                stored.klok = std::move(rows[k].klok);
                stored.createdAt = rows[k].createdAt;
                stored.isNew = rows[k].isNew;
                Q_EMIT dataChanged(changed, changed, {klokRole});
            }
            continue;
        }
        schat(rows[k]);
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.insert(at(i), std::move(rows[k]));
        endInsertRows();
        ++end;
    }
}

} // namespace venquil
