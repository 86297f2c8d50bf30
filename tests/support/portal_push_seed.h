/*
 * Fills a register database with a small, fixed data set and can then overwrite parts of it with
 * values that are hard to encode. The first function empties its tables and inserts its rows in
 * one transaction, mostly through lambdas that set the shared fields and take only what varies.
 * Rows refer to each other by literal ids, so changing an id means changing the rows that name it.
 * The second function runs SQL updates, many of which find their row by such an id, so it needs
 * the first to have run just before.
 */
#pragma once

// A register database seeded with a small set of rows in every table the portal pushes read, including
// the cases the pushed bodies must handle (deleted rows, empty texts, colours with and without alpha,
// price rows in every role). Runs inside a job; every table it touches is emptied first.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/users_tables.h"

#include <string>
#include <vector>

namespace venquil::testing {

namespace portal_push_seed_detail {

// Counts from a fixed moment rather than the clock, so seeded times are the same in each run:
// at(5) is 1750000005 seconds since the epoch, five seconds after at(0).
inline QDateTime at(qint64 offsetSeconds) {
    return QDateTime::fromSecsSinceEpoch(1'750'000'000 + offsetSeconds, Qt::UTC);
}

template <typename Row> void clear(sql::Connection& connection, const db::Table<Row>& table) {
    table.deleteWhere(connection, std::string());
}

} // namespace portal_push_seed_detail

inline const QString kPortalListA = QStringLiteral("8e1f3a2b-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
inline const QString kPortalListB = QStringLiteral("0a9b8c7d-6e5f-4a3b-9c2d-1e0f9a8b7c6d");

inline void seedPortalPushRows(AppDatabase& database) {
    using namespace schema;
    using portal_push_seed_detail::at;
    using portal_push_seed_detail::clear;
    auto& c = database.connection();
    c.transaction([&] {
        clear(c, taxRatesTable());
        clear(c, revenueGroupsTable());
        clear(c, printCategoriesTable());
        clear(c, productPrintRoutingTable());
        clear(c, paymentMethodsTable());
        clear(c, floorTablesTable());
        clear(c, floorTableSectionsTable());
        clear(c, productsTable());
        clear(c, productPricesTable());
        clear(c, productModifierLinksTable());
        clear(c, localUsersTable());
        clear(c, localPosRolesTable());
        clear(c, screenCategoriesTable());
        clear(c, productScreenCategoryLinksTable());
        clear(c, posProductGridLayoutsTable());
        clear(c, posProductGridSlotsTable());
        clear(c, productPromptGroupsTable());
        clear(c, productPromptOptionsTable());
        clear(c, productPromptLinksTable());
        clear(c, kioskScreenCategoriesTable());
        clear(c, kioskScreenProductsTable());
        clear(c, localReceiptConfigTable());

        // The row is inserted whether or not deleted is set; the flag only fills deletedAt, while
        // isActive stays true. A reader that filters on isActive alone would therefore still take
        // "t-old".
        const auto taxRate = [&](const char* id, const char* name, qint64 bps, bool deleted) {
            TaxRate r;
            r.id = id, r.tenantId = "tenant-1", r.name = name, r.rateBps = bps, r.isActive = true;
            r.source = "local", r.createdAt = at(0), r.updatedAt = at(0);
            if (deleted)
                r.deletedAt = at(5);
            taxRatesTable().insert(c, r);
        };
        taxRate("t21", "Hoog", 2100, false);
        taxRate("t9", "Laag", 900, false);
        // Deleted, yet prod-tosti below still names it as its tax rate.
        taxRate("t-old", "Oud", 1900, true);

        const auto group = [&](const char* id, const char* name, std::optional<qint64> argb, qint64 sort,
                               bool deleted) {
            RevenueGroup g;
            g.id = id, g.tenantId = "tenant-1", g.name = name, g.tabColorArgb = argb, g.sortOrder = sort;
            g.isActive = true, g.source = "local", g.createdAt = at(0), g.updatedAt = at(0);
            if (deleted)
                g.deletedAt = at(5);
            revenueGroupsTable().insert(c, g);
        };
        // Alpha, red, green and blue take one byte each: FF 1A 2B 3C is opaque and is stored as
        // the positive number 4279905084.
        group("rg1", "Dranken", 0xFF1A2B3CLL, 1, false);
        // Alpha is 00 and blue FF, so the whole number is just 255; code that writes the colour as
        // hexadecimal text has to supply the leading zeros itself.
        group("rg2", "Keuken", 0x000000FFLL, 2, false);
        group("rg3", "Overig", std::nullopt, 3, false);
        // Deleted, but prod-kaas still refers to it as its revenue group.
        group("rg-old", "Vervallen", 0xFF000000LL, 4, true);

        const auto printCategory = [&](const char* id, const char* name, std::optional<QString> roles,
                                       std::optional<QString> screens, bool deleted) {
            PrintCategory p;
            // Live categories all get 1, so sortOrder alone does not settle the order of pc-bar
            // and pc-keuken.
            p.id = id, p.tenantId = "tenant-1", p.name = name, p.sortOrder = deleted ? 9 : 1;
            p.printerRoleKeysJson = roles, p.kdsScreenKeysJson = screens;
            p.createdAt = at(0), p.updatedAt = at(0);
            if (deleted)
                p.deletedAt = at(5);
            printCategoriesTable().insert(c, p);
        };
        // Holds valid lists for printers and screens; prod-koffie adds a printer role of its own,
        // p2, in the routing further down.
        printCategory("pc-bar", "Bar", QStringLiteral(R"(["p1","p3"])"), QStringLiteral(R"(["kds-1"])"),
                      false);
        // The screen keys hold text that does not parse as JSON and the printer roles are null, so
        // both a broken and an absent list occur.
        printCategory("pc-keuken", "Keuken", std::nullopt, QStringLiteral("geen json"), false);
        printCategory("pc-old", "Oud", std::nullopt, std::nullopt, true);

        const auto method = [&](const char* id, const char* name, const char* behavior, bool builtIn,
                                bool deleted) {
            PaymentMethod m;
            m.id = id, m.tenantId = "tenant-1", m.name = name, m.behavior = behavior, m.isActive = true;
            m.isBuiltIn = builtIn, m.source = "local", m.createdAt = at(0), m.updatedAt = at(0);
            // QLatin1String compares the characters; == on two const char pointers would compare
            // addresses.
            if (QLatin1String(id) == QLatin1String("pm-cash")) {
                m.drawerLabel = QStringLiteral("Kas"), m.opensCashDrawer = true, m.roundsToFiveCents = true;
                m.allowNegative = true;
            }
            // The three assignments are joined by commas into one statement, so the if without
            // braces governs them all. A semicolon in place of a comma would apply the rest to
            // each method.
            if (QLatin1String(id) == QLatin1String("pm-pin"))
                m.changeDrawerPaymentMethodId = "pm-cash", m.receiptDrawerPaymentMethodId = "pm-cash",
                m.isQuickCheckout = true;
            if (deleted)
                m.deletedAt = at(5);
            paymentMethodsTable().insert(c, m);
        };
        method("pm-cash", "Contant", "cash", true, false);
        method("pm-pin", "Pin", "electronic", true, false);
        method("pm-old", "Cheque", "voucher", false, true);

        // Label and seats are optional, so tbl-2 stores null for both, which a reader must not
        // confuse with an empty text or 0 seats.
        const auto table = [&](const char* id, const char* name, std::optional<QString> label,
                               std::optional<qint64> seats, qint64 sort, bool deleted) {
            FloorTable t;
            t.id = id, t.tenantId = "tenant-1", t.locationId = "loc-1", t.name = name, t.label = label;
            t.capacity = seats, t.sortOrder = sort, t.isActive = true, t.planShape = "rect",
            t.source = "local";
            t.createdAt = at(0), t.updatedAt = at(0);
            if (deleted)
                t.deletedAt = at(5);
            floorTablesTable().insert(c, t);
        };
        table("tbl-1", "1", QStringLiteral("Raam"), 4, 1, false);
        table("tbl-2", "2", std::nullopt, std::nullopt, 2, false);
        table("tbl-old", "99", std::nullopt, 2, 3, true);

        const auto section = [&](const char* id, const char* name, bool isDefault, bool active,
                                 bool deleted) {
            FloorTableSection s;
            s.id = id, s.tenantId = "tenant-1", s.locationId = "loc-1", s.name = name,
            s.isDefault = isDefault;
            s.sortOrder = isDefault ? 0 : 1, s.isActive = active, s.createdAt = at(0), s.updatedAt = at(0);
            if (deleted)
                s.deletedAt = at(5);
            floorTableSectionsTable().insert(c, s);
        };
        section("ts-zaal", "Zaal", true, true, false);
        // Inactive but not deleted, whereas ts-old is active and deleted: the two marks have to be
        // read separately.
        section("ts-terras", "Terras", false, false, false);
        section("ts-old", "Serre", false, true, true);

        const auto product = [&](const char* id, const char* name, const char* tax, const char* group,
                                 qint64 sort, bool deleted) {
            Product p;
            p.id = id, p.tenantId = "tenant-1", p.name = name, p.taxRateId = tax, p.revenueGroupId = group;
            p.productType = "normal", p.sortOrder = sort, p.isActive = true, p.source = "local";
            p.createdAt = at(0), p.updatedAt = at(0);
            if (deleted)
                p.deletedAt = at(5);
            if (QLatin1String(id) == QLatin1String("prod-koffie")) {
                p.sku = QStringLiteral("KOF-01"), p.shelfLabel = true, p.contentAmount = 200;
                p.contentUnit = QStringLiteral("ml"), p.descriptionShort = QStringLiteral("Vers gezet");
                p.kioskPriceCents = 480;
            }
            // Again one comma-joined statement under the if. With shelfLabel set to true for
            // prod-koffie, to false here and left at its default for the other products, each way
            // of filling it occurs.
            if (QLatin1String(id) == QLatin1String("prod-tosti"))
                p.onlinePriceCents = 395, p.allowOpenPrice = true, p.noDiscount = true, p.shelfLabel = false;
            // This product serves as a modifier: both modifier links and the prompt option
            // po-haver point to it.
            if (QLatin1String(id) == QLatin1String("prod-kaas"))
                p.isWeightBased = true, p.showOnMainGrid = false, p.productRole = "modifier";
            productsTable().insert(c, p);
        };
        product("prod-koffie", "Koffie", "t21", "rg1", 1, false);
        product("prod-tosti", "Tosti", "t-old", "", 2, false);
        product("prod-kaas", "Kaas", "", "rg-old", 3, false);
        product("prod-weg", "Verwijderd", "t21", "rg1", 4, true);

        // Numbers the price rows in call order, from price-01 to price-12.
        // seedAwkwardPortalPushValues() updates price-02 and price-05 by id, so a call added or
        // moved in front of those would shift its updates to other rows.
        int priceNumber = 0;
        const auto price = [&](const char* productId, std::optional<QString> list, const char* type,
                               qint64 cents, bool isDefault, bool active, qint64 updated, bool deleted) {
            ProductPrice p;
            p.id = QStringLiteral("price-%1").arg(++priceNumber, 2, 10, QLatin1Char('0'));
            p.tenantId = "tenant-1", p.productId = productId, p.priceListId = list, p.priceType = type;
            p.priceCents = cents, p.isDefault = isDefault, p.isActive = active, p.source = "local";
            p.createdAt = at(0), p.updatedAt = at(updated);
            if (deleted)
                p.deletedAt = at(updated);
            productPricesTable().insert(c, p);
        };
        // Koffie: 500, then the default 450, then 475: the default row gives the base price.
        price("prod-koffie", std::nullopt, "base", 500, false, true, 1, false);
        // This is price-02. It sits between two base rows, so taking simply the first or the last
        // row would give 500 or 475 instead of 450.
        price("prod-koffie", std::nullopt, "default", 450, true, true, 1, false);
        price("prod-koffie", std::nullopt, "base", 475, false, true, 1, false);
        // Portal list A: the newer of two rows counts; list B's newest row is deleted; "vip" is a short id.
        price("prod-koffie", kPortalListA, "custom", 300, false, true, 10, false);
        // Updated at 20 against 10 for the row of 300, so list A comes to 320 cents.
        price("prod-koffie", kPortalListA, "custom", 320, false, true, 20, false);
        price("prod-koffie", kPortalListB, "member", 410, false, true, 10, false);
        // The newest row of list B by time, but deleted. Leaving deleted rows out first gives 410;
        // choosing the newest first and checking for deletion afterwards would give no price.
        price("prod-koffie", kPortalListB, "member", 400, false, true, 30, true);
        price("prod-koffie", QStringLiteral("vip"), "custom", 350, false, true, 10, false);
        // Tosti: no default row, so the first row that is not deleted; list A inactive gives a null price.
        price("prod-tosti", std::nullopt, "base", 999, false, true, 1, true);
        price("prod-tosti", std::nullopt, "base", 650, false, true, 1, false);
        // Has the same time and type as the row of 650, so only the order of the rows separates
        // them, and 650 comes first.
        price("prod-tosti", std::nullopt, "base", 600, false, true, 1, false);
        price("prod-tosti", kPortalListA, "custom", 610, false, false, 10, false);
        // Kaas has no price rows at all.

        const auto routing = [&](const char* productId, std::optional<QString> category,
                                 std::optional<QString> roles) {
            ProductPrintRoutingData r;
            r.productId = productId, r.printCategoryId = category, r.printerRoleKeysJson = roles,
            r.updatedAt = at(0);
            productPrintRoutingTable().insert(c, r);
        };
        routing("prod-koffie", QStringLiteral("pc-bar"), QStringLiteral(R"(["p2"])"));
        // A routing row with both fields null, unlike prod-tosti, which has no routing row at all.
        routing("prod-kaas", std::nullopt, std::nullopt);

        const auto modifier = [&](const char* id, const char* parent, const char* child, const char* mode,
                                  std::optional<qint64> override, bool isDefault, std::optional<qint64> max) {
            ProductModifierLink l;
            l.id = id, l.tenantId = "tenant-1", l.parentProductId = parent, l.modifierProductId = child;
            l.sortOrder = 1, l.priceMode = mode, l.overridePriceCents = override, l.isDefault = isDefault;
            l.maxQuantity = max, l.createdAt = at(0);
            productModifierLinksTable().insert(c, l);
        };
        modifier("ml-1", "prod-tosti", "prod-kaas", "override_price", 50, true, 2);
        // With no override, an amount would have to come from prod-kaas itself, and that product
        // has no price rows.
        modifier("ml-2", "prod-koffie", "prod-kaas", "product_price", std::nullopt, false, std::nullopt);

        const auto user = [&](const char* id, const char* name, const char* login, const char* pin,
                              const char* role, const char* permissions, std::optional<QString> location) {
            LocalUser u;
            u.id = id, u.tenantId = "tenant-1", u.locationId = location, u.displayName = name;
            u.loginCode = login, u.pinCode = pin, u.role = role, u.permissionsJson = permissions;
            u.isActive = true, u.createdAt = at(0), u.updatedAt = at(0);
            localUsersTable().insert(c, u);
        };
        user("user-anna", "Anna", "", "", "", "", QStringLiteral("loc-1"));
        // The role is the id of the "manager" row inserted below, and this user has no location,
        // unlike user-anna.
        user("user-bert", "Bert", "BERT", "4321", "manager", R"(["sales.void"])", std::nullopt);

        const auto role = [&](const char* id, const char* name, std::optional<QString> description,
                              const char* permissions, bool builtin, qint64 sort) {
            LocalPosRole r;
            r.id = id, r.tenantId = "tenant-1", r.name = name, r.description = description;
            r.permissionsJson = permissions, r.isActive = true, r.isBuiltin = builtin, r.sortOrder = sort;
            r.createdAt = at(0), r.updatedAt = at(0);
            localPosRolesTable().insert(c, r);
        };
        role("role-leeg", "Leeg", std::nullopt, "", false, 1);
        // The array mixes a string with a number and a boolean, so a reader that expects only
        // strings has to decide per element. Its sort number 0 puts this role before role-leeg,
        // which is inserted earlier.
        role("manager", "Manager", QStringLiteral("Alles"), R"(["sales.void",7,true])", true, 0);
        // The text null is valid JSON but no array, which is a different case from text that does
        // not parse.
        role("role-null", "Niets", QStringLiteral(""), "null", false, 2);

        const auto screenCategory = [&](const char* id, const char* name, std::optional<qint64> argb,
                                        std::optional<QString> parent, qint64 sort) {
            ScreenCategory s;
            s.id = id, s.tenantId = "tenant-1", s.locationId = QStringLiteral("loc-1"), s.name = name;
            s.tabColorArgb = argb, s.sortOrder = sort, s.isActive = true, s.parentId = parent;
            s.createdAt = at(0), s.updatedAt = at(0);
            screenCategoriesTable().insert(c, s);
        };
        screenCategory("sc-drank", "Drank", 0xFF1A2B3CLL, std::nullopt, 1);
        screenCategory("sc-warm", "Warm", std::nullopt, QStringLiteral("sc-drank"), 2);
        const auto screenLink = [&](const char* productId, const char* categoryId, qint64 sort) {
            ProductScreenCategoryLink l;
            l.productId = productId, l.categoryId = categoryId, l.sortOrder = sort, l.createdAt = at(0);
            productScreenCategoryLinksTable().insert(c, l);
        };
        screenLink("prod-koffie", "sc-warm", 1);
        screenLink("prod-tosti", "sc-drank", 2);
        // Both layouts belong to sc-drank and have 4 columns and 3 rows; they differ in viewport
        // profile and in being active.
        const auto layout = [&](const char* id, const char* profile, bool active) {
            PosProductGridLayout g;
            g.id = id, g.tenantId = "tenant-1", g.locationId = "", g.categoryId = QStringLiteral("sc-drank");
            g.viewportProfile = profile, g.columns = 4, g.rows = 3, g.isActive = active;
            g.createdAt = at(0), g.updatedAt = at(0);
            posProductGridLayoutsTable().insert(c, g);
        };
        layout("grid-std", "standard", true);
        layout("grid-oud", "compact", false);
        const auto slot = [&](const char* id, const char* layoutId, qint64 row, qint64 column,
                              std::optional<QString> productId, std::optional<qint64> argb) {
            PosProductGridSlot s;
            s.id = id, s.layoutId = layoutId, s.rowIndex = row, s.columnIndex = column,
            s.productId = productId;
            s.tileColorArgb = argb, s.createdAt = at(0), s.updatedAt = at(0);
            posProductGridSlotsTable().insert(c, s);
        };
        // Uses the same colour as rg2, with alpha 00, so tiles meet the case of the leading zeros
        // too.
        slot("slot-1", "grid-std", 0, 0, QStringLiteral("prod-koffie"), 0x000000FFLL);
        // Belongs to the inactive layout, which shows only on the layout's row and not on the slot
        // itself.
        slot("slot-2", "grid-oud", 0, 0, QStringLiteral("prod-tosti"), std::nullopt);
        // Has neither product nor colour, so the row tells no more than its place, row 1 and
        // column 2.
        slot("slot-3", "grid-std", 1, 2, std::nullopt, std::nullopt);

        const auto promptGroup = [&](const char* id, const char* name, bool deleted) {
            ProductPromptGroup g;
            g.id = id, g.tenantId = "tenant-1", g.name = name, g.promptType = "single_choice";
            g.minChoices = 1, g.maxChoices = 1, g.isRequired = true, g.isActive = true, g.source = "local";
            g.createdAt = at(0), g.updatedAt = at(0);
            if (deleted)
                g.deletedAt = at(5);
            productPromptGroupsTable().insert(c, g);
        };
        promptGroup("pg-melk", "Melk", false);
        // Deleted and without options or links, since the two lambdas below put all of theirs
        // under pg-melk.
        promptGroup("pg-oud", "Suiker", true);
        const auto option = [&](const char* id, const char* name, std::optional<qint64> override,
                                std::optional<QString> linked, bool deleted) {
            ProductPromptOption o;
            o.id = id, o.tenantId = "tenant-1", o.promptGroupId = "pg-melk", o.name = name;
            o.overridePriceCents = override, o.linkedModifierProductId = linked, o.sortOrder = 1;
            o.isActive = true, o.createdAt = at(0);
            // Only po-haver gets separate online and kiosk prices, 60 and 55 cents beside its
            // override of 50. The comma again keeps both assignments under the if.
            if (QLatin1String(id) == QLatin1String("po-haver"))
                o.onlinePriceCents = 60, o.kioskPriceCents = 55;
            if (deleted)
                o.deletedAt = at(5);
            productPromptOptionsTable().insert(c, o);
        };
        option("po-haver", "Havermelk", 50, QStringLiteral("prod-kaas"), false);
        option("po-vol", "Volle melk", std::nullopt, std::nullopt, false);
        option("po-oud", "Sojamelk", 40, std::nullopt, true);
        const auto promptLink = [&](const char* id, const char* productId, std::optional<QString> channels,
                                    bool deleted) {
            ProductPromptLink l;
            l.id = id, l.tenantId = "tenant-1", l.productId = productId, l.promptGroupId = "pg-melk";
            l.sortOrder = 1, l.createdAt = at(0), l.channels = channels;
            if (deleted)
                l.deletedAt = at(5);
            productPromptLinksTable().insert(c, l);
        };
        // Two channels in one comma-separated text; pl-tosti has null instead, and the deleted
        // pl-weg a single channel.
        promptLink("pl-koffie", "prod-koffie", QStringLiteral("kiosk,pos"), false);
        promptLink("pl-tosti", "prod-tosti", std::nullopt, false);
        promptLink("pl-weg", "prod-kaas", QStringLiteral("pos"), true);

        const auto kioskCategory = [&](const char* id, const char* name, qint64 sort, bool active) {
            KioskScreenCategory k;
            k.id = id, k.tenantId = "tenant-1", k.locationId = QStringLiteral("loc-1"), k.name = name;
            k.sortOrder = sort, k.isActive = active, k.createdAt = at(0), k.updatedAt = at(0);
            kioskScreenCategoriesTable().insert(c, k);
        };
        kioskCategory("kc-drank", "Drankjes", 1, true);
        // Inactive, yet it holds prod-tosti through kp-2, so the products of a category do not
        // show whether it is in use.
        kioskCategory("kc-eten", "Eten", 2, false);
        const auto kioskProduct = [&](const char* id, const char* category, const char* productId,
                                      qint64 sort) {
            KioskScreenProduct k;
            k.id = id, k.kioskCategoryId = category, k.productId = productId, k.sortOrder = sort;
            k.createdAt = at(0);
            kioskScreenProductsTable().insert(c, k);
        };
        kioskProduct("kp-1", "kc-drank", "prod-koffie", 1);
        kioskProduct("kp-2", "kc-eten", "prod-tosti", 1);

        // Only the header lines are set here; seedAwkwardPortalPushValues() later replaces them
        // and fills the footer lines too. The raw string keeps the JSON quotes without escapes.
        LocalReceiptConfigData receipt;
        receipt.locationId = "loc-1", receipt.tenantId = "tenant-1";
        receipt.headerLinesJson = QStringLiteral(R"(["Café De Poort","Dorpsstraat 1"])");
        receipt.updatedAt = at(0), receipt.source = "local", receipt.syncStatus = "pending";
        localReceiptConfigTable().insert(c, receipt);
    });
}

// Awkward stored values over seedPortalPushRows: quotes, backslashes, control characters, non-ASCII,
// stored texts that are no valid UTF-8 or open with a byte-order mark, an embedded NUL, the extremes of a
// 64-bit number and negative cents. Runs inside a job.
inline void seedAwkwardPortalPushValues(AppDatabase& database) {
    // An SQL expression, not a finished value: it is pasted into the statements. Inside the
    // literal, '' stores one apostrophe, and char() appends a line feed, a tab, the control
    // characters 1 and 31, and 127. The outer parentheses keep the expression together when it is
    // joined to a column.
    const std::string odd = "(' \"q\" \\ / é ü ß 😀 中 '' ' || char(10, 9, 1, 31, 127))";
    // C3 announces a two-byte character, but 28 is no continuation byte, so the stored text is not
    // valid UTF-8. The cast takes the bytes over as they are.
    const std::string notUtf8 = "CAST(X'C328' AS TEXT)";
    // The three bytes of a byte-order mark in UTF-8. It goes once before the print category names
    // and twice before a text of prod-tosti, so stripping a single mark still leaves one there.
    const std::string bom = "CAST(X'EFBBBF' AS TEXT)";
    // Encodes U+D800, half of a surrogate pair, which UTF-8 does not allow although the bytes
    // follow the pattern of a three-byte character.
    const std::string surrogate = "CAST(X'EDA080' AS TEXT)";
    // The updates that join odd to a column keep the seeded text in front, so a second run would
    // append it again. 9223372036854775807 and -9223372036854775808 are the ends of a signed
    // 64-bit number. As colours, -16777216 has the low 32 bits FF000000, and 4294967295 is
    // FFFFFFFF. price-02 is the default row of prod-koffie, so its base price becomes -1250 cents,
    // and price-05 is the newest row of list A there. The text 'pos,,kiosk, onbekend' has an empty
    // item and one with a leading space.
    const std::vector<std::string> updates = {
        "UPDATE tax_rates SET name = name || " + odd,
        "UPDATE tax_rates SET rate_bps = 9223372036854775807 WHERE id = 't21'",
        "UPDATE tax_rates SET rate_bps = -900 WHERE id = 't9'",
        "UPDATE revenue_groups SET name = name || " + odd,
        "UPDATE revenue_groups SET tab_color_argb = 9223372036854775807 WHERE id = 'rg3'",
        "UPDATE print_categories SET name = " + bom + " || name",
        "UPDATE print_categories SET printer_role_keys_json = '[\"p\\\"1\",\" é \",\"😀\",7]' WHERE id = "
        "'pc-bar'",
        "UPDATE payment_methods SET name = name || " + odd,
        "UPDATE payment_methods SET drawer_label = " + notUtf8 + " || 'Kas' WHERE id = 'pm-cash'",
        "UPDATE tables SET name = '\"7\"', label = " + odd + " WHERE id = 'tbl-1'",
        "UPDATE tables SET capacity = -2 WHERE id = 'tbl-2'",
        "UPDATE table_sections SET name = name || " + odd,
        "UPDATE products SET name = name || " + odd,
        "UPDATE products SET sku = 'SKU\"\\', description_short = " + surrogate +
            ", content_unit = 'm' || char(0) || 'l', sort_order = 9223372036854775807, "
            "online_price_cents = -9223372036854775808, kiosk_price_cents = -1 WHERE id = 'prod-koffie'",
        "UPDATE products SET description_short = " + bom + " || " + bom + " || 'x' WHERE id = 'prod-tosti'",
        "UPDATE product_prices SET price_cents = -1250 WHERE id = 'price-02'",
        "UPDATE product_prices SET price_cents = -5 WHERE id = 'price-05'",
        "UPDATE product_print_routing SET print_category_id = 'pc-\"bar\"' WHERE product_id = 'prod-koffie'",
        "UPDATE product_modifier_links SET price_mode = price_mode || " + odd +
            ", override_price_cents = -50, max_quantity = 9223372036854775807 WHERE id = 'ml-1'",
        "UPDATE local_users SET display_name = display_name || " + odd,
        "UPDATE local_users SET login_code = ' ', pin_code = '0000', permissions_json = '[\"x\"]' "
        "WHERE id = 'user-anna'",
        "UPDATE local_pos_roles SET description = " + odd +
            ", permissions_json = '[\"sales.void\",7,true,{\"a\":\"é\"},null,1.5,\"\\u00e9\"]' WHERE id = "
            "'manager'",
        "UPDATE screen_categories SET name = name || " + odd,
        "UPDATE screen_categories SET tab_color_argb = -16777216 WHERE id = 'sc-warm'",
        "UPDATE product_screen_category_links SET sort_order = -3",
        "UPDATE pos_product_grid_layouts SET viewport_profile = viewport_profile || " + odd,
        "UPDATE pos_product_grid_slots SET tile_color_argb = 4294967295 WHERE id = 'slot-3'",
        "UPDATE product_prompt_groups SET name = name || " + odd,
        "UPDATE product_prompt_options SET name = name || " + odd + ", override_price_cents = -50",
        "UPDATE product_prompt_links SET channels = 'pos,,kiosk, onbekend' WHERE id = 'pl-tosti'",
        "UPDATE kiosk_screen_categories SET name = name || " + odd,
        "UPDATE local_receipt_config SET header_lines_json = '[\"Café \\\"De\\\" Poort\",\"\\\\n\",\"😀\"]', "
        "footer_lines_json = '[\"Tot \\\\ ziens\"]'",
    };
    // In the statements above the C++ escapes come off first and the JSON ones last: "\\\\n" in
    // the header lines is stored as \\n, which JSON reads as a backslash and an n, not as a line
    // break. In 'm' || char(0) || 'l' the NUL sits in the middle, so code that treats the text as
    // a C string stops after the m.
    auto& connection = database.connection();
    connection.transaction([&] {
        // An update whose id matches no row changes nothing and is no SQL error, so a renamed seed
        // id would silently drop its case.
        for (const std::string& update : updates)
            connection.exec(update);
    });
}

} // namespace venquil::testing
