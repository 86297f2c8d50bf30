#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// One row per customer of a tenant; soft-deleted rows stay.
struct Customer {
    QString id;
    QString tenantId;
    std::optional<QString> customerNumber;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> billingName;
    std::optional<QString> billingAddress;
    std::optional<QString> vatNumber;
    std::optional<qint64> defaultPaymentTermDays;
    bool allowAccountSales = false;
    std::optional<qint64> creditLimitCents;
    std::optional<QString> invoiceEmail;
    std::optional<QString> locationId;
    qint64 recordNr = 0;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> companyName;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> note;
    std::optional<QString> allergens;
    std::optional<QString> priceListId;
    std::optional<qint64> discountPercentBps;
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const Customer&) const = default;
};
using CustomersCompanion = db::Companion<Customer>;
const db::Table<Customer>& customersTable();

// One floor table of a location's floor plan; soft-deleted rows stay.
struct FloorTable {
    QString id;
    QString tenantId;
    QString locationId;
    QString name;
    std::optional<QString> label;
    std::optional<QString> floor;
    std::optional<QString> sectionId;
    std::optional<qint64> capacity;
    std::optional<qint64> planX;
    std::optional<qint64> planY;
    std::optional<qint64> planWidth;
    std::optional<qint64> planHeight;
    qint64 planRotation = 0;
    QString planShape;
    qint64 sortOrder = 0;
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const FloorTable&) const = default;
};
using FloorTablesCompanion = db::Companion<FloorTable>;
const db::Table<FloorTable>& floorTablesTable();

// One floor-plan section (room or area); written from master data and the portal only.
struct FloorTableSection {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    bool isDefault = false;
    qint64 planWidth = 1200;
    qint64 planHeight = 800;
    qint64 sortOrder = 0;
    bool isActive = true;
    qint64 recordNr = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const FloorTableSection&) const = default;
};
using FloorTableSectionsCompanion = db::Companion<FloorTableSection>;
const db::Table<FloorTableSection>& floorTableSectionsTable();

// One row per occupied floor table: the open bills on it, in the order they came onto it.
struct OpenTableState {
    QString tableId;
    QString tenantId;
    QString locationId;
    QString status;
    QString activeOrderIdsJson;
    QDateTime openedAt;
    QDateTime updatedAt;
    bool operator==(const OpenTableState&) const = default;
};
using OpenTableStatesCompanion = db::Companion<OpenTableState>;
const db::Table<OpenTableState>& openTableStatesTable();

// The local copy of one table order that another register holds; the snapshot is kept whole as JSON.
struct RemoteOrderSnapshot {
    QString orderId;
    QString snapshotType;
    std::optional<QString> tableId;
    QString locationId;
    QString sourceDeviceId;
    std::optional<qint64> orderNumber;
    QString payloadJson;
    QDateTime updatedAt;
    bool operator==(const RemoteOrderSnapshot&) const = default;
};
using RemoteOrderSnapshotsCompanion = db::Companion<RemoteOrderSnapshot>;
const db::Table<RemoteOrderSnapshot>& remoteOrderSnapshotsTable();

} // namespace venquil::schema
