/*
 * Builds filled-in row structs in memory; the insert itself is left to the test, which can still
 * change fields on the returned struct first. The builders take as arguments what tests vary and
 * fix the rest, all under one tenant. Rows refer to each other by plain id, and a builder does not
 * check that the other row exists. Timestamps come from one fixed moment, so results do not depend
 * on the day the tests run.
 */
#pragma once

// Seeding helpers of the article management tests: catalogue and menu rows written through the table
// layer of a real database file.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil::article_test {

// Tests pass this same tenant and location to the reads and commands, which is what brings the
// seeded rows into their scope.
inline const QString kTenant = QStringLiteral("t1");
inline const QString kLocation = QStringLiteral("l1");

// Gives 09:00 UTC plus the minutes, so at(30) is 09:30. Keep the argument within 0 to 59, since
// QTime is invalid outside that range.
inline QDateTime at(int minute = 0) {
    return QDateTime(QDate(2026, 3, 1), QTime(9, minute), Qt::UTC);
}

// The tax rate and revenue group ids are fixed, so a test that checks those labels must also
// insert "tax-21" and "rg-1". The role is left at the struct's default, which the condiment check
// reports as "normal".
inline schema::Product productRow(const QString& id, const QString& name, qint64 sortOrder = 0) {
    schema::Product p;
    p.id = id;
    p.tenantId = kTenant;
    p.locationId = kLocation;
    p.name = name;
    p.taxRateId = QStringLiteral("tax-21");
    p.revenueGroupId = QStringLiteral("rg-1");
    p.productType = QStringLiteral("normal");
    p.sortOrder = sortOrder;
    p.isActive = true;
    p.version = 1;
    p.source = QStringLiteral("local");
    p.createdAt = at();
    p.updatedAt = at();
    return p;
}

// The defaults describe an ordinary price. For a level price pass a type, false for `isDefault`
// and, if wanted, a price list id.
inline schema::ProductPrice priceRow(const QString& id, const QString& productId, qint64 cents,
                                     const QString& type = QStringLiteral("default"), bool isDefault = true,
                                     std::optional<QString> priceList = std::nullopt) {
    schema::ProductPrice p;
    p.id = id;
    p.tenantId = kTenant;
    p.locationId = kLocation;
    p.productId = productId;
    p.priceListId = std::move(priceList);
    p.priceType = type;
    p.priceCents = cents;
    p.currencyCode = QStringLiteral("EUR");
    p.isDefault = isDefault;
    p.isActive = true;
    p.version = 1;
    p.source = QStringLiteral("local");
    p.createdAt = at();
    p.updatedAt = at();
    return p;
}

inline schema::ProductBarcode barcodeRow(const QString& id, const QString& productId, const QString& code,
                                         bool primary) {
    schema::ProductBarcode b;
    b.id = id;
    b.tenantId = kTenant;
    b.locationId = kLocation;
    b.productId = productId;
    b.barcode = code;
    b.barcodeType = QStringLiteral("ean13");
    b.isPrimary = primary;
    b.createdAt = at();
    b.updatedAt = at();
    return b;
}

inline schema::RevenueGroup groupRow(const QString& id, const QString& name, bool active = true) {
    schema::RevenueGroup g;
    g.id = id;
    g.tenantId = kTenant;
    g.locationId = kLocation;
    g.name = name;
    g.isActive = active;
    g.version = 1;
    g.source = QStringLiteral("local");
    g.createdAt = at();
    g.updatedAt = at();
    return g;
}

// The rate is in basis points, a hundredth of a percent each: 2100 is 21 percent.
inline schema::TaxRate taxRow(const QString& id, const QString& name, qint64 bps, bool active = true) {
    schema::TaxRate t;
    t.id = id;
    t.tenantId = kTenant;
    t.locationId = kLocation;
    t.name = name;
    t.rateBps = bps;
    t.isActive = active;
    t.version = 1;
    t.source = QStringLiteral("local");
    t.createdAt = at();
    t.updatedAt = at();
    return t;
}

// `parent` is the id of another category; without it the row is a top-level one.
inline schema::ScreenCategory categoryRow(const QString& id, const QString& name, qint64 sortOrder,
                                          std::optional<QString> parent = std::nullopt, bool active = true) {
    schema::ScreenCategory c;
    c.id = id;
    c.tenantId = kTenant;
    c.locationId = kLocation;
    c.name = name;
    c.sortOrder = sortOrder;
    c.isActive = active;
    c.parentId = std::move(parent);
    c.createdAt = at();
    c.updatedAt = at();
    return c;
}

// With a minimum of 0 and a maximum of 3 the group is optional and meets the multi_choice rules.
// Unlike the other builders it sets no location.
inline schema::ProductPromptGroup promptGroupRow(const QString& id, const QString& name) {
    schema::ProductPromptGroup g;
    g.id = id;
    g.tenantId = kTenant;
    g.name = name;
    g.promptType = QStringLiteral("multi_choice");
    g.minChoices = 0;
    g.maxChoices = 3;
    g.isActive = true;
    g.version = 1;
    g.source = QStringLiteral("local");
    g.createdAt = at();
    g.updatedAt = at();
    return g;
}

} // namespace venquil::article_test
