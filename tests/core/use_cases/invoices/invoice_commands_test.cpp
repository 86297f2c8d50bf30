/*
 * Runs the invoice commands through a command bus on a temporary database: drafting, adding a
 * sale, issuing, and registering payments. The helpers build valid rows and commands, and a test
 * then changes the one thing it is about. pay, runWith and run assemble an executor and hand it to
 * the bus inside a transaction. Results are checked in the returned value and in the tables for
 * invoices, sales, payments, cash drawer, fiscal journal and audit events. For calls that must
 * write nothing, ledgerText dumps those tables before and after.
 */
#include "core/use_cases/invoices/invoice_commands.h"

#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/invoice_tables.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace venquil;

namespace invoice_commands_test {

using namespace venquil::testing;

namespace {

// Sales date from two days before the commands run at kNow. The gap lets a test tell a date copied
// from the sale, such as the invoice date, from one taken from the command, such as updatedAt.
const QDateTime kSaleTime = QDateTime(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC);
const QDateTime kNow = QDateTime(QDate(2025, 3, 12), QTime(14, 0), Qt::UTC);
// In seconds, because the due dates are computed with addSecs.
constexpr qint64 kDay = 24 * 60 * 60;

// Ids that look like the UUIDs of production: an eight-character part unique per draw.
class HexIdSource final : public IdSource {
public:
    explicit HexIdSource(QString prefix) : _prefix(std::move(prefix)) {}
    QString newId() override {
        // The field width is what the prefix leaves of eight characters, padded with zeros: prefix
        // "a" gives a0000001, then a0000002. An invoice number uses the first eight characters of
        // an id, so the counter has to fall within them. The prefix must therefore stay shorter
        // than eight characters. The counter is written in decimal, whose digits are also valid
        // hexadecimal.
        return QStringLiteral("%1%2-0000-4000-8000-000000000000")
            .arg(_prefix)
            .arg(++_counter, 8 - _prefix.size(), 10, QLatin1Char('0'));
    }

private:
    QString _prefix;
    // Incremented before use, so the first id carries 1; the expected numbers INV-b0000001 and
    // INV-b0000002 depend on that.
    int _counter = 0;
};

// An empty termDays means the customer has no term, which is not the same as a term of 0 days; the
// due date test uses both.
CustomerEntry customer(const QString& id, std::optional<qint64> termDays) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = kSalesTenant;
    c.name = QStringLiteral("Klant ") + id;
    c.defaultPaymentTermDays = termDays;
    c.allowAccountSales = true;
    c.isActive = true;
    c.version = 1;
    c.createdAt = kSaleTime;
    c.updatedAt = kSaleTime;
    return c;
}

// A sale that can be invoiced: finalized, settled on account, unpaid and still waiting for its
// invoice. The refusal test changes some of these fields to make it unfit. Amounts add up as 1000
// + 210 = 1210.
SaleEntry accountSale(const QString& id, const QString& customerId) {
    SaleEntry s;
    s.id = id;
    s.tenantId = kSalesTenant;
    s.locationId = kSalesLocation;
    // Derived from the sale id so that every sale has its own order; seedSale creates the order
    // under this same id.
    s.orderId = QStringLiteral("order-") + id;
    s.customerId = customerId;
    s.status = QStringLiteral("finalized");
    s.settlementType = QStringLiteral("account");
    s.paymentStatus = QStringLiteral("unpaid");
    s.dueDate = kSaleTime.addSecs(30 * kDay);
    s.invoicePending = true;
    s.subtotalCents = 1000;
    s.taxCents = 210;
    s.totalCents = 1210;
    s.currencyCode = QStringLiteral("EUR");
    s.createdAt = kSaleTime;
    s.version = 1;
    return s;
}

// The quantity is fixed at 2, so the unit price is half the total: 800 gives 400. Pass an even
// total, since an odd one is rounded down and no longer equals quantity times price.
SaleLineEntry saleLine(const QString& id, const QString& saleId, qint64 totalCents,
                       const std::optional<QString>& parent = std::nullopt) {
    SaleLineEntry l;
    l.id = id;
    l.saleId = saleId;
    l.sourceOrderLineId = QStringLiteral("ol-") + id;
    l.parentSaleLineId = parent;
    l.productId = QStringLiteral("prod-") + id;
    l.lineType = QStringLiteral("product");
    l.name = QStringLiteral("Artikel ") + id;
    l.quantity = 2.0;
    l.unitPriceCents = totalCents / 2;
    l.totalCents = totalCents;
    l.taxRateId = QStringLiteral("tax-21");
    l.revenueGroupId = QStringLiteral("rg-1");
    return l;
}

// Inserts from the outside in, the order, then the sale, then its lines, so that each row exists
// before another refers to it.
void seedSale(AppDatabase& d, const SaleEntry& sale, const std::vector<SaleLineEntry>& lines = {}) {
    seedOrder(d, sampleOrder(sale.orderId, QStringLiteral("user-1"), QStringLiteral("user-1")));
    SalesRepository(d).createSale(sale);
    for (const auto& line : lines)
        SalesRepository(d).createSaleLine(line);
}

// Tax is left out, so subtotal and total are equal. Status and paidCents are not derived from each
// other; the caller has to pass a pair that fits, such as "partially_paid" with 400 of 1000.
InvoiceEntry invoice(const QString& id, const QString& status, qint64 totalCents, qint64 paidCents,
                     const QString& customerId = QStringLiteral("c1")) {
    InvoiceEntry i;
    i.id = id;
    i.tenantId = kSalesTenant;
    i.locationId = kSalesLocation;
    i.customerId = customerId;
    i.invoiceDate = kSaleTime;
    i.dueDate = kSaleTime.addSecs(14 * kDay);
    i.status = status;
    i.subtotalCents = totalCents;
    i.totalCents = totalCents;
    i.paidCents = paidCents;
    i.currencyCode = QStringLiteral("EUR");
    i.version = 1;
    i.createdAt = kSaleTime;
    i.updatedAt = kSaleTime;
    // A draft has no number yet, because issuing is the step that assigns one. Any other status
    // gets the number that belongs to its id.
    if (status != QLatin1String("draft"))
        i.invoiceNumber = invoiceNumberFor(id);
    return i;
}

// Behavior, activity and location are the three properties by which a method is picked for a
// payment. The one stored below without a location is found for kSalesLocation as well.
PaymentMethodEntry method(const QString& id, const QString& name, const QString& behavior, bool active,
                          const std::optional<QString>& locationId) {
    PaymentMethodEntry m;
    m.id = id;
    m.tenantId = kSalesTenant;
    m.locationId = locationId;
    m.name = name;
    m.behavior = behavior;
    m.isActive = active;
    m.version = 1;
    m.createdAt = kSaleTime;
    m.updatedAt = kSaleTime;
    return m;
}

// Every row these commands may write, as text: equal before and after means nothing was written.
QString ledgerText(AppDatabase& d) {
    QString text;
    auto& c = d.connection();
    // A generic lambda, since each table has its own row type. Rows come in rowid order, which
    // keeps two dumps comparable; a table whose rows were merely updated still differs in its
    // text.
    const auto dump = [&](const auto& table) {
        for (const auto& row : table.select(c, "ORDER BY rowid"))
            text += table.toText(row) + QLatin1Char('\n');
    };
    // When a command starts writing to another table, add that table here; otherwise the checks
    // for "nothing was written" will not notice it.
    dump(schema::invoicesTable());
    dump(schema::invoiceSalesTable());
    dump(schema::invoiceLinesTable());
    dump(schema::invoicePaymentsTable());
    dump(schema::salesTable());
    dump(schema::auditEventsTable());
    dump(schema::fiscalJournalEntriesTable());
    dump(schema::cashDrawerSessionsTable());
    dump(schema::cashDrawerTransactionsTable());
    return text;
}

// Each command is stamped with kNow, and the id is passed in because a payment returns its command
// id and builds its idempotency keys from it.
CommandMetadata meta(const char* commandId) {
    return metadataFor(QString::fromLatin1(commandId), kNow);
}

RegisterInvoicePaymentCommand payment(const char* commandId, const QString& invoiceId, qint64 amount,
                                      FactuurBetaalwijze via, std::optional<QString> methodId,
                                      bool kasbeheerAan) {
    return RegisterInvoicePaymentCommand{
        meta(commandId),     kSalesTenant, kSalesLocation, QStringLiteral("device-1"), invoiceId, amount, via,
        std::move(methodId), kasbeheerAan};
}

// Sets up a new bus, id source and set of services for each call, so two payments in one test
// share nothing but the database.
CommandResult<QString> pay(AppDatabase& d, const RegisterInvoicePaymentCommand& command) {
    Bus bus(d);
    // The command id serves as prefix, which keeps the ids of "pay-cash" and "pay-card" apart.
    // With one fixed prefix both sequences would start at the same id in the same database.
    SequenceIdSource ids(command.metadata.commandId);
    FiscalJournalService fiscal(d, nullptr, ids);
    FixedClock clock(kNow);
    CashDrawerLedgerRepository ledger(d, {}, clock, ids);
    RegisterInvoicePaymentCommandExecutor executor(d, fiscal, ledger, ids);
    // The transaction lets a failure halfway undo the payment row, the invoice update and the
    // drawer movement together.
    return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
}

// The executor type has to be named by the caller; the command type follows from the argument. The
// id source is passed in for tests that check which ids were drawn.
template <typename Executor, typename Command>
CommandResult<QString> runWith(AppDatabase& d, IdSource& ids, const Command& command) {
    Bus bus(d);
    Executor executor(d, ids);
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

// Starts the "cmd" sequence again on every call, so two calls on one database can draw the same
// ids. Use runWith with a shared source where that matters.
template <typename Executor, typename Command>
CommandResult<QString> run(AppDatabase& d, const Command& command) {
    SequenceIdSource ids(QStringLiteral("cmd"));
    return runWith<Executor>(d, ids, command);
}

std::vector<schema::CashDrawerTransaction> drawerMovements(AppDatabase& d) {
    return schema::cashDrawerTransactionsTable().select(d.connection(), "ORDER BY rowid");
}

} // namespace

// Follows one sale on account from billing to full payment: 1210 cents, paid as 500 in cash and
// 710 by card. Along the way it checks each table the commands write to, and at the end that
// billing the same sale again is a no-op.
TEST(InvoiceCommandsTest, AnAccountSaleBecomesAnIssuedInvoicePaidInParts) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        CustomerRepository(d).create(customer(QStringLiteral("c1"), 30));
        const SaleEntry sale = accountSale(QStringLiteral("s1"), QStringLiteral("c1"));
        // Line totals 800 + 200 make up the subtotal of 1000. The second line hangs under the
        // first, to show that a child line is invoiced as a line of its own.
        const std::vector<SaleLineEntry> lines{
            saleLine(QStringLiteral("l1"), QStringLiteral("s1"), 800),
            saleLine(QStringLiteral("l2"), QStringLiteral("s1"), 200, QStringLiteral("l1"))};
        seedSale(d, sale, lines);
        PaymentMethodRepository methods(d);
        methods.create(method(QStringLiteral("cash"), QStringLiteral("Contant"), QStringLiteral("cash"), true,
                              std::nullopt));
        // This method and the next are decoys: the first is inactive, the second belongs to
        // another location. Both sort before "card" by id and by name, so a lookup that skipped
        // one of the checks and took the first electronic method would return the wrong one.
        methods.create(method(QStringLiteral("a-off"), QStringLiteral("A pin uit"),
                              QStringLiteral("electronic"), false, std::nullopt));
        methods.create(method(QStringLiteral("b-elsewhere"), QStringLiteral("B pin elders"),
                              QStringLiteral("electronic"), true, QStringLiteral("loc-2")));
        methods.create(method(QStringLiteral("card"), QStringLiteral("Pin"), QStringLiteral("electronic"),
                              true, kSalesLocation));

        Bus bus(d);
        FixedClock clock(kNow);
        HexIdSource ids(QStringLiteral("a"));
        const auto billed = invoiceAccountSale(d, bus.handler, sale.id, QStringLiteral("device-1"),
                                               QStringLiteral("user-1"), false, clock, ids);
        // The outer optional is empty when there is nothing to invoice, and the result inside it
        // tells whether the commands succeeded. It has to be checked first, because the next line
        // dereferences it.
        ASSERT_TRUE(billed.has_value());
        ASSERT_TRUE(billed->isSuccess()) << billed->error().message.toStdString();
        const QString invoiceId = billed->value();

        const auto issued = InvoiceRepository(d).findById(invoiceId);
        ASSERT_TRUE(issued);
        EXPECT_EQ(issued->status, QStringLiteral("issued"));
        // The number is "INV-" plus the first eight characters of the invoice id.
        EXPECT_EQ(issued->invoiceNumber, QStringLiteral("INV-") + invoiceId.left(8));
        EXPECT_EQ(issued->customerId, QStringLiteral("c1"));
        // The invoice bears the date of the sale, although it is made two days later at kNow.
        EXPECT_EQ(issued->invoiceDate, kSaleTime);
        EXPECT_EQ(issued->dueDate, kSaleTime.addSecs(30 * kDay));
        EXPECT_EQ(issued->subtotalCents, 1000);
        EXPECT_EQ(issued->taxCents, 210);
        EXPECT_EQ(issued->totalCents, 1210);
        EXPECT_EQ(issued->paidCents, 0);

        const auto invoiceLines = InvoiceLineRepository(d).listByInvoiceId(invoiceId);
        ASSERT_EQ(invoiceLines.size(), 2u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Lines must come back in the order of the sale, each pointing to the sale line it was
            // copied from.
            EXPECT_EQ(invoiceLines[i].sourceSaleLineId, lines[i].id);
            EXPECT_EQ(invoiceLines[i].saleId, sale.id);
            EXPECT_EQ(invoiceLines[i].name, lines[i].name);
            EXPECT_EQ(invoiceLines[i].quantity, lines[i].quantity);
            EXPECT_EQ(invoiceLines[i].totalCents, lines[i].totalCents);
            EXPECT_EQ(invoiceLines[i].taxRateId, lines[i].taxRateId);
        }
        const auto invoicedSale = SalesRepository(d).findById(sale.id);
        EXPECT_EQ(invoicedSale->invoiceId, invoiceId);
        // Clearing this flag and setting the invoice id are the two changes to the sale; its due
        // date and settlement type stay as they were.
        EXPECT_FALSE(invoicedSale->invoicePending);
        EXPECT_EQ(invoicedSale->dueDate, sale.dueDate);
        EXPECT_EQ(invoicedSale->settlementType, QStringLiteral("account"));

        // Cash first (into the drawer), then the rest by card under the electronic method of this location.
        const auto cardMethod = betaalwijzeIdVoor(d, FactuurBetaalwijze::pin, kSalesLocation);
        EXPECT_EQ(cardMethod, QStringLiteral("card"));
        EXPECT_EQ(betaalwijzeIdVoor(d, FactuurBetaalwijze::contant, kSalesLocation), QStringLiteral("cash"));
        // A bank transfer has no method to look up, so the answer is empty rather than a default.
        EXPECT_EQ(betaalwijzeIdVoor(d, FactuurBetaalwijze::bank, kSalesLocation), std::nullopt);
        // 500 of 1210 leaves 710 open, so the invoice goes to "partially_paid" and the card
        // payment below closes it exactly.
        const auto cash = pay(d, payment("pay-cash", invoiceId, 500, FactuurBetaalwijze::contant,
                                         QStringLiteral("cash"), true));
        ASSERT_TRUE(cash.isSuccess()) << cash.error().message.toStdString();
        // The value of a successful payment is its command id, not the id of the stored payment
        // row.
        EXPECT_EQ(cash.value(), QStringLiteral("pay-cash"));
        EXPECT_EQ(InvoiceRepository(d).findById(invoiceId)->status, QStringLiteral("partially_paid"));
        const auto card =
            pay(d, payment("pay-card", invoiceId, 710, FactuurBetaalwijze::pin, cardMethod, true));
        ASSERT_TRUE(card.isSuccess()) << card.error().message.toStdString();
        const auto paid = InvoiceRepository(d).findById(invoiceId);
        EXPECT_EQ(paid->status, QStringLiteral("paid"));
        EXPECT_EQ(paid->paidCents, 1210);
        // The time of the payment command, where the invoice date above still shows the time of
        // the sale.
        EXPECT_EQ(paid->updatedAt, kNow);

        const auto payments = InvoicePaymentRepository(d).listByInvoice(invoiceId);
        ASSERT_EQ(payments.size(), 2u);
        EXPECT_EQ(payments[0].paidVia, QStringLiteral("cash"));
        EXPECT_EQ(payments[1].paidVia, QStringLiteral("card"));
        EXPECT_EQ(payments[1].paymentMethodId, QStringLiteral("card"));
        for (const auto& p : payments) {
            EXPECT_EQ(p.actorUserId, QStringLiteral("user-1"));
            EXPECT_EQ(p.customerId, QStringLiteral("c1"));
            EXPECT_EQ(p.deviceId, QStringLiteral("device-1"));
            EXPECT_EQ(p.receivedAt, kNow);
            // A payment registered here has not been synchronised yet, so the field has to stay
            // empty.
            EXPECT_FALSE(p.syncedAt.has_value());
        }

        const auto movements = drawerMovements(d);
        ASSERT_EQ(movements.size(), 2u);
        // Both payments move the drawer ledger, but under different types: cash that goes into the
        // drawer and electronic money that was received.
        EXPECT_EQ(movements[0].transactionType, QStringLiteral("invoice_cash_in"));
        // The key joins the command id and the movement type, so repeating a command leads to the
        // same key.
        EXPECT_EQ(movements[0].idempotencyKey, QStringLiteral("pay-cash:invoice_cash_in"));
        EXPECT_EQ(movements[0].deltaCents, 500);
        EXPECT_EQ(movements[0].paymentMethodId, QStringLiteral("cash"));
        EXPECT_EQ(movements[0].note, QStringLiteral("Factuurbetaling"));
        EXPECT_EQ(movements[1].transactionType, QStringLiteral("electronic_received_in"));
        EXPECT_EQ(movements[1].idempotencyKey, QStringLiteral("pay-card:electronic_received_in"));
        EXPECT_EQ(movements[1].paymentMethodId, QStringLiteral("card"));

        const auto fiscal =
            schema::fiscalJournalEntriesTable().select(d.connection(), "ORDER BY sequence_no");
        // Two payments, two entries in the whole journal. Index 1 is the card payment, and its
        // saleId holds the command id of that payment rather than the id of the sale.
        ASSERT_EQ(fiscal.size(), 2u);
        EXPECT_EQ(fiscal[1].entryType, QStringLiteral("invoice_payment_received"));
        EXPECT_EQ(fiscal[1].saleId, QStringLiteral("pay-card"));
        // Both sides are parsed and dumped again, so that layout does not count. The invoice id
        // and number are known only at run time and are spliced between the raw string pieces.
        // bedragCenten is this payment, 710, while betaaldTotaalCenten is the sum so far, 500 +
        // 710 = 1210.
        EXPECT_EQ(Json::parse(fiscal[1].payloadJson.toStdString()).dump(),
                  Json::parse(R"({"journalFormat":2,"actorUserId":"user-1","factuurId":")" +
                              invoiceId.toStdString() + R"(","factuurNummer":")" +
                              paid->invoiceNumber->toStdString() +
                              R"(","klantId":"c1","bedragCenten":710,"betaalwijze":"card",)"
                              R"("betaaldTotaalCenten":1210,"factuurTotaalCenten":1210,"geenOmzet":true})")
                      .dump());

        const auto events = auditEventsOf(d);
        std::vector<QString> types;
        for (const auto& e : events)
            types.push_back(e.type);
        // The single call of invoiceAccountSale accounts for the first three events, in this
        // order: the draft has to exist before the sale is added, and the sale has to be on it
        // before it is issued. Each payment then adds one event.
        EXPECT_EQ(types, (std::vector<QString>{
                             QStringLiteral("invoice.created"), QStringLiteral("invoice.sale_added"),
                             QStringLiteral("invoice.issued"), QStringLiteral("invoice.payment_received"),
                             QStringLiteral("invoice.payment_received")}));
        // The created event carries no actor here, even though "user-1" was passed to
        // invoiceAccountSale; the payment events do name the user.
        EXPECT_EQ(events[0].actorId, std::nullopt);
        EXPECT_EQ(events[4].actorId, QStringLiteral("user-1"));
        // The running total after this payment, not its own amount of 710.
        EXPECT_EQ(events[4].payload["paidCentsTotaal"], 1210);
        EXPECT_EQ(events[1].payload["saleId"], "s1");

        // The sale is invoiced now: billing it again does nothing.
        EXPECT_FALSE(invoiceAccountSale(d, bus.handler, sale.id, QStringLiteral("device-1"), std::nullopt,
                                        false, clock, ids)
                         .has_value());
    });
}

// Builds the draft command directly from a sale and an optional customer, without a database, and
// looks at the dates it comes up with.
TEST(InvoiceCommandsTest, TheDraftOfAnAccountSaleTakesItsDueDateFromTheCustomersTerm) {
    // An empty customer stands for one that could not be found.
    struct Case {
        const char* name;
        std::optional<QDateTime> saleDueDate;
        std::optional<CustomerEntry> customer;
        QDateTime dueDate;
    };
    // The sale's own due date is kept in the first and last rows. A customer without a term gets
    // 14 days, and so does a sale without a due date, even though that customer's term is 30. A
    // due date a day before the sale is raised to the moment of the sale, because
    // CreateInvoiceDraft refuses a due date earlier than the invoice date.
    const std::vector<Case> cases{
        {"term of the customer", kSaleTime.addSecs(30 * kDay), customer(QStringLiteral("c1"), 30),
         kSaleTime.addSecs(30 * kDay)},
        {"customer without a term", kSaleTime, customer(QStringLiteral("c1"), std::nullopt),
         kSaleTime.addSecs(14 * kDay)},
        {"sale without a due date", std::nullopt, customer(QStringLiteral("c1"), 30),
         kSaleTime.addSecs(14 * kDay)},
        {"due date before the sale", kSaleTime.addSecs(-kDay), customer(QStringLiteral("c1"), 0), kSaleTime},
        {"customer not found", kSaleTime.addSecs(7 * kDay), std::nullopt, kSaleTime.addSecs(7 * kDay)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleEntry sale = accountSale(QStringLiteral("s1"), QStringLiteral("c1"));
        sale.dueDate = c.saleDueDate;
        const auto draft = invoiceDraftForAccountSale(sale, c.customer, QStringLiteral("inv-1"), meta("m"));
        EXPECT_EQ(draft.invoiceDate, kSaleTime);
        EXPECT_EQ(draft.dueDate, c.dueDate);
        EXPECT_EQ(draft.customerId, QStringLiteral("c1"));
        EXPECT_EQ(draft.invoiceId, QStringLiteral("inv-1"));
    }
}

// Each row prepares a database, runs one command that must be refused, and compares the code, the
// message and the ledger dump. The row holds functions instead of data because its database does
// not exist until the loop reaches it.
TEST(InvoiceCommandsTest, RefusalsAreReturnedWithTheirCodesAndWriteNothing) {
    using Setup = std::function<void(AppDatabase&)>;
    using Run = std::function<CommandResult<QString>(AppDatabase&)>;
    // code and message are compared exactly, so rewording a message in the commands means changing
    // it here too.
    struct Case {
        const char* name;
        Setup setup;
        Run run;
        const char* code;
        QString message;
    };
    // This helper and the ones below return a function that runs later, inside the loop. They
    // capture by value, since their own arguments are gone by then.
    const auto withInvoice = [](InvoiceEntry entry) {
        return [entry](AppDatabase& d) {
            InvoiceRepository(d).create(entry);
            CustomerRepository(d).create(customer(QStringLiteral("c1"), 30));
            // A second customer is present so that a sale can belong to someone other than the
            // customer of the invoice.
            CustomerRepository(d).create(customer(QStringLiteral("c2"), 30));
        };
    };
    // Adds the sale after the invoice and the customers, with its order and one line of 1000, so a
    // refusal cannot come from a missing record.
    const auto withSale = [withInvoice](InvoiceEntry entry, SaleEntry sale) {
        return [entry, sale, withInvoice](AppDatabase& d) {
            withInvoice(entry)(d);
            seedSale(d, sale, {saleLine(QStringLiteral("l1"), sale.id, 1000)});
        };
    };
    // Targets sale "s1", whether the setup stored it or not. Just the pointer to the invoice id is
    // captured, so pass a string literal, which lives as long as the program.
    const auto addSale = [](const char* invoiceId) {
        return [invoiceId](AppDatabase& d) {
            return run<AddSaleToInvoiceCommandExecutor>(
                d,
                AddSaleToInvoiceCommand{meta("add"), QString::fromLatin1(invoiceId), QStringLiteral("s1")});
        };
    };
    const auto issue = [](const char* invoiceId) {
        return [invoiceId](AppDatabase& d) {
            return run<IssueInvoiceCommandExecutor>(
                d, IssueInvoiceCommand{meta("issue"), QString::fromLatin1(invoiceId)});
        };
    };
    // The invoice date is fixed at kSaleTime; a row varies the customer and the due date around
    // it.
    const auto draft = [](const QString& customerId, const QDateTime& dueDate) {
        return [customerId, dueDate](AppDatabase& d) {
            return run<CreateInvoiceDraftCommandExecutor>(
                d, CreateInvoiceDraftCommand{meta("draft"), QStringLiteral("inv-new"), kSalesTenant,
                                             kSalesLocation, customerId, kSaleTime, dueDate});
        };
    };
    // Cash with cash management on, the combination that would also write a drawer movement if the
    // payment went through.
    const auto payOn = [](const char* invoiceId, qint64 amount) {
        return [invoiceId, amount](AppDatabase& d) {
            return pay(d, payment("pay", QString::fromLatin1(invoiceId), amount, FactuurBetaalwijze::contant,
                                  QStringLiteral("cash"), true));
        };
    };

    const QString s1 = QStringLiteral("s1");
    const auto issued = invoice(QStringLiteral("inv-1"), QStringLiteral("issued"), 1000, 0);
    const auto account = accountSale(s1, QStringLiteral("c1"));
    // From here on, copies of a valid account sale, each made unfit in one respect: not finalized,
    // paid at once instead of on account, or owned by customer "c2".
    auto openSale = account;
    openSale.status = QStringLiteral("open");
    auto cashSale = account;
    cashSale.settlementType = QStringLiteral("immediate");
    cashSale.paymentStatus = QStringLiteral("paid");
    cashSale.invoicePending = false;
    const auto otherCustomersSale = accountSale(s1, QStringLiteral("c2"));
    // Links the sale to a draft first, so that adding it to "inv-1" meets an existing link. The
    // command ids "first" and "add" differ, which makes the second a new command and not a repeat.
    // ASSERT_TRUE can be used here because the lambda returns void.
    const Setup alreadyLinked = [withSale, issued, account](AppDatabase& d) {
        withSale(issued, account)(d);
        InvoiceRepository(d).create(invoice(QStringLiteral("inv-2"), QStringLiteral("draft"), 0, 0));
        ASSERT_TRUE(
            run<AddSaleToInvoiceCommandExecutor>(
                d, AddSaleToInvoiceCommand{meta("first"), QStringLiteral("inv-2"), QStringLiteral("s1")})
                .isSuccess());
    };
    const QString noSales =
        QStringLiteral("Deze factuur is geannuleerd; er kunnen geen verkopen meer aan toegevoegd worden.");
    const QString notEligible = QStringLiteral(
        "Deze verkoop komt niet in aanmerking voor facturering (geen openstaande verkoop op rekening).");

    // Limits are tried at the smallest step: a due date one second before the invoice date, and
    // 601 cents where 1000 - 400 = 600 is open. A customer of two spaces counts as missing. A
    // draft and an invoice of 0 both answer invoice.already_paid to a payment of 100.
    const std::vector<Case> cases{
        {"draft without customer", [](AppDatabase&) {}, draft(QStringLiteral("  "), kSaleTime.addSecs(kDay)),
         "validation.required", QStringLiteral("Invoice customer is required.")},
        {"draft due a second early", [](AppDatabase&) {}, draft(QStringLiteral("c1"), kSaleTime.addSecs(-1)),
         "validation.invalid_date_range", QStringLiteral("Invoice due date cannot be before invoice date.")},
        {"add to unknown invoice", withSale(issued, account), addSale("inv-x"),
         "validation.related_record_not_found", QStringLiteral("Factuur niet gevonden.")},
        {"add to cancelled invoice",
         withSale(invoice(QStringLiteral("inv-1"), QStringLiteral("cancelled"), 1000, 0), account),
         addSale("inv-1"), "validation.invalid_state", noSales},
        {"add to paid invoice",
         withSale(invoice(QStringLiteral("inv-1"), QStringLiteral("paid"), 1000, 1000), account),
         addSale("inv-1"), "invoice.already_paid",
         QStringLiteral(
             "Deze factuur is al volledig betaald; er kunnen geen verkopen meer aan toegevoegd worden.")},
        {"add unknown sale", withInvoice(issued), addSale("inv-1"), "validation.related_record_not_found",
         QStringLiteral("Verkoop niet gevonden.")},
        {"add open sale", withSale(issued, openSale), addSale("inv-1"), "validation.invalid_state",
         QStringLiteral("Deze verkoop moet eerst afgerond zijn voordat hij gefactureerd kan worden.")},
        {"add cash sale", withSale(issued, cashSale), addSale("inv-1"), "validation.invalid_state",
         notEligible},
        {"add sale of another customer", withSale(issued, otherCustomersSale), addSale("inv-1"),
         "invoice.customer_mismatch",
         QStringLiteral("Deze verkoop hoort bij een andere klant dan de factuur.")},
        {"add a sale linked already", alreadyLinked, addSale("inv-1"), "validation.duplicate",
         QStringLiteral("Sale already linked to an invoice.")},
        {"issue unknown invoice", [](AppDatabase&) {}, issue("inv-x"), "validation.related_record_not_found",
         QStringLiteral("Factuur niet gevonden.")},
        {"issue an issued invoice", withInvoice(issued), issue("inv-1"), "validation.invalid_state",
         QStringLiteral("Alleen een conceptfactuur kan uitgegeven worden.")},
        {"pay unknown invoice", [](AppDatabase&) {}, payOn("inv-x", 100), "invoice.not_found",
         QStringLiteral("Factuur niet gevonden.")},
        {"pay a draft", withInvoice(invoice(QStringLiteral("inv-1"), QStringLiteral("draft"), 1000, 0)),
         payOn("inv-1", 100), "invoice.already_paid",
         QStringLiteral("Deze factuur staat al volledig betaald.")},
        {"pay a cancelled invoice",
         withInvoice(invoice(QStringLiteral("inv-1"), QStringLiteral("cancelled"), 1000, 0)),
         payOn("inv-1", 100), "invoice.cancelled", QStringLiteral("Deze factuur is geannuleerd.")},
        {"pay nothing", withInvoice(issued), payOn("inv-1", 0), "validation.invalid_amount",
         QStringLiteral("Bedrag moet groter dan nul zijn.")},
        {"pay a cent too much",
         withInvoice(invoice(QStringLiteral("inv-1"), QStringLiteral("partially_paid"), 1000, 400)),
         payOn("inv-1", 601), "invoice.amount_exceeds_open",
         QStringLiteral("Bedrag is hoger dan wat er nog openstaat.")},
        {"pay an invoice of 0", withInvoice(invoice(QStringLiteral("inv-1"), QStringLiteral("issued"), 0, 0)),
         payOn("inv-1", 100), "invoice.already_paid",
         QStringLiteral("Deze factuur staat al volledig betaald.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            c.setup(d);
            // Taken after the setup, which writes rows and, for the sale already linked, audit
            // events of its own.
            const QString before = ledgerText(d);
            const auto result = c.run(d);
            // Has to stop the row when the command succeeds, because error() is read next.
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
            EXPECT_EQ(result.error().message, c.message);
            // Refusals leave no trace in the audit events or the fiscal journal either, as both
            // are part of the dump.
            EXPECT_EQ(ledgerText(d), before);
        });
    }
}

// Starts each row from an invoice of 1000 with 400 paid, so 600 is open, and varies the amount,
// the way of paying and cash management.
TEST(InvoiceCommandsTest, PaymentsMoveTheStatusAndBookTheDrawerOnlyForCashAndCardWithCashManagement) {
    // An empty storedMethod or movement means that the payment must be stored without a method, or
    // that the drawer ledger must stay empty.
    struct Case {
        const char* name;
        qint64 amount;
        FactuurBetaalwijze via;
        bool kasbeheerAan;
        const char* status;
        std::optional<QString> storedMethod;
        std::optional<QString> movement;
    };
    // 400 + 600 = 1000 closes the invoice, 400 + 599 = 999 does not. The bank transfer is offered
    // method "m-1" as well, but has to be stored without it and without a drawer movement. Cash
    // with cash management off keeps its method and skips just the drawer.
    const std::vector<Case> cases{
        {"exactly the open amount", 600, FactuurBetaalwijze::contant, true, "paid", QStringLiteral("m-1"),
         QStringLiteral("invoice_cash_in")},
        {"a cent less", 599, FactuurBetaalwijze::pin, true, "partially_paid", QStringLiteral("m-1"),
         QStringLiteral("electronic_received_in")},
        {"bank transfer", 600, FactuurBetaalwijze::bank, true, "paid", std::nullopt, std::nullopt},
        {"cash without cash management", 100, FactuurBetaalwijze::contant, false, "partially_paid",
         QStringLiteral("m-1"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            // The 400 already paid exists only as a figure on the invoice, with no payment row
            // behind it. That is why the list below holds one payment, not two.
            InvoiceRepository(d).create(
                invoice(QStringLiteral("inv-1"), QStringLiteral("partially_paid"), 1000, 400));
            const auto result = pay(d, payment("pay-1", QStringLiteral("inv-1"), c.amount, c.via,
                                               QStringLiteral("m-1"), c.kasbeheerAan));
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            EXPECT_EQ(result.value(), QStringLiteral("pay-1"));
            const auto stored = InvoiceRepository(d).findById(QStringLiteral("inv-1"));
            EXPECT_EQ(stored->status, QString::fromLatin1(c.status));
            EXPECT_EQ(stored->paidCents, 400 + c.amount);
            const auto payments = InvoicePaymentRepository(d).listByInvoice(QStringLiteral("inv-1"));
            ASSERT_EQ(payments.size(), 1u);
            EXPECT_EQ(payments[0].paymentMethodId, c.storedMethod);
            const auto movements = drawerMovements(d);
            // Asserted before the element is read, and checked for the rows without a movement
            // too, where the list has to be empty.
            ASSERT_EQ(movements.size(), c.movement ? 1u : 0u);
            if (c.movement) {
                EXPECT_EQ(movements[0].transactionType, *c.movement);
            }
        });
    }
}

// The command id is already on a stored payment, while this bus has not handled it before. The
// match must therefore come from the payment row itself.
TEST(InvoiceCommandsTest, APaymentWhoseCommandIdIsStoredAlreadySucceedsWithoutWriting) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        InvoiceRepository(d).create(invoice(QStringLiteral("inv-1"), QStringLiteral("issued"), 1000, 0));
        InvoicePaymentEntry mirrored;
        // The row id differs from the command id "pay-1" on purpose, so that a lookup by row id
        // would find nothing and the payment would be booked twice.
        mirrored.id = QStringLiteral("mirrored");
        mirrored.tenantId = kSalesTenant;
        mirrored.invoiceId = QStringLiteral("inv-1");
        mirrored.customerId = QStringLiteral("c1");
        mirrored.amountCents = 300;
        mirrored.paidVia = QStringLiteral("cash");
        mirrored.receivedAt = kSaleTime;
        mirrored.commandId = QStringLiteral("pay-1");
        mirrored.createdAt = kSaleTime;
        ASSERT_TRUE(InvoicePaymentRepository(d).create(mirrored));
        // The invoice still shows 0 paid at this point, and the equal dumps below mean that it
        // stays so: the repeated payment does not correct the invoice either.
        const QString before = ledgerText(d);
        const auto result = pay(d, payment("pay-1", QStringLiteral("inv-1"), 300, FactuurBetaalwijze::contant,
                                           std::nullopt, true));
        ASSERT_TRUE(result.isSuccess());
        // The command id comes back as for a first payment, not "mirrored", so the caller cannot
        // tell the two situations apart from this value.
        EXPECT_EQ(result.value(), QStringLiteral("pay-1"));
        EXPECT_EQ(ledgerText(d), before);
    });
}

// Issues an empty draft next to invoices whose numbers may be in the way. Numbers have to be
// unique within a tenant; on a clash a newly drawn id supplies the next candidate.
TEST(InvoiceCommandsTest, IssuingNumbersTheInvoiceAndDrawsAgainOnACollision) {
    struct Case {
        const char* name;
        QString invoiceId;
        // Invoices stored before the draft, whose numbers it may run into.
        std::vector<InvoiceEntry> others;
        QString number;
    };
    const QString uuid = QStringLiteral("3f2a9c1e-7b4d-4e8a-9c2b-1d5e6f7a8b9c");
    // Holds the very number the draft would get, but under another tenant, so it must not cause a
    // redraw.
    auto foreignTenant = invoice(QStringLiteral("other-1"), QStringLiteral("issued"), 100, 0);
    foreignTenant.tenantId = QStringLiteral("tenant-2");
    foreignTenant.invoiceNumber = QStringLiteral("INV-3f2a9c1e");
    auto sameNumber = invoice(QStringLiteral("other-1"), QStringLiteral("issued"), 100, 0);
    sameNumber.invoiceNumber = QStringLiteral("INV-3f2a9c1e");
    // INV-b0000001 is what the first redraw yields with prefix "b", so this invoice forces a
    // second one.
    auto alsoTheRedraw = invoice(QStringLiteral("other-2"), QStringLiteral("issued"), 100, 0);
    alsoTheRedraw.invoiceNumber = QStringLiteral("INV-b0000001");
    // The part after "INV-" is the id up to eight characters: the UUID gives 3f2a9c1e and "abc" is
    // used whole. With 3f2a9c1e taken the number becomes b0000001, and with that taken as well
    // b0000002.
    const std::vector<Case> cases{
        {"uuid", uuid, {}, QStringLiteral("INV-3f2a9c1e")},
        {"eight characters", QStringLiteral("abcdefgh"), {}, QStringLiteral("INV-abcdefgh")},
        {"shorter", QStringLiteral("abc"), {}, QStringLiteral("INV-abc")},
        {"number used in another tenant", uuid, {foreignTenant}, QStringLiteral("INV-3f2a9c1e")},
        {"number taken", uuid, {sameNumber}, QStringLiteral("INV-b0000001")},
        {"number and first redraw taken", uuid, {sameNumber, alsoTheRedraw}, QStringLiteral("INV-b0000002")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            for (const auto& other : c.others)
                InvoiceRepository(d).create(other);
            InvoiceRepository(d).create(invoice(c.invoiceId, QStringLiteral("draft"), 0, 0));
            // Created anew for each row, so that the counter starts at 1. The expected numbers
            // also require the redraw to use the first id the command draws, ahead of an id for
            // anything else.
            HexIdSource ids(QStringLiteral("b"));
            const auto result =
                runWith<IssueInvoiceCommandExecutor>(d, ids, IssueInvoiceCommand{meta("issue"), c.invoiceId});
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            const auto issued = InvoiceRepository(d).findById(c.invoiceId);
            EXPECT_EQ(issued->status, QStringLiteral("issued"));
            EXPECT_EQ(issued->invoiceNumber, c.number);
            // No clock is passed to this executor; the time comes from the command metadata.
            EXPECT_EQ(issued->updatedAt, kNow);
            // No sales were added, so a draft with a total of 0 can be issued and stays at 0.
            EXPECT_EQ(issued->totalCents, 0);
        });
    }
}

namespace {

// A translation that never loads: the fiscal journal refuses to append.
class UnloadedTranslation final : public SatelliteIdTranslation {
public:
    bool isLoaded() const override { return false; }
    // Gives both ids back unchanged, so the refusal rests on isLoaded alone.
    TranslatedIds vertaal(const QString& tenantId, const QString& locationId) const override {
        return {tenantId, locationId};
    }
};

} // namespace

// The payment of 400 on an open 1000 is valid in itself, so the fiscal journal is the only thing
// standing in its way.
TEST(InvoiceCommandsTest, AFailingFiscalEntryUndoesThePaymentAndItsDrawerMovement) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        InvoiceRepository(d).create(invoice(QStringLiteral("inv-1"), QStringLiteral("issued"), 1000, 0));
        const QString before = ledgerText(d);
        // Set up by hand instead of through pay, which gives the fiscal service no translation and
        // would let the entry succeed.
        Bus bus(d);
        SequenceIdSource ids(QStringLiteral("pay"));
        UnloadedTranslation translation;
        // The service receives a pointer, so the translation is declared before it and outlives
        // it.
        FiscalJournalService fiscal(d, &translation, ids);
        FixedClock clock(kNow);
        CashDrawerLedgerRepository ledger(d, {}, clock, ids);
        RegisterInvoicePaymentCommandExecutor executor(d, fiscal, ledger, ids);
        const auto result =
            bus.handler.run(payment("pay-1", QStringLiteral("inv-1"), 400, FactuurBetaalwijze::contant,
                                    QStringLiteral("cash"), true),
                            executor, {.runInTransaction = true, .requireIdempotency = true});
        ASSERT_TRUE(result.isFailure());
        // The bus turns the exception from the journal into a failed result with this general
        // code, so callers check the result and need no catch of their own.
        EXPECT_EQ(result.error().code, QStringLiteral("runtime.unhandled_exception"));
        // Equal dumps show that the payment, the invoice status and paid amount, the drawer
        // movement and the audit event are rolled back as one. This depends on runInTransaction
        // being set in the call above.
        EXPECT_EQ(ledgerText(d), before);
    });
}

} // namespace invoice_commands_test
