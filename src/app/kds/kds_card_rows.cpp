#include "app/kds/kds_card_rows.h"

#include "app/kds/kds_order_card.h"

#include <QList>

#include <algorithm>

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
        return row.view.isEmpty() && _viewBron ? _viewBron(row.orderId) : row.view;
    case klokRole:
        return klokVan(row);
    case hoogteSchattingRole:
        return row.hoogteSchatting;
    default:
        return {};
    }
}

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

void KdsCardRows::setIds(const QStringList& ids) {
    std::vector<KdsCardRow> rows;
    for (const QString& id : ids)
        rows.push_back(KdsCardRow{id, {}, {}});
    setRows(std::move(rows), {});
}

void KdsCardRows::setRows(std::vector<KdsCardRow> rows, const QSet<QString>& changedViews) {
    const auto schat = [](KdsCardRow& row) {
        if (row.hoogteSchatting <= 0 && !row.view.isEmpty())
            row.hoogteSchatting = kdsKaartHoogteSchatting(row.view);
    };
    QSet<QString> wanted;
    for (const KdsCardRow& row : rows)
        wanted.insert(row.orderId);
    for (std::size_t i = _rows.size(); i-- > 0;) {
        if (wanted.contains(_rows[i].orderId))
            continue;
        beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.erase(_rows.begin() + static_cast<std::ptrdiff_t>(i));
        endRemoveRows();
    }
    QSet<QString> present;
    for (const KdsCardRow& row : _rows)
        present.insert(row.orderId);
    // The ids that stay keep their order, or the rows start over.
    std::size_t staying = 0;
    for (const KdsCardRow& row : rows) {
        if (!present.contains(row.orderId))
            continue;
        if (_rows[staying].orderId != row.orderId) {
            beginResetModel();
            for (KdsCardRow& row : rows)
                schat(row);
            _rows = std::move(rows);
            endResetModel();
            return;
        }
        ++staying;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < _rows.size() && _rows[i].orderId == rows[i].orderId) {
            KdsCardRow& stored = _rows[i];
            const QModelIndex at = index(static_cast<int>(i));
            if (changedViews.contains(stored.orderId)) {
                schat(rows[i]);
                stored.view = std::move(rows[i].view);
                stored.hoogteSchatting = rows[i].hoogteSchatting;
                Q_EMIT dataChanged(at, at, {viewRole, hoogteSchattingRole});
            }
            if (stored.klok != rows[i].klok || stored.createdAt != rows[i].createdAt ||
                stored.isNew != rows[i].isNew) {
                stored.klok = std::move(rows[i].klok);
                stored.createdAt = rows[i].createdAt;
                stored.isNew = rows[i].isNew;
                Q_EMIT dataChanged(at, at, {klokRole});
            }
            continue;
        }
        schat(rows[i]);
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        _rows.insert(_rows.begin() + static_cast<std::ptrdiff_t>(i), std::move(rows[i]));
        endInsertRows();
    }
}

} // namespace venquil
