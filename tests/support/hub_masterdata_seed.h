/*
 * Builds ready-made change events and writes them straight into a test hub's changelog, without
 * going through its HTTP routes. The product, price and user builders each fill a schema row, turn
 * it into a snapshot and pass that to one shared function, which wraps it in an event. Building an
 * event touches no database. The events reach the hub only when a test hands them to the function
 * at the end, which appends them in the order of the vector.
 */
#pragma once

// Master data on a test hub as its own recordings leave it: change events of products, prices and users
// (tenant "tenant-1", source "hub", from "hub-main") and their rows in the main register's changelog.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "support/hub_test_server.h"

#include <QUuid>

#include <vector>

namespace venquil::testing {

// One hour before the default start of HubTestServer's fixed clock (12:00 on the same day), so
// with default settings the seeded changes lie in the hub's past.
inline const QDateTime kHubSeedChangedAt(QDate(2026, 3, 2), QTime(11, 0, 0), Qt::UTC);

inline MasterdataChangeEvent hubSeedChange(const QString& type, const QString& id, Json snapshot,
                                           const QDateTime& at = kHubSeedChangedAt) {
    MasterdataChangeEvent event;
    event.entityType = type;
    event.entityId = id;
    // Each seeded event carries version 1, so two events built for the same id differ in content
    // but not in version. A test that needs a later version has to set it on the returned event.
    event.version = 1;
    event.changedAt = at;
    event.sourceDeviceId = QStringLiteral("hub-main");
    event.snapshot = std::move(snapshot);
    event.tenantId = QStringLiteral("tenant-1");
    return event;
}

// `at` goes into the row's createdAt and updatedAt as well as the event's changedAt, so the
// snapshot and the event around it agree on the time.
inline MasterdataChangeEvent hubSeedProductChange(const QString& id, const QString& name,
                                                  bool isActive = true,
                                                  const QDateTime& at = kHubSeedChangedAt) {
    schema::Product row;
    row.id = id;
    row.tenantId = QStringLiteral("tenant-1");
    row.name = name;
    row.productType = QStringLiteral("standaard");
    row.isActive = isActive;
    row.version = 1;
    row.source = QStringLiteral("hub");
    row.createdAt = at;
    row.updatedAt = at;
    return hubSeedChange(QStringLiteral("product"), id, productSnapshot(row), at);
}

// The default price of a product, id "<product>-prijs".
inline MasterdataChangeEvent hubSeedPriceChange(const QString& productId, qint64 cents) {
    schema::ProductPrice row;
    row.id = productId + QStringLiteral("-prijs");
    row.tenantId = QStringLiteral("tenant-1");
    row.productId = productId;
    row.priceType = QStringLiteral("default");
    row.priceCents = cents;
    row.isDefault = true;
    row.isActive = true;
    row.version = 1;
    row.source = QStringLiteral("hub");
    row.createdAt = kHubSeedChangedAt;
    row.updatedAt = kHubSeedChangedAt;
    // The event is about the price row, not the product: for product "p1" the entity id is
    // "p1-prijs". A second call for the same product gives the same id again.
    return hubSeedChange(QStringLiteral("product_price"), row.id, productPriceSnapshot(row));
}

// A manager "Anna" with PIN 1234 whose login code is the id.
inline MasterdataChangeEvent hubSeedUserChange(const QString& id, bool isActive = true) {
    schema::LocalUser row;
    row.id = id;
    row.tenantId = QStringLiteral("tenant-1");
    row.displayName = QStringLiteral("Anna");
    row.loginCode = id;
    row.pinCode = QStringLiteral("1234");
    row.role = QStringLiteral("manager");
    row.permissionsJson = QStringLiteral("[]");
    row.isActive = isActive;
    row.createdAt = kHubSeedChangedAt;
    row.updatedAt = kHubSeedChangedAt;
    return hubSeedChange(QStringLiteral("user"), id, localUserSnapshot(row));
}

// Changelog rows in the main register's database, as its recordings leave them.
inline void putChangesOnHub(HubTestServer& hub, const std::vector<MasterdataChangeEvent>& events) {
    // The job captures `events` by reference, which holds only because this call blocks until the
    // job has finished. One transaction spans the whole loop, and each event is appended with a
    // new UUID.
    hub.registerDatabase()
        .run([&events](AppDatabase& d) {
            MasterdataChangelogRepository changelog(d);
            d.connection().transaction([&] {
                for (const auto& event : events)
                    changelog.appendApplied(event, QString(),
                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
            });
        })
        .waitForFinished();
}

} // namespace venquil::testing
