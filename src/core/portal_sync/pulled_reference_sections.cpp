/*
 * Writes four pulled lists into the register, each in its own transaction and each with its own
 * rule for stored rows the export does not name. Tax rates are left as they are; revenue groups
 * too, unless a separate list names them as deleted. Kiosk categories and their product links are
 * emptied and filled again. Payment methods are soft-deleted, except built-in ones, and only when
 * the export holds at least one method. pulledColourArgb turns the colour text of a revenue group
 * into the number its table stores.
 */
#include "core/portal_sync/pulled_reference_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/portal_sync/pulled_section_writing.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace venquil {

// Gives an opaque colour: "#FF8000" loses its "#", reads as 0xFF8000 and returns 0xFFFF8000, which
// is 4294934528. An absent or empty text and a text of another length give none, while six
// characters that are not all hexadecimal fail the row.
std::optional<qint64> pulledColourArgb(const PulledRow& row, const char* key) {
    const std::optional<QString> text = row.textOrNull(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QString digits = *text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // The length is tested before the digits, so a short form such as "#FFF" means no colour and
    // does not stop the section.
    if (digits.size() != 6)
        return std::nullopt;
    bool ok = false;
    const qint64 rgb = digits.toLongLong(&ok, 16);
    // toLongLong accepts a sign or "0x"; only six plain hexadecimal digits are a colour.
    const bool allHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    if (!ok || !allHex)
        row.fail(key, "hexadecimal colour");
    // The shift is done in 64 bits because 0xFF << 24 is 4278190080, more than a signed 32-bit
    // integer can hold; the result stays positive.
    return (qint64{0xFF} << 24) | rgb;
}

void applyPulledTaxRates(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::TaxRate;
    auto& connection = database.connection();
    const auto& table = schema::taxRatesTable();
    connection.transaction([&] {
        // There is no step for deletions here: a rate the portal no longer sends keeps its row and
        // its values.
        for (const PulledRow& row : pulledRows(QStringLiteral("tax_rates"), exportBody, "taxRates")) {
            const QString id = row.text("id");
            schema::TaxRatesCompanion values;
            // The id, "name" and "rateBps" are read without a fallback, so a row has to carry
            // them; the other values read from it have a default.
            values.set(&TaxRate::id, id)
                .set(&TaxRate::tenantId, row.text("tenantId", QString()))
                .set(&TaxRate::name, row.text("name"))
                .set(&TaxRate::rateBps, row.integer("rateBps"))
                .set(&TaxRate::priceIncludesTax, row.boolean("priceIncludesTax", true))
                .set(&TaxRate::isActive, row.boolean("isActive", true))
                .set(&TaxRate::recordNr, row.integer("recordNr", 0))
                .set(&TaxRate::source, portal_pull::kCloudSource)
                .set(&TaxRate::updatedAt, run.now);
            portal_pull::writePulledRow(connection, table, values, id, &TaxRate::version, &TaxRate::createdAt,
                                        run.now);
        }
    });
}

void applyPulledRevenueGroups(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::RevenueGroup;
    auto& connection = database.connection();
    const auto& table = schema::revenueGroupsTable();
    connection.transaction([&] {
        for (const PulledRow& row :
             pulledRows(QStringLiteral("revenue_groups"), exportBody, "revenueGroups")) {
            const QString id = row.text("id");
            schema::RevenueGroupsCompanion values;
            values.set(&RevenueGroup::id, id)
                .set(&RevenueGroup::tenantId, row.text("tenantId", QString()))
                .set(&RevenueGroup::name, row.text("name"))
                .set(&RevenueGroup::tabColorArgb, pulledColourArgb(row, "tabColorHex"))
                .set(&RevenueGroup::sortOrder, row.integer("sortOrder", 0))
                .set(&RevenueGroup::isActive, row.boolean("isActive", true))
                .set(&RevenueGroup::recordNr, row.integer("recordNr", 0))
                .set(&RevenueGroup::source, portal_pull::kCloudSource)
                .set(&RevenueGroup::updatedAt, run.now);
            portal_pull::writePulledRow(connection, table, values, id, &RevenueGroup::version,
                                        &RevenueGroup::createdAt, run.now);
        }
        const auto deleted = exportBody.find("deletedRevenueGroupIds");
        // This return leaves only the lambda, so the transaction ends normally and the groups
        // written above are kept.
        if (deleted == exportBody.end())
            return;
        portal_pull::markPulledRowsDeleted(connection, table, idLijst(*deleted),
                                           {&RevenueGroup::isActive, &RevenueGroup::source,
                                            &RevenueGroup::deletedAt, &RevenueGroup::updatedAt,
                                            &RevenueGroup::version},
                                           run.now);
    });
}

void applyPulledKioskCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::KioskScreenCategory;
    using schema::KioskScreenProduct;
    auto& connection = database.connection();
    const QString section = QStringLiteral("kiosk_categories");
    connection.transaction([&] {
        // Links are removed before the categories they point to and are added after them below, so
        // at no step does an old link outlive its category.
        schema::kioskScreenProductsTable().deleteWhere(connection, {});
        schema::kioskScreenCategoriesTable().deleteWhere(connection, {});
        for (const PulledRow& row : pulledRows(section, exportBody, "categories")) {
            schema::KioskScreenCategoriesCompanion values;
            // The tenant comes from the run, not from the row. Both times are those of this run,
            // as the delete above has removed the earlier ones.
            values.set(&KioskScreenCategory::id, row.text("id"))
                .set(&KioskScreenCategory::tenantId, run.tenantId)
                .set(&KioskScreenCategory::locationId, row.textOrNull("locationId"))
                .set(&KioskScreenCategory::name, row.text("name"))
                .set(&KioskScreenCategory::imageUrl, row.textOrNull("imageUrl"))
                .set(&KioskScreenCategory::sortOrder, row.integer("sortOrder", 0))
                .set(&KioskScreenCategory::isActive, row.boolean("isActive", true))
                .set(&KioskScreenCategory::createdAt, run.now)
                .set(&KioskScreenCategory::updatedAt, run.now);
            schema::kioskScreenCategoriesTable().upsert(connection, values);
        }
        for (const PulledRow& row : pulledRows(section, exportBody, "links")) {
            schema::KioskScreenProductsCompanion values;
            values.set(&KioskScreenProduct::id, row.text("id"))
                .set(&KioskScreenProduct::kioskCategoryId, row.text("kioskCategoryId"))
                .set(&KioskScreenProduct::productId, row.text("productId"))
                .set(&KioskScreenProduct::sortOrder, row.integer("sortOrder", 0))
                .set(&KioskScreenProduct::createdAt, run.now);
            schema::kioskScreenProductsTable().upsert(connection, values);
        }
    });
}

void applyPulledPaymentMethods(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::PaymentMethod;
    auto& connection = database.connection();
    const auto& table = schema::paymentMethodsTable();
    connection.transaction([&] {
        const std::vector<PulledRow> rows =
            pulledRows(QStringLiteral("payment_methods"), exportBody, "paymentMethods");
        // An empty list changes nothing. Without this return the last loop would find no stored
        // method among the exported ids and soft-delete all that are not built in.
        if (rows.empty())
            return;
        // The methods as they were before this run, deleted ones included. They supply the flags
        // an export leaves out, the version to exceed and the candidates for deletion.
        std::map<QString, PaymentMethod> stored;
        // The map entry builds its key from method.id before it takes over the method, so the key
        // is complete although the method is moved in the same call.
        for (PaymentMethod& method : table.select(connection))
            stored.emplace(method.id, std::move(method));
        std::set<QString> exported;
        for (const PulledRow& row : rows) {
            const QString id = row.text("id");
            exported.insert(id);
            const QString behavior = row.text("behavior", QStringLiteral("electronic"));
            // Only a missing behaviour falls back on "electronic"; one that is present but unknown
            // fails the row, and with it the whole section.
            if (!isValidPaymentMethodBehavior(behavior))
                row.fail("behavior", "payment method behaviour");
            const auto known = stored.find(id);
            const bool isCash = behavior == QLatin1String("cash");
            // Fallbacks for flags the export does not send. A known method keeps its stored
            // setting, so one that opens the drawer goes on doing so. A new method follows its
            // behaviour: "cash" opens the drawer and rounds to five cents, the others do neither.
            const bool opensDrawer = known != stored.end() ? known->second.opensCashDrawer : isCash;
            const bool rounds = known != stored.end() ? known->second.roundsToFiveCents : isCash;
            const qint64 exportedVersion = row.integer("version", 1);
            schema::PaymentMethodsCompanion values;
            // deletedAt is set to none on purpose: a method that was soft-deleted earlier and is
            // sent again becomes live on its old row.
            values.set(&PaymentMethod::id, id)
                .set(&PaymentMethod::tenantId, row.text("tenantId", QString()))
                .set(&PaymentMethod::locationId, row.textOrNull("locationId"))
                .set(&PaymentMethod::name, row.text("name"))
                .set(&PaymentMethod::isActive, row.boolean("isActive", true))
                .set(&PaymentMethod::behavior, behavior)
                .set(&PaymentMethod::isBuiltIn, row.boolean("isBuiltIn", false))
                .set(&PaymentMethod::allowNegative, row.boolean("allowNegative", false))
                .set(&PaymentMethod::isQuickCheckout, row.boolean("isQuickCheckout", false))
                .set(&PaymentMethod::opensCashDrawer, row.boolean("opensCashDrawer", opensDrawer))
                .set(&PaymentMethod::roundsToFiveCents, row.boolean("roundsToFiveCents", rounds))
                .set(&PaymentMethod::drawerLabel, row.textOrNull("drawerLabel"))
                .set(&PaymentMethod::changeDrawerPaymentMethodId,
                     row.textOrNull("changeDrawerPaymentMethodId"))
                .set(&PaymentMethod::receiptDrawerPaymentMethodId,
                     row.textOrNull("receiptDrawerPaymentMethodId"))
                .set(&PaymentMethod::source, portal_pull::kCloudSource)
                .set(&PaymentMethod::updatedAt, run.now)
                .set(&PaymentMethod::deletedAt, std::optional<QDateTime>());
            if (known != stored.end()) {
                // The version has to rise with each write, even when the portal's number is
                // behind: stored 7 and exported 3 gives 8, stored 7 and exported 12 gives 12.
                values.set(&PaymentMethod::version, std::max(exportedVersion, known->second.version + 1));
                // `values` has no creation time in this branch, so the stored one stays.
                table.update(connection, values, "\"id\" = ?", id);
            } else {
                values.set(&PaymentMethod::version, exportedVersion).set(&PaymentMethod::createdAt, run.now);
                table.insert(connection, values);
            }
        }
        // The rest is soft-deleted; a built-in method stays, as the checkout relies on it.
        for (const auto& [id, method] : stored) {
            // Methods already deleted are passed over, so their deletion time and version do not
            // move with every pull.
            if (exported.count(id) || method.deletedAt || method.isBuiltIn)
                continue;
            schema::PaymentMethodsCompanion mark;
            // method.version is still the number in the table, because the loop above wrote only
            // to exported ids and those are skipped here.
            mark.set(&PaymentMethod::deletedAt, std::optional<QDateTime>(run.now))
                .set(&PaymentMethod::updatedAt, run.now)
                .set(&PaymentMethod::version, pulledVersion(method.version, run.now));
            table.update(connection, mark, "\"id\" = ?", id);
        }
    });
}

} // namespace venquil
