#pragma once

// The kitchen tables of the register database: kitchen orders, their lines and the kitchen event log, the
// device's kitchen-screen settings row, and the stations and routing rules. There are no foreign keys: a
// line names its order and an event its order and line by plain id.

#include "core/database/table.h"

#include <string>
#include <vector>

namespace venquil::schema {

struct KitchenOrderRow {
    QString kitchenOrderId;
    QString sourceRef;
    QString sourceSystem; // value name of KitchenSourceSystem
    QString status;       // value name of KitchenOrderStatus
    std::optional<QString> tableRef;
    std::optional<QString> note;
    std::optional<int> covers;
    std::optional<QString> serviceMode;
    std::optional<QString> customerRef;
    std::optional<QString> waiterRef;
    std::optional<QString> machineRef;
    std::optional<QString> orderNoRef;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> servedAt;
    bool operator==(const KitchenOrderRow&) const = default;
};
using KitchenOrdersCompanion = db::Companion<KitchenOrderRow>;
const db::Table<KitchenOrderRow>& kitchenOrdersTable();

struct KitchenLineRow {
    QString kitchenLineId;
    QString kitchenOrderId;
    QString productName;
    int quantity = 1;
    QString stationId;
    int courseNumber = 0;
    std::optional<QString> category;
    std::optional<QString> notes;
    QString modifiersJson = QStringLiteral("[]"); // JSON array of strings
    std::optional<QString> sourceLineRef;
    std::optional<QString> splitOrigin;
    QString status; // value name of KitchenLineStatus
    bool cancelled = false;
    int preparedQuantity = 0;
    std::optional<QString> holdReason;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> readyAt;
    std::optional<QDateTime> stagedAt;
    std::optional<QDateTime> servedAt;
    int priority = 0;
    std::optional<int> prepTimeSec;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const KitchenLineRow&) const = default;
};
using KitchenLinesCompanion = db::Companion<KitchenLineRow>;
const db::Table<KitchenLineRow>& kitchenLinesTable();

struct KitchenEventRow {
    QString eventId;
    QString eventType;    // value name of KitchenEventType
    QString sourceSystem; // value name of KitchenSourceSystem
    QString sourceOrderId;
    std::optional<QString> kitchenOrderId;
    std::optional<QString> kitchenLineId;
    QString sourceEventId; // unique over the table
    qint64 sourceSequence = 0;
    std::optional<QString> stationId;
    std::optional<QString> actorRef;
    QString payload; // JSON text, never parsed by the store
    QDateTime occurredAt;
    bool operator==(const KitchenEventRow&) const = default;
};
using KitchenEventsCompanion = db::Companion<KitchenEventRow>;
const db::Table<KitchenEventRow>& kitchenEventsTable();

// The one settings row (id 1) of a kitchen display device. The defaults here are the column defaults.
struct KdsLocalSetting {
    qint64 id = 1;
    qint64 listenPort = 9100;
    qint64 warnSeconds = 480;
    qint64 lateSeconds = 720;
    bool soundEnabled = true;
    qint64 soundVolume = 70;
    QString bumpMode = QStringLiteral("ready");
    qint64 cardScalePct = 100;
    qint64 columnsOverride = 0;
    bool sourceVenquilEnabled = true;
    bool sourcePrinterEnabled = true;
    std::optional<QString> stationFilter;
    QString lineGrouping = QStringLiteral("auto");
    QString uiLanguage = QStringLiteral("nl");
    std::optional<QString> idleBackgroundPath;
    QString screenRole = QStringLiteral("standalone");
    std::optional<QString> screenHost;
    qint64 screenHostPort = 9100;
    std::optional<QString> kdsScreenKey;
    std::optional<QString> screenName;
    std::optional<QString> icrHost;
    qint64 icrSocketPort = 5559;
    std::optional<QString> icrSocketCode; // the till's password: masked in the text and JSON forms
    std::optional<QString> icrGroupsJson;
    std::optional<QDateTime> icrGroupsFetchedAt;
    std::optional<QString> icrKpCategoriesJson;
    bool operator==(const KdsLocalSetting&) const = default;
};
using KdsLocalSettingsCompanion = db::Companion<KdsLocalSetting>;
const db::Table<KdsLocalSetting>& kdsLocalSettingsTable();

struct KdsStationRow {
    QString id;
    QString name;
    std::optional<qint64> colorArgb;
    qint64 sortOrder = 0;
    bool isActive = true;
    bool operator==(const KdsStationRow&) const = default;
};
using KdsStationsCompanion = db::Companion<KdsStationRow>;
const db::Table<KdsStationRow>& kdsStationsTable();

struct KdsRoutingRuleRow {
    QString id;
    QString scope;
    QString matchValue;
    std::optional<QString> stationId;
    std::optional<qint64> colorArgb;
    qint64 sortOrder = 0;
    std::optional<QString> displayName;
    bool operator==(const KdsRoutingRuleRow&) const = default;
};
using KdsRoutingRulesCompanion = db::Companion<KdsRoutingRuleRow>;
const db::Table<KdsRoutingRuleRow>& kdsRoutingRulesTable();

// The indexes of the kitchen tables, each "if not exists": the unique source event id of the event log,
// events by time, lines by order, orders by status and last change.
const std::vector<std::string>& kitchenIndexStatements();

} // namespace venquil::schema
