/*
 * Keeps one set of counts per entity type and turns them into verdicts, short texts and a JSON
 * form. The constructor removes duplicate types, and the other methods read the resulting list in
 * its order. Two tests run through the code: inSync is strict and decides the full verdict and the
 * warning mark, while hasGap ignores surplus rows and, for critical types, decides the critical
 * verdict and the gap text.
 */
#include "core/masterdata/parity/masterdata_parity_snapshot.h"

#include "core/json/qt_json.h"

#include <algorithm>

namespace venquil {

namespace masterdata_parity_snapshot_detail {

// "floor_table=3/3", with " ontbrekend=1" when the counts hide that entities of the changelog have no row.
QString countsItem(const MasterdataParityCounts& c) {
    QString item = c.entityType + QLatin1Char('=') + QString::number(c.runtime) + QLatin1Char('/') +
                   QString::number(c.changelog);
    // A shortfall already shows in the numbers, so 2/3 with one missing gets no addition, while
    // 4/3 with two missing does.
    if (c.missing > 0 && c.runtime >= c.changelog)
        item += QStringLiteral(" ontbrekend=") + QString::number(c.missing);
    return item;
}

} // namespace masterdata_parity_snapshot_detail

QString MasterdataParityCounts::toString() const {
    return QStringLiteral("MasterdataParityCounts(%1: runtime=%2 changelog=%3%4 inSync=%5)")
        .arg(entityType)
        .arg(runtime)
        .arg(changelog)
        .arg(missing > 0 ? QStringLiteral(" missing=%1").arg(missing) : QString())
        .arg(inSync() ? QStringLiteral("true") : QStringLiteral("false"));
}

MasterdataParitySnapshot::MasterdataParitySnapshot(std::vector<MasterdataParityCounts> counts) {
    for (auto& c : counts) {
        auto it = std::find_if(_counts.begin(), _counts.end(),
                               [&](const MasterdataParityCounts& e) { return e.entityType == c.entityType; });
        // A repeated type is overwritten in place and keeps its first position: product 5/6, user
        // 1/1, product 6/6 becomes product 6/6, user 1/1.
        if (it != _counts.end())
            *it = std::move(c);
        else
            _counts.push_back(std::move(c));
    }
}

const QStringList& MasterdataParitySnapshot::criticalTypes() {
    // Compared as exact text with the entity types, so a name spelled differently here would leave
    // its type out of the critical checks without an error.
    static const QStringList types{
        QStringLiteral("product"),       QStringLiteral("product_price"), QStringLiteral("screen_category"),
        QStringLiteral("screen_layout"), QStringLiteral("user"),          QStringLiteral("role"),
        QStringLiteral("tax_rate"),      QStringLiteral("revenue_group"), QStringLiteral("payment_method"),
        QStringLiteral("floor_table"),
    };
    return types;
}

bool MasterdataParitySnapshot::isCriticalType(const QString& entityType) {
    return criticalTypes().contains(entityType);
}

// The pointer leads into this snapshot's own list: don't keep it after the snapshot is destroyed
// or assigned to. An unknown type gives nullptr.
const MasterdataParityCounts* MasterdataParitySnapshot::find(const QString& entityType) const {
    for (const auto& c : _counts) {
        if (c.entityType == entityType)
            return &c;
    }
    return nullptr;
}

std::vector<MasterdataParityCounts> MasterdataParitySnapshot::unsynced() const {
    std::vector<MasterdataParityCounts> result;
    for (const auto& c : _counts) {
        if (!c.inSync())
            result.push_back(c);
    }
    return result;
}

std::vector<MasterdataParityCounts> MasterdataParitySnapshot::criticalUnsynced() const {
    std::vector<MasterdataParityCounts> result;
    for (const auto& c : _counts) {
        // Surplus rows are no gap. A product count of 6/5 with none missing is listed by unsynced
        // but not here, so the full verdict is false and the critical one true.
        if (isCriticalType(c.entityType) && c.hasGap())
            result.push_back(c);
    }
    return result;
}

QString MasterdataParitySnapshot::formatCriticalGap() const {
    QStringList items;
    for (const auto& c : criticalUnsynced())
        items.push_back(masterdata_parity_snapshot_detail::countsItem(c));
    return items.join(QStringLiteral(", "));
}

QString MasterdataParitySnapshot::formatPilotSummary() const {
    // A snapshot without counts also passes both verdicts, since there is nothing to list as
    // unsynced; this text tells the two cases apart.
    if (_counts.empty())
        return QStringLiteral("no entries");
    QStringList items;
    for (const auto& c : _counts) {
        QString item = masterdata_parity_snapshot_detail::countsItem(c);
        if (!c.inSync())
            item += QChar(0x26A0);
        items.push_back(item);
    }
    return items.join(QLatin1Char(' '));
}

Json MasterdataParitySnapshot::toSupportJson() const {
    Json entries = Json::array();
    for (const auto& c : _counts) {
        // The missing count is not a key of its own: an entry with 3 and 3 can have inSync false,
        // and the pilot summary then carries the number.
        entries.push_back(Json{{"entityType", c.entityType},
                               {"runtimeCount", c.runtime},
                               {"changelogCount", c.changelog},
                               {"inSync", c.inSync()}});
    }
    Json out = Json::object();
    out["isFullyInSync"] = isFullyInSync();
    out["isCriticalInSync"] = isCriticalInSync();
    out["criticalGap"] = formatCriticalGap();
    out["pilotSummary"] = formatPilotSummary();
    out["entries"] = std::move(entries);
    return out;
}

} // namespace venquil
