#pragma once

// The location report payload from the sale receipts the main register holds: the figures of every register
// of the location in the shape of one register's report payload, plus one row per register ("perKassa").
// Pure: reads its inputs, never changes them.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <vector>

namespace venquil {

// A time as location reports write it: UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ".
QString locatieUtcText(const QDateTime& time);

// "21.00%" for 2100 basis points.
QString _percentLabel(qint64 basisPoints);

// The net base of deposit and gift card lines per "rateId|basisPoints"; empty when `lines` is no list.
QMap<QString, qint64> _buitenBtwBasisPerTarief(const Json& lines);

// `base` holds "locationName", "dagStartUur" and optionally "header", "format", "tenantId", "locationId" and
// "periodStart". `receipts` are the hub's open sale receipts, oldest first. A register row is "afgesloten"
// when `onlineDeviceLabelsOfIds` is empty or holds its device id or its label.
Json buildLocatieZPayloadUitBonnen(const Json& base, const QDateTime& reportTime,
                                   const QMap<QString, QString>& revenueGroupNames,
                                   const std::vector<Json>& receipts,
                                   const QSet<QString>& onlineDeviceLabelsOfIds = {});

} // namespace venquil
