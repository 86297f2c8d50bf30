/*
 * Seeds temporary register databases with the example shop through the command handler and checks
 * what is stored, returned and audited. The helpers build a command, run it in a transaction,
 * count the rows of the seeded tables and construct the full rows expected. The tests then cover a
 * first run, a second run over changed data, a register already in use, PIN rules, a taken login
 * code and a store error halfway. After a refusal or failure the counts must equal those from
 * before the run, and no audit event may exist. Each scenario gets its own database, so no test
 * depends on another.
 */
#include "core/use_cases/example_data/provision_demo_data_command.h"

#include "core/database/schema/audit_tables.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/settings/pin_hash.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace venquil;

namespace provision_demo_data_command_test {

using namespace venquil::testing;

namespace {

const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");
// The two run times differ, so that a row's createdAt and updatedAt show which run wrote them.
const QDateTime kFirstRun = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime kSecondRun = QDateTime(QDate(2026, 3, 3), QTime(17, 30), Qt::UTC);

// Adjacent raw literals are joined without anything between them, giving one JSON array with no
// spaces. It is compared as text, so the order and the spacing count. The first test also relies
// on the closing bracket being the last character.
const char* const kManagerPermissions =
    R"(["sales.all","refunds.all","discount.apply","reports.view","reports.x_report","reports.z_report",)"
    R"("products.manage","users.manage","settings.manage","devices.manage","cash_drawer.manage",)"
    R"("cash_drawer.open","support.access","sales.switch_price_list"])";

// An empty PIN text means that no PIN is given for that user. The print target is off unless a
// test asks for it.
ProvisionDemoDataCommand demoCommand(const char* commandId, const QDateTime& at, const char* managerPin = "",
                                     const char* cashierPin = "", bool includeDemoPrintTarget = false) {
    // The fields are filled by position. The two PINs are both strings, so swapping them would
    // still compile and give each user the other's PIN.
    return ProvisionDemoDataCommand{metadataFor(QString::fromLatin1(commandId), at),
                                    kTenant,
                                    kLocation,
                                    includeDemoPrintTarget,
                                    QString::fromLatin1(managerPin),
                                    QString::fromLatin1(cashierPin)};
}

// Every run goes through the handler rather than straight to the executor, because the transaction
// it opens is what the tests of failures count on: rows written before the error must be gone
// afterwards. Idempotency is required as well, so a second run on the same database is given a
// command id of its own.
CommandResult<ProvisionDemoDataResult> provision(AppDatabase& d, const ProvisionDemoDataCommand& command) {
    Bus bus(d);
    ProvisionDemoDataCommandExecutor executor(d, UuidIdSource::instance());
    return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
}

// Rows per seeded table, by table name.
std::map<std::string, qint64> seededRowCounts(AppDatabase& d) {
    // These tables must have the same names as the keys of kSeededCounts. The maps are compared
    // whole, so a table added in only one of the two places fails every count check.
    const std::vector<const db::TableDef*> tables{
        &schema::localPosRolesTable(),
        &schema::localUsersTable(),
        &schema::taxRatesTable(),
        &schema::revenueGroupsTable(),
        &schema::paymentMethodsTable(),
        &schema::screenCategoriesTable(),
        &schema::productsTable(),
        &schema::productPricesTable(),
        &schema::productScreenCategoryLinksTable(),
        &schema::floorTablesTable(),
        &schema::cashDrawerStatesTable(),
        &schema::printTargetsTable(),
    };
    std::map<std::string, qint64> counts;
    // A count that yields no value becomes -1, which equals none of the expected numbers and so
    // cannot pass for an empty table.
    for (const db::TableDef* table : tables)
        counts[table->sqlName()] =
            d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table->quotedName()).value_or(-1);
    return counts;
}

// The 20 products have 20 prices and 20 category links, one of each per product. No print target
// is stored, also when the command asks for one.
const std::map<std::string, qint64> kSeededCounts{
    {"local_pos_roles", 2}, {"local_users", 2},        {"tax_rates", 2},
    {"revenue_groups", 4},  {"payment_methods", 2},    {"screen_categories", 5},
    {"products", 20},       {"product_prices", 20},    {"product_screen_category_links", 20},
    {"tables", 10},         {"cash_drawer_states", 1}, {"print_targets", 0},
};

// Takes its keys from kSeededCounts, so that both maps cover the same tables. A test that puts in
// a row of its own raises just that table's number before comparing.
std::map<std::string, qint64> emptyCounts() {
    std::map<std::string, qint64> counts;
    for (const auto& [name, count] : kSeededCounts)
        counts[name] = 0;
    return counts;
}

// Builds a complete row, so that tests can compare a user with one equality and notice a change in
// any field. The same helper makes the users that tests insert beforehand. The PIN goes in exactly
// as given, without encoding.
schema::LocalUser expectedUser(const char* id, const char* name, const char* login, const char* pin,
                               const char* role, const QString& permissionsJson) {
    schema::LocalUser user;
    user.id = QString::fromLatin1(id);
    user.tenantId = kTenant;
    user.locationId = kLocation;
    user.displayName = QString::fromLatin1(name);
    user.loginCode = QString::fromLatin1(login);
    user.pinCode = QString::fromLatin1(pin);
    user.role = QString::fromLatin1(role);
    user.permissionsJson = permissionsJson;
    user.isActive = true;
    user.createdAt = kFirstRun;
    user.updatedAt = kFirstRun;
    return user;
}

// Builds the whole stored entry for one payment method, with both times set to the first run. Only
// the name, behavior, label and rounding differ between the two example methods; the drawer flag
// follows from the behavior.
PaymentMethodEntry expectedMethod(const char* id, const char* name, const char* behavior, const char* label,
                                  bool rounds) {
    PaymentMethodEntry method;
    method.id = QString::fromLatin1(id);
    method.tenantId = kTenant;
    method.locationId = kLocation;
    method.name = QString::fromLatin1(name);
    method.behavior = QString::fromLatin1(behavior);
    // Both methods point to "cash" for change, the card method included.
    method.changeDrawerPaymentMethodId = QStringLiteral("cash");
    method.drawerLabel = QString::fromLatin1(label);
    method.isBuiltIn = true;
    method.isActive = true;
    method.roundsToFiveCents = rounds;
    // Cash opens the drawer, as on a register made with the first-start form.
    method.opensCashDrawer = method.behavior == QStringLiteral("cash");
    method.version = 1;
    method.createdAt = kFirstRun;
    method.updatedAt = kFirstRun;
    method.source = MasterdataSource::system;
    return method;
}

} // namespace

TEST(ProvisionDemoDataCommandTest, SeedsAnEmptyRegisterWithTheExampleShop) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        // The print-target flag is on here, while the result, the table count and kSeededCounts
        // all expect 0 print targets.
        const auto result = provision(d, demoCommand("cmd-demo-1", kFirstRun, "", "", true));
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        // Used twice below: as the command's result and as the "counts" part of the audit payload,
        // so both must report the same numbers under the same keys in the same order.
        const Json counts{
            {"users", 2},       {"taxRates", 2},       {"revenueGroups", 4}, {"screenCategories", 5},
            {"products", 20},   {"paymentMethods", 2}, {"tables", 10},       {"cashDrawerStates", 1},
            {"printTargets", 0}};
        EXPECT_EQ(result.value().toMap().dump(), counts.dump()); // key order included
        EXPECT_EQ(seededRowCounts(d), kSeededCounts);

        // Roles and users; no built-in PIN.
        const auto roles = LocalPosRoleRepository(d).all();
        ASSERT_EQ(roles.size(), 2u);
        // The first role is compared as a whole row, with both times at the first run. For the
        // second only the fields that set it apart are checked. The expected order follows the
        // sort order, 0 before 10.
        EXPECT_EQ(roles[0], (schema::LocalPosRole{QStringLiteral("manager"), kTenant, kLocation,
                                                  QStringLiteral("Manager"), std::nullopt,
                                                  QString::fromLatin1(kManagerPermissions), true, true, 0,
                                                  kFirstRun, kFirstRun, QString(), QStringLiteral("local"),
                                                  QStringLiteral("pending")}));
        EXPECT_EQ(roles[1].id, QStringLiteral("cashier"));
        EXPECT_EQ(roles[1].name, QStringLiteral("Kassier"));
        EXPECT_EQ(roles[1].permissionsJson, QStringLiteral(R"(["sales.basic"])"));
        EXPECT_EQ(roles[1].sortOrder, 10);
        // The manager user has the permissions of the manager role plus one. Cutting off the last
        // character removes the closing bracket, and the added text supplies a comma, the extra
        // permission and a new bracket, so the result is a valid array again.
        QString managerUserPermissions = QString::fromLatin1(kManagerPermissions);
        managerUserPermissions.chop(1);
        managerUserPermissions += QStringLiteral(R"(,"admin.demo_seed"])");
        LocalUserRepository users(d);
        EXPECT_EQ(users.findById(QStringLiteral("user-manager")),
                  expectedUser("user-manager", "Manager", "manager", "", "manager", managerUserPermissions));
        EXPECT_EQ(users.findById(QStringLiteral("user-cashier")),
                  expectedUser("user-cashier", "Kassier", "cashier", "", "cashier",
                               QStringLiteral(R"(["sales.basic"])")));

        // Reference data.
        const auto high = TaxRateRepository(d).findById(QStringLiteral("tax-high"));
        ASSERT_TRUE(high);
        EXPECT_EQ(high->name, QStringLiteral("Hoog 21%"));
        // Rates are in hundredths of a percent: 2100 is the 21% of the name, and the low rate of
        // 900 is 9%.
        EXPECT_EQ(high->rateBps, 2100);
        EXPECT_TRUE(high->priceIncludesTax);
        EXPECT_EQ(high->source, MasterdataSource::system);
        EXPECT_EQ(TaxRateRepository(d).findById(QStringLiteral("tax-low"))->rateBps, 900);
        const auto alcohol = RevenueGroupRepository(d).findById(QStringLiteral("rev-alcohol"));
        ASSERT_TRUE(alcohol);
        EXPECT_EQ(alcohol->name, QStringLiteral("Alcohol hoog tarief"));
        EXPECT_TRUE(alcohol->isActive);
        PaymentMethodRepository methods(d);
        EXPECT_EQ(methods.findById(QStringLiteral("cash")),
                  expectedMethod("cash", "Contant", "cash", "Contant in lade", true));
        EXPECT_EQ(methods.findById(QStringLiteral("card")),
                  expectedMethod("card", "Pin (handmatig)", "electronic", "Pin ontvangen", false));

        // A product with its price, screen category and the category's colour.
        ProductEntry beer;
        beer.id = QStringLiteral("prod-bier");
        beer.tenantId = kTenant;
        beer.locationId = kLocation;
        beer.name = QStringLiteral("Tapbier 25cl");
        beer.sku = QStringLiteral("ALC-001");
        beer.taxRateId = QStringLiteral("tax-high");
        beer.revenueGroupId = QStringLiteral("rev-alcohol");
        beer.productType = QStringLiteral("normal");
        beer.productRole = QStringLiteral("normal");
        beer.accentColorArgb = 0xFF7C3AED;
        beer.showOnMainGrid = true;
        beer.isActive = true;
        beer.version = 1;
        beer.source = MasterdataSource::system;
        beer.createdAt = kFirstRun;
        beer.updatedAt = kFirstRun;
        EXPECT_EQ(ProductRepository(d).findById(beer.id), beer);
        const auto beerPrice = ProductPriceRepository(d).findById(QStringLiteral("price-prod-bier"));
        ASSERT_TRUE(beerPrice);
        EXPECT_EQ(beerPrice->productId, beer.id);
        // Prices are whole cents, so 385 is 3.85 in the currency checked below.
        EXPECT_EQ(beerPrice->priceCents, 385);
        EXPECT_EQ(beerPrice->priceType, QStringLiteral("default"));
        EXPECT_EQ(beerPrice->currencyCode, QStringLiteral("EUR"));
        EXPECT_TRUE(beerPrice->isDefault && beerPrice->isActive);
        EXPECT_EQ(beerPrice->priceListId, std::nullopt);
        EXPECT_EQ(beerPrice->validTo, std::nullopt);
        // Sorting by sort_order makes the positions certain: the cola link has 10 and the beer
        // link 170, whatever order the rows were written in.
        const auto links = schema::productScreenCategoryLinksTable().select(
            d.connection(), "WHERE product_id IN ('prod-bier', 'prod-cola')  ORDER BY sort_order");
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0],
                  (schema::ProductScreenCategoryLink{QStringLiteral("prod-cola"),
                                                     QStringLiteral("cat-frisdrank"), 10, kFirstRun}));
        EXPECT_EQ(links[1].categoryId, QStringLiteral("cat-diversen"));
        EXPECT_EQ(links[1].sortOrder, 170);
        const auto lunch =
            schema::screenCategoriesTable().selectOne(d.connection(), "WHERE id = 'cat-lunch'");
        ASSERT_TRUE(lunch);
        EXPECT_EQ(lunch->name, QStringLiteral("Lunch"));
        EXPECT_EQ(lunch->sortOrder, 30);
        EXPECT_EQ(lunch->tabColorArgb, 0xFF15803D);
        EXPECT_TRUE(lunch->isActive);

        // Tables: floors and seats.
        std::map<QString, std::pair<QString, qint64>> tables;
        // Collecting the tables by id makes the comparison independent of the order in which the
        // repository lists them.
        for (const auto& table : TableRepository(d).listForManagement(kTenant, kLocation)) {
            // Position 6 is just past "table-". For "table-01" that leaves "01", which becomes the
            // number 1 and gives "Tafel 1", without the leading zero.
            EXPECT_EQ(table.name, QStringLiteral("Tafel %1").arg(table.id.mid(6).toInt()));
            EXPECT_EQ(table.planShape, QStringLiteral("rect"));
            EXPECT_EQ(table.planX, std::nullopt);
            // A missing floor becomes an empty text and a missing capacity -1. Neither occurs in
            // the expected map, so a table without them fails the comparison.
            tables[table.id] = {table.floor.value_or(QString()), table.capacity.value_or(-1)};
        }
        const std::map<QString, std::pair<QString, qint64>> expectedTables{
            {"table-01", {"Beneden", 2}}, {"table-02", {"Beneden", 2}}, {"table-03", {"Beneden", 4}},
            {"table-04", {"Beneden", 4}}, {"table-05", {"Beneden", 6}}, {"table-06", {"Terras", 2}},
            {"table-07", {"Terras", 2}},  {"table-08", {"Terras", 4}},  {"table-09", {"Boven", 4}},
            {"table-10", {"Boven", 6}},
        };
        EXPECT_EQ(tables, expectedTables);

        // A new drawer starts as "ready" with both amounts at 0. The second-run test shows that
        // these starting values are not written again over a drawer in use.
        EXPECT_EQ(schema::cashDrawerStatesTable().selectOne(d.connection(), "WHERE id = 'cash-drawer-main'"),
                  (schema::CashDrawerState{QStringLiteral("cash-drawer-main"), kTenant, kLocation, 0, 0,
                                           QStringLiteral("ready"), kFirstRun, kFirstRun}));

        // The print-target flag reaches the audit trail only.
        const auto events = auditEventsOf(d);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, QStringLiteral("demo.seeded"));
        // The seeding is recorded without an actor, and its time is that of the command rather
        // than of the clock.
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[0].occurredAt, kFirstRun);
        // Comparing the dumped text pins down the exact set of keys and their order. Nothing about
        // the PINs is among them.
        EXPECT_EQ(events[0].payload.dump(), (Json{{"commandId", "cmd-demo-1"},
                                                  {"tenantId", "tenant-1"},
                                                  {"locationId", "loc-1"},
                                                  {"includeDemoPrintTarget", true},
                                                  {"counts", counts}})
                                                .dump());
    });
}

// Changes one value of several kinds of row between two runs and checks which come back. Names,
// prices, seats and the active state are restored to the example; a product colour, the drawer's
// state and a PIN survive.
TEST(ProvisionDemoDataCommandTest, ASecondRunRestoresTheExampleValuesAndKeepsTheRegistersOwn) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        ASSERT_TRUE(provision(d, demoCommand("cmd-demo-1", kFirstRun)).isSuccess());

        // What staff changed in between.
        ProductRepository products(d);
        auto cola = *products.findById(QStringLiteral("prod-cola"));
        cola.name = QStringLiteral("Cola groot");
        products.update(cola);
        auto tosti = *products.findById(QStringLiteral("prod-tosti"));
        // Changes only the colour of this product. It is still black after the second run, whereas
        // the cola, whose colour was left alone, keeps its example colour while its name is
        // restored.
        tosti.accentColorArgb = 0xFF000000;
        products.update(tosti);
        ProductPriceRepository prices(d);
        auto colaPrice = *prices.findById(QStringLiteral("price-prod-cola"));
        colaPrice.priceCents = 999;
        prices.update(colaPrice);
        TableRepository tables(d);
        auto table3 = *tables.findById(QStringLiteral("table-03"));
        table3.capacity = 12;
        tables.update(table3);
        PaymentMethodRepository methods(d);
        auto card = *methods.findById(QStringLiteral("card"));
        card.name = QStringLiteral("Oude pin");
        card.isActive = false;
        // Marks the method as deleted and inactive. The second run must bring the same row back,
        // clearing the deletion time and keeping the original creation time.
        card.deletedAt = kFirstRun.addSecs(60);
        methods.update(card);
        schema::CashDrawerStatesCompanion drawer;
        // Only these two columns are set in the update; the other columns of the drawer row stay
        // as the first run wrote them.
        drawer.set(&schema::CashDrawerState::currentBalanceCents, qint64{5000})
            .set(&schema::CashDrawerState::status, QStringLiteral("open"));
        schema::cashDrawerStatesTable().update(d.connection(), drawer, "id = 'cash-drawer-main'");
        schema::LocalUsersCompanion pin;
        pin.set(&schema::LocalUser::pinCode, QStringLiteral("4821"));
        LocalUserRepository(d).updateById(QStringLiteral("user-manager"), pin);

        // The later time and the other command id make this a new run. With the first id it would
        // be a repeat of the same command.
        const auto result = provision(d, demoCommand("cmd-demo-2", kSecondRun));
        ASSERT_TRUE(result.isSuccess()) << result.error().details.dump();
        // The ids of the example rows are fixed, so the second run finds the rows of the first and
        // leaves every count as it was instead of doubling it.
        EXPECT_EQ(seededRowCounts(d), kSeededCounts);

        // Read again from the store, because the variable still holds the changed copy. The
        // creation time stays that of the first run and the update time moves to the second.
        cola = *products.findById(QStringLiteral("prod-cola"));
        EXPECT_EQ(cola.name, QStringLiteral("Cola 25cl"));
        EXPECT_EQ(cola.accentColorArgb, 0xFF0284C7);
        EXPECT_EQ(cola.createdAt, kFirstRun);
        EXPECT_EQ(cola.updatedAt, kSecondRun);
        EXPECT_EQ(products.findById(QStringLiteral("prod-tosti"))->accentColorArgb, 0xFF000000);
        EXPECT_EQ(prices.findById(QStringLiteral("price-prod-cola"))->priceCents, 325);
        table3 = *tables.findById(QStringLiteral("table-03"));
        EXPECT_EQ(table3.capacity, 4);
        EXPECT_EQ(table3.createdAt, kFirstRun);
        card = *methods.findById(QStringLiteral("card"));
        EXPECT_EQ(card.name, QStringLiteral("Pin (handmatig)"));
        EXPECT_TRUE(card.isActive);
        EXPECT_EQ(card.deletedAt, std::nullopt);
        EXPECT_EQ(card.createdAt, kFirstRun);
        EXPECT_EQ(TaxRateRepository(d).findById(QStringLiteral("tax-low"))->createdAt, kFirstRun);
        EXPECT_EQ(RevenueGroupRepository(d).findById(QStringLiteral("rev-food"))->createdAt, kFirstRun);

        // The drawer is the register's bookkeeping, the PIN the manager's own choice: both stay.
        const auto state =
            schema::cashDrawerStatesTable().selectOne(d.connection(), "WHERE id = 'cash-drawer-main'");
        ASSERT_TRUE(state);
        EXPECT_EQ(state->currentBalanceCents, 5000);
        EXPECT_EQ(state->status, QStringLiteral("open"));
        EXPECT_EQ(LocalUserRepository(d).findById(QStringLiteral("user-manager"))->pinCode,
                  QStringLiteral("4821"));
        // Each successful run leaves one event, also when the rows already existed.
        EXPECT_EQ(auditEventsOf(d).size(), 2u);
    });
}

// Each case puts a single row of business data into an empty register, which must be enough to
// refuse the seeding. A fresh database per case shows that each kind of row blocks by itself.
TEST(ProvisionDemoDataCommandTest, RefusesARegisterThatHasBeenUsedAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(AppDatabase&)> use;
        const char* table;
    };
    const std::vector<Case> cases{
        {"a sale",
         [](AppDatabase& d) {
             schema::Sale sale;
             sale.id = QStringLiteral("sale-1");
             sale.createdAt = kFirstRun;
             schema::salesTable().insert(d.connection(), sale);
         },
         "sales"},
        {"an order", [](AppDatabase& d) { seedOrder(d, sampleOrder(QStringLiteral("order-1"), {}, {})); },
         "orders"},
        {"a cash drawer session",
         [](AppDatabase& d) {
             schema::CashDrawerSession session;
             session.id = QStringLiteral("session-1");
             session.status = QStringLiteral("open");
             session.openedAt = kFirstRun;
             session.createdAt = kFirstRun;
             schema::cashDrawerSessionsTable().insert(d.connection(), session);
         },
         "cash_drawer_sessions"},
        {"a cash drawer movement",
         [](AppDatabase& d) {
             schema::CashDrawerTransaction movement;
             movement.id = QStringLiteral("tx-1");
             // This names a session that does not exist, so that the movement is the only trace of
             // use and no session row could cause the refusal instead.
             movement.sessionId = QStringLiteral("session-gone");
             movement.transactionType = QStringLiteral("cash_in");
             movement.occurredAt = kFirstRun;
             movement.createdAt = kFirstRun;
             schema::cashDrawerTransactionsTable().insert(d.connection(), movement);
         },
         "cash_drawer_transactions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            c.use(d);
            // Two different PINs of four digits are given, which the PIN rules accept, so the
            // refusal must come from the use of the register.
            const auto result = provision(d, demoCommand("cmd-demo-1", kFirstRun, "1234", "5678"));
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().code, QStringLiteral("demo_data.register_in_use"));
            EXPECT_EQ(result.error().message,
                      QStringLiteral("Voorbeeldgegevens kunnen niet worden geladen: deze kassa heeft al "
                                     "verkopen, bestellingen of kasladegegevens."));
            // The details name just the table in which the row was found, which tells support what
            // stands in the way.
            EXPECT_EQ(result.error().details, (Json{{"tables", Json::array({c.table})}}));
            EXPECT_EQ(seededRowCounts(d), emptyCounts());
            EXPECT_TRUE(auditEventsOf(d).empty());
        });
    }
}

// Every case starts with two other users in the store, one in the same tenant and one in another.
// A case succeeds when its failure code is empty; otherwise nothing of the seeding may remain.
TEST(ProvisionDemoDataCommandTest, StoresGivenPinsAndRefusesUnusableOnes) {
    struct Case {
        const char* name;
        const char* managerPin;
        const char* cashierPin;
        const char* otherUsersPin; // a user of the same tenant outside the example data; "" for none
        const char* failureCode;   // "" when it succeeds
    };
    const std::vector<Case> cases{
        {"two PINs, trimmed", " 1234 ", "5678", "", ""},
        {"a PIN of another tenant's user may repeat", "1234", "", "", ""},
        {"too short", "123", "", "", "local_user.pin_too_short"},
        {"the same PIN twice", "1234", "1234", "", "local_user.pin_not_unique"},
        {"a PIN another user has", "", "2468", "2468", "local_user.pin_not_unique"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // This user's PIN is stored as plain text. The case with "2468" therefore also shows
            // that a new PIN is checked against stored PINs that are not encoded.
            schema::LocalUser other =
                expectedUser("user-jan", "Jan", "jan", c.otherUsersPin, "cashier", QStringLiteral("[]"));
            LocalUserRepository(d).insert(other);
            // This user has "1234" in tenant-2. The first two cases give the manager the same PIN
            // in tenant-1 and must succeed, so uniqueness is a matter of one tenant.
            schema::LocalUser foreign =
                expectedUser("user-elders", "Elders", "elders", "1234", "cashier", QStringLiteral("[]"));
            foreign.tenantId = QStringLiteral("tenant-2");
            LocalUserRepository(d).insert(foreign);

            const auto result =
                provision(d, demoCommand("cmd-demo-1", kFirstRun, c.managerPin, c.cashierPin));
            const QString failure = QString::fromLatin1(c.failureCode);
            if (!failure.isEmpty()) {
                ASSERT_TRUE(result.isFailure());
                EXPECT_EQ(result.error().code, failure);
                // The two users inserted above are still there and nothing else is, hence 2 local
                // users and 0 in the other tables.
                auto counts = emptyCounts();
                counts["local_users"] = 2;
                EXPECT_EQ(seededRowCounts(d), counts);
                EXPECT_TRUE(auditEventsOf(d).empty());
                // Leaves only the function run on this database; the loop goes on with the next
                // case.
                return;
            }
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            LocalUserRepository users(d);
            // A given PIN must be stored encoded and must match its trimmed form, so " 1234 " is
            // checked as "1234". If none was given, the stored text must be empty. Checking the
            // encoding separately matters, since a plain stored PIN might match as well.
            const auto kept = [](const QString& stored, const char* pin) {
                const QString given = QString::fromLatin1(pin).trimmed();
                return given.isEmpty() ? stored.isEmpty()
                                       : PinHash::looksEncoded(stored) && storedPinMatches(stored, given);
            };
            EXPECT_TRUE(kept(users.findById(QStringLiteral("user-manager"))->pinCode, c.managerPin));
            EXPECT_TRUE(kept(users.findById(QStringLiteral("user-cashier"))->pinCode, c.cashierPin));
            // The whole row is compared, so seeding may not touch any field of a user outside the
            // example data.
            EXPECT_EQ(users.findById(QStringLiteral("user-jan")), other);
        });
    }
}

// Login codes may clash with those of existing users although the ids do not. The seeding then
// chooses another code for its own user and leaves the existing one unchanged.
TEST(ProvisionDemoDataCommandTest, ATakenLoginCodeLeavesTheOtherUserInPlace) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        const schema::LocalUser jan =
            expectedUser("user-jan", "Jan", "manager", "9753", "manager", QStringLiteral("[]"));
        LocalUserRepository(d).insert(jan);

        ASSERT_TRUE(provision(d, demoCommand("cmd-demo-1", kFirstRun)).isSuccess());

        LocalUserRepository users(d);
        EXPECT_EQ(users.findById(QStringLiteral("user-jan")), jan);
        // The taken code gets a 2 behind it: "manager" becomes "manager2". The cashier's code was
        // free and has no number.
        EXPECT_EQ(users.findById(QStringLiteral("user-manager"))->loginCode, QStringLiteral("manager2"));
        EXPECT_EQ(users.findById(QStringLiteral("user-cashier"))->loginCode, QStringLiteral("cashier"));
    });
}

TEST(ProvisionDemoDataCommandTest, AStoreErrorRollsTheWholeSeedingBack) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        // A stored product the catalogue store cannot read: its source names no known origin.
        seedProduct(d, sampleProduct(QStringLiteral("prod-bier"), QStringLiteral("Bier")));
        // Written with plain SQL, because the value is one the catalogue store does not accept.
        // The id is that of an example product, so the seeding comes across this row when it
        // handles its own beer.
        d.connection().execute("UPDATE products SET source = 'elders' WHERE id = 'prod-bier'");

        const auto result = provision(d, demoCommand("cmd-demo-1", kFirstRun));
        ASSERT_TRUE(result.isFailure());
        // The store's exception does not reach the caller; the handler turns it into a failed
        // result with this general code.
        EXPECT_EQ(result.error().code, QStringLiteral("runtime.unhandled_exception"));
        auto counts = emptyCounts();
        // The product put in by the test is the one row left. Any other count above 0 would mean
        // that rows written before the error had outlived the rollback.
        counts["products"] = 1;
        EXPECT_EQ(seededRowCounts(d), counts);
        EXPECT_TRUE(auditEventsOf(d).empty());
    });
}

} // namespace provision_demo_data_command_test
