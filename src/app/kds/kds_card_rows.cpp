#include "app/kds/kds_card_rows.h"

#include <QSet>

namespace venquil {

int KdsCardRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_ids.size());
}

QVariant KdsCardRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _ids.size() || role != Qt::UserRole)
        return {};
    return _ids.at(index.row());
}

QHash<int, QByteArray> KdsCardRows::roleNames() const {
    return {{Qt::UserRole, QByteArrayLiteral("orderId")}};
}

void KdsCardRows::setIds(const QStringList& ids) {
    if (ids == _ids)
        return;
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (qsizetype i = _ids.size() - 1; i >= 0; --i) {
        if (wanted.contains(_ids.at(i)))
            continue;
        beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
        _ids.removeAt(i);
        endRemoveRows();
    }
    QSet<QString> present(_ids.begin(), _ids.end());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i < _ids.size() && _ids.at(i) == ids.at(i))
            continue;
        if (present.contains(ids.at(i))) {
            beginResetModel();
            _ids = ids;
            endResetModel();
            return;
        }
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
        _ids.insert(i, ids.at(i));
        present.insert(ids.at(i));
        endInsertRows();
    }
}

} // namespace venquil
