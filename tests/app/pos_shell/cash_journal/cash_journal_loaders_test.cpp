// The cash journal's shared reads over a real register database: the name maps with their tenant and
// location scope, and the payments of a sale paired one to one with the attempts that made them.

#include "app/pos_shell/cash_journal/cash_journal_loaders.h"

#include "core/database/schema/users_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace cash_journal_loaders_test {

using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;
using venquil::testing::salesCommandTime;

namespace {

PaymentMethodEntry method(const QString& id, const QString& tenant, std::optional<QString> location,
                          bool active = true, bool deleted = false) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = tenant;
    e.locationId = std::move(location);
    // The name is built from the id, so a test can tell from the name alone which row it was read
    // from.
    e.name = QStringLiteral("Naam ") + id;
    e.behavior = QStringLiteral("electronic");
    e.isActive = active;
    e.createdAt = e.updatedAt = salesCommandTime();
    // Inactive and deleted are set apart from each other. A row can be inactive and still have no
    // deletion time.
    if (deleted)
        e.deletedAt = salesCommandTime();
    return e;
}

schema::LocalUser user(const QString& id, const QString& tenant, std::optional<QString> location,
                       bool active = true) {
    schema::LocalUser u;
    u.id = id;
    u.tenantId = tenant;
    u.locationId = std::move(location);
    u.displayName = QStringLiteral("Gebruiker ") + id;
    // The id doubles as login code, so users with different ids also differ in their code.
    u.loginCode = id;
    u.pinCode = QStringLiteral("1234");
    u.role = QStringLiteral("cashier");
    u.permissionsJson = QStringLiteral("[]");
    u.isActive = active;
    u.createdAt = u.updatedAt = salesCommandTime();
    return u;
}

// The location is a plain string here, not an optional as with payment methods and users, so the
// table rows have no case without a location.
TableFoundationEntry table(const QString& id, const QString& tenant, const QString& location,
                           bool active = true) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = tenant;
    t.locationId = location;
    t.name = QStringLiteral("Tafel ") + id;
    t.isActive = active;
    t.createdAt = t.updatedAt = salesCommandTime();
    return t;
}

SalePaymentEntry payment(const QString& methodId, qint64 cents, int second = 0) {
    // The values are positional and must follow the field order of SalePaymentEntry. The id holds
    // method and second, such as "pay-pm-card-1", so two payments by one method need different
    // seconds to get different ids.
    return {QStringLiteral("pay-%1-%2").arg(methodId).arg(second),
            QStringLiteral("sale-1"),
            methodId,
            cents,
            QStringLiteral("EUR"),
            QStringLiteral("recorded"),
            salesCommandTime().addSecs(second)};
}

PaymentAttemptEntry attempt(const QString& id, const QString& method, std::optional<QString> methodId,
                            qint64 cents, std::optional<QString> reference, int second = 0,
                            const QString& status = QStringLiteral("completed")) {
    PaymentAttemptEntry e;
    e.id = id;
    e.orderId = QStringLiteral("order-1");
    e.saleId = QStringLiteral("sale-1");
    e.amountCents = cents;
    e.currency = QStringLiteral("EUR");
    // The method and the payment method id are separate values, since an attempt may have no id
    // and then has to be matched on its method alone.
    e.method = method;
    e.paymentMethodId = std::move(methodId);
    e.provider = QStringLiteral("manual");
    e.status = status;
    e.externalReference = std::move(reference);
    e.idempotencyKey = QStringLiteral("key-") + id;
    // The offset in seconds puts attempts in a known order, which decides which of two equal ones
    // a payment gets.
    e.createdAt = e.updatedAt = salesCommandTime().addSecs(second);
    return e;
}

// "pm-card 1250 REF-1", "-" for a payment without reference.
QStringList describe(const QList<PosCashJournalPaymentView>& views) {
    // The text also has the display name after the method id, as in "pm-card Pin 1250 REF-1", so a
    // wrong name fails the same comparison as a wrong reference.
    QStringList texts;
    for (const PosCashJournalPaymentView& v : views)
        texts << QStringLiteral("%1 %2 %3 %4")
                     .arg(v.paymentMethodId, v.displayName)
                     .arg(v.amountCents)
                     .arg(v.terminalReference.value_or(QStringLiteral("-")));
    return texts;
}

// QHash returns its keys in no fixed order, so they are sorted before they are compared with a
// list.
QStringList sortedKeys(const QHash<QString, QString>& names) {
    QStringList keys = names.keys();
    keys.sort();
    return keys;
}

} // namespace

// Each map gets rows that differ from a matching one in tenant, location or active state, so a
// dropped condition shows up as an extra or a missing key.
TEST(CashJournalNameMaps, KeepToTheTenantAndTheLocationOrNone) {
    venquil::testing::TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PaymentMethodRepository methods(d);
        methods.create(method("pm-here", kSalesTenant, kSalesLocation));
        methods.create(method("pm-all", kSalesTenant, std::nullopt));
        // The optional is set here, but the string in it names no location. The row is expected in
        // the map just like the one with no value at all.
        methods.create(method("pm-blank", kSalesTenant, QString()));
        // Both inactive and deleted, and still expected in the map. A sale paid with it earlier
        // would otherwise show the bare id instead of the name.
        methods.create(method("pm-off", kSalesTenant, kSalesLocation, false, true));
        methods.create(method("pm-elsewhere", kSalesTenant, QStringLiteral("loc-2")));
        // This row has the right location but another tenant, so a check on the location alone
        // would let it through.
        methods.create(method("pm-other", QStringLiteral("tenant-2"), kSalesLocation));
        LocalUserRepository users(d);
        users.insert(user("u-here", kSalesTenant, kSalesLocation));
        users.insert(user("u-all", kSalesTenant, std::nullopt));
        users.insert(user("u-gone", kSalesTenant, kSalesLocation, false));
        users.insert(user("u-elsewhere", kSalesTenant, QStringLiteral("loc-2")));
        // Without a location this user would pass the location check, so the tenant check has to
        // keep it out.
        users.insert(user("u-other", QStringLiteral("tenant-2"), std::nullopt));
        TableRepository tables(d);
        tables.create(table("t-1", kSalesTenant, kSalesLocation));
        // A table taken out of use keeps its name in the journal, as the inactive user and payment
        // method do.
        tables.create(table("t-off", kSalesTenant, kSalesLocation, false));
        tables.create(table("t-elsewhere", kSalesTenant, QStringLiteral("loc-2")));
        tables.create(table("t-other", QStringLiteral("tenant-2"), kSalesLocation));
    });

    const auto payments =
        db.run([](AppDatabase& d) { return loadCashJournalPaymentNames(d, kSalesTenant, kSalesLocation); });
    // Four of the six methods remain; "pm-elsewhere" falls out on its location and "pm-other" on
    // its tenant.
    EXPECT_EQ(sortedKeys(payments), (QStringList{"pm-all", "pm-blank", "pm-here", "pm-off"}));
    EXPECT_EQ(payments.value("pm-off"), QStringLiteral("Naam pm-off"));

    const auto sellers =
        db.run([](AppDatabase& d) { return loadCashJournalSellerNames(d, kSalesTenant, kSalesLocation); });
    EXPECT_EQ(sortedKeys(sellers), (QStringList{"u-all", "u-gone", "u-here"}));
    EXPECT_EQ(sellers.value("u-here"), QStringLiteral("Gebruiker u-here"));

    const auto tables =
        db.run([](AppDatabase& d) { return loadCashJournalTableNames(d, kSalesTenant, kSalesLocation); });
    EXPECT_EQ(sortedKeys(tables), (QStringList{"t-1", "t-off"}));
    EXPECT_EQ(tables.value("t-1"), QStringLiteral("Tafel t-1"));
}

TEST(CashJournalPaymentPairing, EachPaymentTakesOneAttemptOfItsAmountAndMethod) {
    // "card" and "pm-renamed" are missing here on purpose of the cases below: the first then shows
    // the built-in "Pin", the second its own id.
    const QHash<QString, QString> names{{"pm-card", "Pin"}, {"pm-cash", "Contant"}};
    struct Case {
        const char* what;
        std::vector<SalePaymentEntry> payments;
        std::vector<PaymentAttemptEntry> attempts;
        QStringList expected;
    };
    // An attempt with the payment's amount and method is taken first, and once taken it is gone
    // for the next payment, which is how REF-A and REF-B go to one payment each. Failing that, an
    // attempt of the same amount by another method counts, provided it is the single one left. For
    // "pm-renamed" 500, one card attempt gives REF-1, while two give no reference rather than a
    // guess.
    const Case cases[] = {
        {"a card payment carries its attempt's reference",
         {payment("pm-card", 1250)},
         {attempt("a1", "card", "pm-card", 1250, "REF-1")},
         {"pm-card Pin 1250 REF-1"}},
        {"cash of the same amount does not borrow the card's reference",
         {payment("pm-cash", 1250, 0), payment("pm-card", 1250, 1)},
         {attempt("a1", "cash", "pm-cash", 1250, std::nullopt, 0),
          attempt("a2", "card", "pm-card", 1250, "REF-2", 1)},
         {"pm-cash Contant 1250 -", "pm-card Pin 1250 REF-2"}},
        {"two card payments of one amount each keep their own reference, in order",
         {payment("pm-card", 1250, 0), payment("pm-card", 1250, 1)},
         {attempt("a1", "card", "pm-card", 1250, "REF-A", 0),
          attempt("a2", "card", "pm-card", 1250, "REF-B", 1)},
         {"pm-card Pin 1250 REF-A", "pm-card Pin 1250 REF-B"}},
        {"a payment without attempt of its amount has no reference",
         {payment("pm-card", 1000)},
         {attempt("a1", "card", "pm-card", 1250, "REF-1")},
         {"pm-card Pin 1000 -"}},
        {"a blank reference is none",
         {payment("pm-card", 1250)},
         {attempt("a1", "card", "pm-card", 1250, "  ")},
         {"pm-card Pin 1250 -"}},
        {"an attempt without payment method id is booked under its method",
         {payment("card", 800)},
         {attempt("a1", "card", std::nullopt, 800, "REF-M")},
         {"card Pin 800 REF-M"}},
        {"another method of the same amount only when it is the one attempt left",
         {payment("pm-renamed", 500)},
         {attempt("a1", "card", "pm-card", 500, "REF-1")},
         {"pm-renamed pm-renamed 500 REF-1"}},
        {"two such candidates are ambiguous: no reference",
         {payment("pm-renamed", 500)},
         {attempt("a1", "card", "pm-card", 500, "REF-1", 0),
          attempt("a2", "card", "pm-card", 500, "REF-2", 1)},
         {"pm-renamed pm-renamed 500 -"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(pairCashJournalPayments(c.payments, c.attempts, names)), c.expected) << c.what;
}

// The rows are laid so that a wrong read picks a wrong reference: a failed attempt and another
// sale's attempt both have the card payment's method and amount.
TEST(CashJournalPaymentPairing, LoadsTheSalesPaymentsWithItsCompletedAttemptsOnlyOneByOneOrManyAtOnce) {
    venquil::testing::TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SalesRepository sales(d);
        sales.createSalePayment(payment("pm-card", 1250, 0));
        sales.createSalePayment(payment("pm-cash", 300, 1));
        PaymentAttemptRepository attempts(d);
        // Created before the successful attempt, with the same method and amount. If failed
        // attempts were read too, the payment would meet REF-FAILED first.
        attempts.create(attempt("a-failed", "card", "pm-card", 1250, "REF-FAILED", 0, "failed"));
        attempts.create(attempt("a-card", "card", "pm-card", 1250, "REF-OK", 1));
        attempts.create(attempt("a-cash", "cash", "pm-cash", 300, std::nullopt, 2));
        PaymentAttemptEntry otherSale = attempt("a-other", "card", "pm-card", 1250, "REF-OTHER", 3);
        // Moves the attempt to the second sale, where it belongs to the payment made below. Read
        // without the sale id, it would be a second candidate for sale-1.
        otherSale.saleId = QStringLiteral("sale-2");
        otherSale.idempotencyKey = QStringLiteral("key-other");
        attempts.create(otherSale);
        SalePaymentEntry otherPayment = payment("pm-card", 1250, 4);
        otherPayment.id = QStringLiteral("pay-other");
        otherPayment.saleId = QStringLiteral("sale-2");
        sales.createSalePayment(otherPayment);
    });
    // "pm-cash" has no name here, so its view is expected to repeat the id as the display name.
    const QHash<QString, QString> names{{"pm-card", "Pin"}};
    const auto views = db.run(
        [names](AppDatabase& d) { return loadCashJournalPayments(d, QStringLiteral("sale-1"), names); });
    EXPECT_EQ(describe(views), (QStringList{"pm-card Pin 1250 REF-OK", "pm-cash pm-cash 300 -"}));
    // A sale without payments gives an empty list, not an error.
    EXPECT_TRUE(db.run([](AppDatabase& d) {
                      return loadCashJournalPayments(d, QStringLiteral("none"), {});
                  }).isEmpty());
    // Read for many sales at once, each sale gets what it gets read alone.
    const std::vector<QString> ids{QStringLiteral("sale-1"), QStringLiteral("sale-2"),
                                   QStringLiteral("none")};
    db.run([&](AppDatabase& d) {
        // The rows for the three sales are read in one call, and paymentsOf then picks out and
        // pairs those of one sale.
        const CashJournalPaymentRows rows = loadCashJournalPaymentRows(d, ids);
        for (const QString& id : ids)
            EXPECT_EQ(describe(rows.paymentsOf(id, names)), describe(loadCashJournalPayments(d, id, names)))
                << id.toStdString();
        // The loop above would also pass if both ways were wrong alike, so the result for sale-2
        // is checked against a fixed text as well.
        EXPECT_EQ(describe(rows.paymentsOf(QStringLiteral("sale-2"), names)),
                  QStringList{"pm-card Pin 1250 REF-OTHER"});
        // An empty list of ids must give no payments, neither those of all sales nor a failed
        // query.
        EXPECT_TRUE(loadCashJournalPaymentRows(d, {}).payments.empty());
    });
}

} // namespace cash_journal_loaders_test
