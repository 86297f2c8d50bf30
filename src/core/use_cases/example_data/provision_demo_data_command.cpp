/*
 * Loads the example shop in three stages: refuse, write, report. The executor first looks for live
 * register data and tests both PINs, because nothing here undoes a write once a failure is
 * returned. A Seeder then turns the constant arrays into rows, taking tenant, location and time
 * from the command, and writes the rows that others refer to before the rows that name them. The
 * counts and one audit event close the run.
 */
#include "core/use_cases/example_data/provision_demo_data_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/masterdata_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/settings/builtin_roles.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/pin_hash.h"
#include "core/use_cases/users/local_pos_user_commands.h"

#include <array>
#include <string_view>
#include <vector>

namespace venquil {

namespace provision_demo_data_detail {

// The rate is in hundredths of a percent: 900 is 9% and 2100 is 21%.
struct SeedTaxRate {
    const char* id;
    const char* name;
    qint64 rateBps;
};

// An id and a name are all a revenue group needs from the seed; upsertMasterdata fills in the
// rest.
struct SeedMasterdata {
    const char* id;
    const char* name;
};

// The two flags are set per method, since cash and card differ in both.
struct SeedPaymentMethod {
    const char* id;
    const char* name;
    const char* behavior;
    const char* drawerLabel;
    bool roundsToFiveCents;
    bool opensCashDrawer;
};

// The colour is alpha, red, green and blue in one number: 0xFF0284C7 is opaque with red 02, green
// 84 and blue C7. As a signed 32-bit value it would turn negative, so it is held in 64 bits.
struct SeedScreenCategory {
    const char* id;
    const char* name;
    qint64 sortOrder;
    qint64 tabColorArgb;
};

// The last three members are ids from kTaxRates, kRevenueGroups and kScreenCategories. Nothing
// checks them while compiling, so a renamed id must be changed in both places. The price is in
// cents: 325 is EUR 3.25.
struct SeedProduct {
    qint64 sortOrder;
    const char* id;
    const char* name;
    const char* sku;
    qint64 priceCents;
    const char* taxRateId;
    const char* revenueGroupId;
    const char* screenCategoryId;
};

// The floor is plain text repeated per table, so tables belong together only when the spelling is
// the same.
struct SeedTable {
    const char* id;
    const char* name;
    const char* floor;
    qint64 capacity;
};

// The login code is the wanted one; upsertUser describes what happens when another user already
// has it.
struct SeedUser {
    const char* id;
    const char* displayName;
    const char* loginCode;
    const char* role;
};

// The size in the type must follow the list, here and in the arrays below. One row too many does
// not compile, but one too few does, and leaves an entry with null pointers that the seeding would
// then read.
constexpr std::array<SeedTaxRate, 2> kTaxRates{{
    {"tax-low", "Laag 9%", 900},
    {"tax-high", "Hoog 21%", 2100},
}};

// The ids are what kProducts refers to; the names are only shown text and can change freely
// between runs.
constexpr std::array<SeedMasterdata, 4> kRevenueGroups{{
    {"rev-food", "Eten laag tarief"},
    {"rev-drinks", "Drinken laag tarief"},
    {"rev-alcohol", "Alcohol hoog tarief"},
    {"rev-misc", "Diversen hoog tarief"},
}};

// The id "cash" is also written out in upsertMasterdata as the method for change, so renaming it
// here means renaming it there.
constexpr std::array<SeedPaymentMethod, 2> kPaymentMethods{{
    // Cash opens the drawer, as on a register made with the first-start form.
    {"cash", "Contant", "cash", "Contant in lade", true, true},
    {"card", "Pin (handmatig)", "electronic", "Pin ontvangen", false, false},
}};

// The sort numbers go up in tens, which leaves room to put a category between two others without
// renumbering.
constexpr std::array<SeedScreenCategory, 5> kScreenCategories{{
    {"cat-frisdrank", "Frisdrank", 10, 0xFF0284C7},
    {"cat-koffie-thee", "Koffie/Thee", 20, 0xFF92400E},
    {"cat-lunch", "Lunch", 30, 0xFF15803D},
    {"cat-snacks", "Snacks", 40, 0xFFD97706},
    {"cat-diversen", "Diversen", 50, 0xFF7C3AED},
}};

// The sort number runs on through the whole list instead of starting again per category, so it
// also orders the products within each category. A product's price row gets its id from the
// product id, so changing an id here makes a later run create a new product and a new price beside
// the old ones.
constexpr std::array<SeedProduct, 20> kProducts{{
    {10, "prod-cola", "Cola 25cl", "FRIS-001", 325, "tax-low", "rev-drinks", "cat-frisdrank"},
    {20, "prod-cola-zero", "Cola Zero 25cl", "FRIS-002", 325, "tax-low", "rev-drinks", "cat-frisdrank"},
    {30, "prod-sinas", "Sinas 25cl", "FRIS-003", 315, "tax-low", "rev-drinks", "cat-frisdrank"},
    {40, "prod-water", "Spa Blauw", "FRIS-004", 295, "tax-low", "rev-drinks", "cat-frisdrank"},
    {50, "prod-espresso", "Espresso", "KOF-001", 280, "tax-low", "rev-drinks", "cat-koffie-thee"},
    {60, "prod-koffie", "Koffie", "KOF-002", 300, "tax-low", "rev-drinks", "cat-koffie-thee"},
    {70, "prod-cappuccino", "Cappuccino", "KOF-003", 360, "tax-low", "rev-drinks", "cat-koffie-thee"},
    {80, "prod-thee", "Thee", "KOF-004", 290, "tax-low", "rev-drinks", "cat-koffie-thee"},
    {90, "prod-tosti", "Tosti Ham/Kaas", "LUN-001", 595, "tax-low", "rev-food", "cat-lunch"},
    {100, "prod-uitsmijter", "Uitsmijter", "LUN-002", 875, "tax-low", "rev-food", "cat-lunch"},
    {110, "prod-broodje-kip", "Broodje Kip", "LUN-003", 745, "tax-low", "rev-food", "cat-lunch"},
    {120, "prod-soep", "Soep van de dag", "LUN-004", 650, "tax-low", "rev-food", "cat-lunch"},
    {130, "prod-bitterballen", "Bitterballen 8 st", "SNK-001", 725, "tax-low", "rev-food", "cat-snacks"},
    {140, "prod-kaasstengels", "Kaasstengels 6 st", "SNK-002", 675, "tax-low", "rev-food", "cat-snacks"},
    {150, "prod-friet", "Friet", "SNK-003", 395, "tax-low", "rev-food", "cat-snacks"},
    {160, "prod-notenmix", "Notenmix", "SNK-004", 425, "tax-low", "rev-food", "cat-snacks"},
    {170, "prod-bier", "Tapbier 25cl", "ALC-001", 385, "tax-high", "rev-alcohol", "cat-diversen"},
    {180, "prod-wijn", "Huiswijn glas", "ALC-002", 495, "tax-high", "rev-alcohol", "cat-diversen"},
    {190, "prod-prosecco", "Prosecco glas", "ALC-003", 625, "tax-high", "rev-alcohol", "cat-diversen"},
    {200, "prod-cadeaubon", "Kadobon 10 EUR", "DIV-001", 1000, "tax-high", "rev-misc", "cat-diversen"},
}};

// Dropping a table from this list does not delete its row from a register seeded earlier; the
// seeding only creates and updates.
constexpr std::array<SeedTable, 10> kTables{{
    {"table-01", "Tafel 1", "Beneden", 2},
    {"table-02", "Tafel 2", "Beneden", 2},
    {"table-03", "Tafel 3", "Beneden", 4},
    {"table-04", "Tafel 4", "Beneden", 4},
    {"table-05", "Tafel 5", "Beneden", 6},
    {"table-06", "Tafel 6", "Terras", 2},
    {"table-07", "Tafel 7", "Terras", 2},
    {"table-08", "Tafel 8", "Terras", 4},
    {"table-09", "Tafel 9", "Boven", 4},
    {"table-10", "Tafel 10", "Boven", 6},
}};

// These two are separate constants, not an array. A third user would need its own call in
// upsertLocalUsers, its own checks in checkPins and pinTakenByOtherUser, and a higher user count
// in execute.
constexpr SeedUser kManagerUser{"user-manager", "Manager", "manager", "manager"};
constexpr SeedUser kCashierUser{"user-cashier", "Kassier", "cashier", "cashier"};

// ensureCashDrawerState looks for this id to decide whether the register already has a drawer
// state.
constexpr const char* kCashDrawerId = "cash-drawer-main";
// Given to the seeded manager on top of the built-in manager permissions.
constexpr const char* kDemoSeedPermission = "admin.demo_seed";

// Turns each byte into one character, so the seed texts read through it must stay plain ASCII or
// Latin-1. In a UTF-8 source file an accented letter takes two bytes and would come out as two
// wrong characters.
QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The category colour a product gets when it has none of its own.
qint64 categoryColour(const char* categoryId) {
    // Wrapping the id in a string_view compares the characters; two bare pointers would compare
    // addresses. For "cat-lunch" the loop returns 0xFF15803D.
    for (const SeedScreenCategory& category : kScreenCategories)
        if (std::string_view(category.id) == categoryId)
            return category.tabColorArgb;
    // Reached only for an id that is not in kScreenCategories, which no product in kProducts has.
    return 0;
}

// The names of the live-register tables that hold at least one row.
std::vector<std::string> tablesInUse(AppDatabase& database) {
    // The query on these tables has no tenant or location filter, so a single row of any tenant is
    // enough to block the seeding. Cash drawer states are left out on purpose of the check: the
    // seeding writes one itself, and counting it would block every second run.
    const std::array<const db::TableDef*, 4> tables{
        &schema::salesTable(),
        &schema::ordersFoundationTable(),
        &schema::cashDrawerSessionsTable(),
        &schema::cashDrawerTransactionsTable(),
    };
    // Collects all names instead of stopping at the first, so that the error can list each table
    // that stands in the way.
    std::vector<std::string> inUse;
    for (const db::TableDef* table : tables)
        if (database.connection().queryScalar<qint64>("SELECT 1 FROM " + table->quotedName() + " LIMIT 1"))
            inUse.push_back(table->sqlName());
    return inUse;
}

// Whether a user of the tenant other than the two seeded ones has this PIN.
bool pinTakenByOtherUser(AppDatabase& database, const QString& tenantId, const QString& pin) {
    // Stored PINs can be hashes, so SQL cannot search for the typed PIN. The query fetches the
    // candidates and storedPinsMatch compares them. The seeded users are left out because a second
    // run with the same PIN would otherwise clash with the user's own row; checkPins compares
    // those two with each other.
    std::vector<QString> stored;
    auto statement = database.connection().prepareCached(
        "SELECT pin_code FROM local_users WHERE tenant_id = ? AND pin_code <> '' AND id <> ? AND id <> ?");
    // Parameters count from 1, while the column read below counts from 0.
    statement->bind(1, tenantId);
    statement->bind(2, text(kManagerUser.id));
    statement->bind(3, text(kCashierUser.id));
    while (statement->step())
        stored.push_back(statement->readText(0));
    for (const bool matches : storedPinsMatch(stored, pin))
        if (matches)
            return true;
    return false;
}

// The PIN the seeded user ends up with: the given one, or the stored one when none is given, so that a
// second run never clears a PIN someone chose in the meantime.
QString resultingPin(LocalUserRepository& users, const SeedUser& seed, const QString& givenPin) {
    if (!givenPin.isEmpty())
        return givenPin;
    // The stored value may be a hash, so callers must not hash the result again or treat it as
    // what the user types. A user not seeded yet, or one with a blank PIN, gives an empty string.
    const auto existing = users.findById(text(seed.id));
    return existing ? existing->pinCode.trimmed() : QString();
}

// Runs the cheap length check first, then the comparison with other users, then the one between
// manager and cashier. Returns nothing when all pass. An empty PIN skips the first two checks,
// since it means that none was given.
std::optional<CommandError> checkPins(AppDatabase& database, const ProvisionDemoDataCommand& command) {
    // Trimming comes before measuring: " 12 " counts as 2 characters and is refused, although 4
    // were typed.
    const QString managerPin = command.managerPin.trimmed();
    const QString cashierPin = command.cashierPin.trimmed();
    for (const QString& pin : {managerPin, cashierPin})
        if (!pin.isEmpty() && pin.size() < LocalPosUserRules::kMinPinLength)
            return LocalPosUserRules::failure("local_user.pin_too_short", "PIN moet minimaal 4 tekens zijn.");
    for (const QString& pin : {managerPin, cashierPin})
        if (!pin.isEmpty() && pinTakenByOtherUser(database, command.tenantId, pin))
            return LocalPosUserRules::failure("local_user.pin_not_unique",
                                              "Deze PIN is al in gebruik. Kies een andere PIN.");
    LocalUserRepository users(database);
    // What counts is the PIN each user has after the run, not only what was passed in. If only the
    // manager gets "1234" while the cashier keeps a stored one, "1234" is tested against that
    // stored value. If either user ends up without a PIN, there is nothing to clash with.
    const QString manager = resultingPin(users, kManagerUser, managerPin);
    const QString cashier = resultingPin(users, kCashierUser, cashierPin);
    // A given PIN is checked against the other's kept one, which is a hash.
    const bool clash = manager.isEmpty() || cashier.isEmpty() ? false
                       : !managerPin.isEmpty()                ? storedPinMatches(cashier, managerPin)
                       : !cashierPin.isEmpty()                ? storedPinMatches(manager, cashierPin)
                                                              : manager == cashier;
    if (clash)
        return LocalPosUserRules::failure("local_user.pin_not_unique",
                                          "Deze PIN is al in gebruik. Kies een andere PIN.");
    return std::nullopt;
}

// Creates the row, or updates it keeping its first creation time.
template <typename Store, typename Entry>
void createOrUpdate(Store& store, Entry& entry, const std::optional<Entry>& existing, const QDateTime& now) {
    // The caller must look up the existing row before this call and pass it in. The entry itself
    // is changed here, so it holds the final creation time afterwards. An update passes the whole
    // entry, with every member the seeding set, and not just the differences.
    entry.createdAt = existing ? existing->createdAt : now;
    if (existing)
        store.update(entry);
    else
        store.create(entry);
}

// Writes the rows for one command. The methods run no checks of their own, so execute must have
// finished its refusals first. The command is held by reference and must outlive the seeder.
class Seeder {
public:
    Seeder(AppDatabase& database, const ProvisionDemoDataCommand& command)
        : _database(database), _command(command), _now(command.metadata.createdAt) {}

    // Replaces the complete row of each built-in role, so a name or permission list edited on the
    // register goes back to the built-in one. The creation time is set anew as well, unlike in
    // createOrUpdate.
    void upsertBuiltinRoles() {
        for (const BuiltinRole& builtin : BuiltinRoles::all()) {
            schema::LocalPosRole row;
            row.id = builtin.id;
            row.tenantId = _command.tenantId;
            row.locationId = _command.locationId;
            row.name = builtin.name;
            row.permissionsJson = LocalRolePermissionResolver::encodePermissions(builtin.permissionCodes);
            row.isActive = true;
            row.isBuiltin = true;
            row.sortOrder = builtin.sortOrder;
            row.createdAt = _now;
            row.updatedAt = _now;
            row.updatedBy = QString();
            row.source = QStringLiteral("local");
            row.syncStatus = QStringLiteral("pending");
            schema::localPosRolesTable().insertOrReplace(_database.connection(), row);
        }
    }

    void upsertLocalUsers() {
        // This is a copy, so the extra permission lands on the seeded user only and not in the
        // role row written by upsertBuiltinRoles.
        QStringList managerPermissions = BuiltinRoles::managerCodes();
        managerPermissions << text(kDemoSeedPermission);
        upsertUser(kManagerUser, _command.managerPin, managerPermissions);
        upsertUser(kCashierUser, _command.cashierPin, BuiltinRoles::cashierCodes());
    }

    // Must run before upsertProducts, whose rows name these tax rates and revenue groups. The
    // three blocks follow one pattern: fill an entry, look up the id, then create or update.
    void upsertMasterdata() {
        TaxRateRepository taxRates(_database);
        for (const SeedTaxRate& seed : kTaxRates) {
            TaxRateEntry entry;
            entry.id = text(seed.id);
            entry.tenantId = _command.tenantId;
            entry.locationId = _command.locationId;
            entry.name = text(seed.name);
            entry.rateBps = seed.rateBps;
            // Seeded prices are meant as what the guest pays: the 325 cents of a cola already
            // contain its 9% tax.
            entry.priceIncludesTax = true;
            entry.isActive = true;
            entry.version = 1;
            entry.updatedAt = _now;
            entry.source = MasterdataSource::system;
            createOrUpdate(taxRates, entry, taxRates.findById(entry.id), _now);
        }

        RevenueGroupRepository groups(_database);
        for (const SeedMasterdata& seed : kRevenueGroups) {
            MasterdataEntry entry;
            entry.id = text(seed.id);
            entry.tenantId = _command.tenantId;
            entry.locationId = _command.locationId;
            entry.name = text(seed.name);
            entry.isActive = true;
            entry.version = 1;
            entry.updatedAt = _now;
            entry.source = MasterdataSource::system;
            createOrUpdate(groups, entry, groups.findById(entry.id), _now);
        }

        PaymentMethodRepository methods(_database);
        for (const SeedPaymentMethod& seed : kPaymentMethods) {
            PaymentMethodEntry entry;
            entry.id = text(seed.id);
            entry.tenantId = _command.tenantId;
            entry.locationId = _command.locationId;
            entry.name = QString::fromUtf8(seed.name);
            entry.behavior = text(seed.behavior);
            // Both methods name the cash method here, so cash refers to itself and a card payment
            // refers to cash.
            entry.changeDrawerPaymentMethodId = QStringLiteral("cash");
            entry.drawerLabel = text(seed.drawerLabel);
            entry.isBuiltIn = true;
            entry.isActive = true;
            entry.roundsToFiveCents = seed.roundsToFiveCents;
            entry.opensCashDrawer = seed.opensCashDrawer;
            entry.version = 1;
            entry.updatedAt = _now;
            entry.source = MasterdataSource::system;
            createOrUpdate(methods, entry, methods.findById(entry.id), _now);
        }
    }

    // Must run before upsertProducts, which links each product to one of these categories. The row
    // is replaced as a whole, so a tab colour or position changed on the register returns to the
    // seeded one.
    void upsertScreenCategories() {
        for (const SeedScreenCategory& seed : kScreenCategories) {
            schema::ScreenCategory row;
            row.id = text(seed.id);
            row.tenantId = _command.tenantId;
            row.locationId = _command.locationId;
            row.name = text(seed.name);
            row.tabColorArgb = seed.tabColorArgb;
            row.sortOrder = seed.sortOrder;
            row.isActive = true;
            row.createdAt = _now;
            row.updatedAt = _now;
            schema::screenCategoriesTable().insertOrReplace(_database.connection(), row);
        }
    }

    void upsertProducts() {
        ProductRepository products(_database);
        ProductPriceRepository prices(_database);
        for (const SeedProduct& seed : kProducts) {
            const QString id = text(seed.id);
            // Read before the write because it is needed twice: for the colour the product may
            // already have and for its first creation time.
            const auto existing = products.findById(id);
            ProductEntry product;
            product.id = id;
            product.tenantId = _command.tenantId;
            product.locationId = _command.locationId;
            product.name = text(seed.name);
            product.sku = text(seed.sku);
            product.taxRateId = text(seed.taxRateId);
            product.revenueGroupId = text(seed.revenueGroupId);
            product.productType = QStringLiteral("normal");
            product.productRole = QStringLiteral("normal");
            product.showOnMainGrid = true;
            product.isAvailableOnline = false;
            product.allowOpenPrice = false;
            product.noDiscount = false;
            product.isWeightBased = false;
            product.isActive = true;
            product.recordNr = 0;
            product.version = 1;
            product.source = MasterdataSource::system;
            product.updatedAt = _now;
            // The one product setting here that survives a second run. A colour already stored is
            // kept; without one the product takes its category's, so a new "prod-tosti" gets the
            // green of "cat-lunch".
            product.accentColorArgb = existing && existing->accentColorArgb
                                          ? existing->accentColorArgb
                                          : std::optional<qint64>(categoryColour(seed.screenCategoryId));
            createOrUpdate(products, product, existing, _now);

            ProductPriceEntry price;
            // Derived from the product id, "prod-cola" giving "price-prod-cola", so a second run
            // finds the same price again and does not add a second default price.
            price.id = QStringLiteral("price-") + id;
            price.tenantId = _command.tenantId;
            price.locationId = _command.locationId;
            price.productId = id;
            price.priceType = QStringLiteral("default");
            price.priceCents = seed.priceCents;
            price.currencyCode = QStringLiteral("EUR");
            price.isDefault = true;
            price.isActive = true;
            price.version = 1;
            price.source = MasterdataSource::system;
            price.createdAt = _now;
            price.updatedAt = _now;
            if (prices.findById(price.id))
                prices.update(price);
            else
                prices.create(price);

            // Written after the product, which it names by id. It carries the product's own sort
            // number, so cola (10) comes before cola zero (20) in the same category.
            schema::ProductScreenCategoryLink link;
            link.productId = id;
            link.categoryId = text(seed.screenCategoryId);
            link.sortOrder = seed.sortOrder;
            link.createdAt = _now;
            schema::productScreenCategoryLinksTable().insertOrReplace(_database.connection(), link);
        }
    }

    // A second run also puts the rotation, shape and sort order of these tables back to the values
    // below.
    void upsertTables() {
        TableRepository tables(_database);
        for (const SeedTable& seed : kTables) {
            TableFoundationEntry table;
            table.id = text(seed.id);
            table.tenantId = _command.tenantId;
            table.locationId = _command.locationId;
            table.name = text(seed.name);
            table.floor = text(seed.floor);
            table.capacity = seed.capacity;
            table.planRotation = 0;
            table.planShape = QStringLiteral("rect");
            table.sortOrder = 0;
            table.isActive = true;
            table.version = 1;
            table.source = MasterdataSource::system;
            table.updatedAt = _now;
            createOrUpdate(tables, table, tables.findById(table.id), _now);
        }
    }

    // An existing drawer state is the register's own bookkeeping and stays as it is.
    void ensureCashDrawerState() {
        auto& connection = _database.connection();
        const auto& table = schema::cashDrawerStatesTable();
        // Replacing the row instead would set the balance of a drawer in use to zero. The search
        // is by id alone, without tenant or location.
        if (table.selectOne(connection, "WHERE \"id\" = ?", text(kCashDrawerId)))
            return;
        schema::CashDrawerState row;
        row.id = text(kCashDrawerId);
        row.tenantId = _command.tenantId;
        row.locationId = _command.locationId;
        // A new drawer starts empty, with the opening and current balance equal.
        row.openingBalanceCents = 0;
        row.currentBalanceCents = 0;
        row.status = QStringLiteral("ready");
        row.createdAt = _now;
        row.updatedAt = _now;
        table.insert(connection, row);
    }

private:
    // Through the users store's snapshot upsert: by id, and a login code taken by another user makes the
    // seeded user take the next free code instead of replacing that user.
    void upsertUser(const SeedUser& seed, const QString& givenPin, const QStringList& permissions) {
        LocalUserRepository users(_database);
        // The keys must be spelled as upsertFromSnapshot reads them; the compiler cannot catch a
        // wrong one.
        Json snapshot = Json::object();
        snapshot["id"] = text(seed.id);
        snapshot["tenantId"] = _command.tenantId;
        snapshot["locationId"] = _command.locationId;
        snapshot["displayName"] = text(seed.displayName);
        snapshot["loginCode"] = text(seed.loginCode);
        // Trimmed as in checkPins, so the PIN that is stored is the one that was checked. A kept
        // PIN goes back as it was read, because hashing it again would make it match nothing the
        // user types.
        const QString given = givenPin.trimmed();
        // A PIN given here is kept only as its hash.
        snapshot["pinCode"] = given.isEmpty() ? resultingPin(users, seed, given)
                                              : storePinVerifier(_database, text(seed.id), given);
        snapshot["role"] = text(seed.role);
        snapshot["permissionsJson"] = LocalRolePermissionResolver::encodePermissions(permissions);
        snapshot["isActive"] = true;
        snapshot["createdAt"] = jsonUtcTime(_now);
        snapshot["updatedAt"] = jsonUtcTime(_now);
        users.upsertFromSnapshot(snapshot);
    }

    AppDatabase& _database;
    const ProvisionDemoDataCommand& _command;
    // Taken once from the command and not from the clock, so all rows of a run and its audit event
    // carry the same time.
    QDateTime _now;
};

} // namespace provision_demo_data_detail

// The same map goes into the audit event under "counts", so renaming a key here changes the audit
// payload too.
Json ProvisionDemoDataResult::toMap() const {
    return Json{
        {"users", users},
        {"taxRates", taxRates},
        {"revenueGroups", revenueGroups},
        {"screenCategories", screenCategories},
        {"products", products},
        {"paymentMethods", paymentMethods},
        {"tables", tables},
        {"cashDrawerStates", cashDrawerStates},
        {"printTargets", printTargets},
    };
}

// Returns at the first refusal, the register check before the PIN check, with no row written.
CommandResult<ProvisionDemoDataResult>
ProvisionDemoDataCommandExecutor::execute(const ProvisionDemoDataCommand& command) {
    using namespace provision_demo_data_detail;
    using Result = CommandResult<ProvisionDemoDataResult>;

    // Everything is checked before the first write: a returned failure does not roll back.
    const std::vector<std::string> inUse = tablesInUse(_database);
    if (!inUse.empty()) {
        Json details = Json::object();
        // Names the tables that hold rows, so the caller can tell which data blocked the run.
        details["tables"] = inUse;
        return Result::failure(CommandError{
            QString::fromLatin1(kRegisterInUseCode),
            QStringLiteral("Voorbeeldgegevens kunnen niet worden geladen: deze kassa heeft al verkopen, "
                           "bestellingen of kasladegegevens."),
            std::move(details)});
    }
    if (auto refused = checkPins(_database, command))
        return Result::failure(*refused);

    // Products come after master data and screen categories because they refer to both. Roles,
    // users, tables and the drawer state do not depend on those rows.
    Seeder seeder(_database, command);
    seeder.upsertBuiltinRoles();
    seeder.upsertLocalUsers();
    seeder.upsertMasterdata();
    seeder.upsertScreenCategories();
    seeder.upsertProducts();
    seeder.upsertTables();
    seeder.ensureCashDrawerState();

    ProvisionDemoDataResult result;
    result.users = 2;
    // The counts come from the sizes of the seed arrays, not from the database, so they are the
    // same whether rows were created or updated.
    result.taxRates = static_cast<int>(kTaxRates.size());
    result.revenueGroups = static_cast<int>(kRevenueGroups.size());
    result.screenCategories = static_cast<int>(kScreenCategories.size());
    result.products = static_cast<int>(kProducts.size());
    result.paymentMethods = static_cast<int>(kPaymentMethods.size());
    result.tables = static_cast<int>(kTables.size());
    // Counts the drawer state as present after the run, so it is 1 even when an existing one was
    // left alone.
    result.cashDrawerStates = 1;
    result.printTargets = 0;

    // Says who was seeded and how much, and leaves the PINs out: an audit event must not carry
    // them.
    Json payload = Json::object();
    payload["commandId"] = command.metadata.commandId;
    payload["tenantId"] = command.tenantId;
    payload["locationId"] = command.locationId;
    payload["includeDemoPrintTarget"] = command.includeDemoPrintTarget;
    payload["counts"] = result.toMap();
    AuditRepository(_database).append(AuditEvent{_ids.newId(), QStringLiteral("demo.seeded"),
                                                 command.metadata.createdAt, std::nullopt,
                                                 std::move(payload)});
    return Result::success(result);
}

} // namespace venquil
