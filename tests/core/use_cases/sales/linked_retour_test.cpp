/*
 * Runs the linked return command against a temporary database and checks what it leaves behind:
 * the return sale with negated lines and payment, the journal entry, the outbox event, the print
 * document, the audit events and the drawer movement. A seeded origin sale and a World of
 * recording fakes feed runRetour, which wires the executor and runs it in one transaction.
 * Refusals are checked by comparing a text of the affected tables before and after. One test first
 * finalizes an order and then returns it, so both commands must agree on amounts and keys. The
 * last tests call the amount and quantity helpers directly.
 */
#include "core/database/sql/connection.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace venquil;

namespace linked_retour_test {

using venquil::testing::Bus;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;
using venquil::testing::metadataFor;
using venquil::testing::TempAppDatabase;

namespace {

const QString kOrigin = QStringLiteral("origin-1");

// The main register's receipt numbers as this register sees them.
class FakeHubReceipts : public HubReceiptSequenceSource {
public:
    // Empty means the main register gave no answer. The executor then has to find a number by
    // itself, as ReceiptNumberComesFromTheMainRegisterOrTheOfflineSeries shows.
    std::optional<qint64> answer;
    std::optional<qint64> hubReceiptSequence(const QString&) override { return answer; }
};

class FakeSatellite : public SatelliteWithHubSource {
public:
    bool satellite = false;
    bool isSatelliteWithHub() override { return satellite; }
};

// Records what a return puts back into stock and can make that step fail. The finalize side is
// left empty, so a sale finalized in these tests adds nothing to booked.
class RecordingVoorraad : public VoorraadBoeking {
public:
    std::function<void(AppDatabase&)> onBoekTerug; // runs inside the job; may throw
    // Set by runRetour on each run, because the hook needs the database of the transaction it is
    // running in.
    AppDatabase* database = nullptr;
    std::vector<QHash<QString, qint64>> booked;
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList&, bool) override {}
    void boekTerug(const QString&, const QHash<QString, qint64>& quantities, const QString&) override {
        // Recorded before the hook runs, so the attempt is kept even when the hook throws.
        booked.push_back(quantities);
        if (onBoekTerug)
            onBoekTerug(*database);
    }
};

class RecordingPublisher : public PrintRequestPublisher {
public:
    std::vector<QString> published;
    void emitPrintRequested(const QString& documentId, bool) override { published.push_back(documentId); }
};

// Holds what must outlive a single run. The id sequence goes on counting across runs, so two
// commands on one database do not get the same generated ids.
struct World {
    FakeHubReceipts hub;
    FakeSatellite satellite;
    RecordingVoorraad voorraad;
    RecordingPublisher publisher;
    SequenceIdSource ids{QStringLiteral("id")};
    bool cashManagement = true;
};

SaleLineEntry soldLine(const char* id, const char* type, const char* name, double quantity, qint64 unitPrice,
                       qint64 total) {
    SaleLineEntry line;
    line.id = QString::fromLatin1(id);
    line.saleId = kOrigin;
    // Dropping the three characters "sl-" gives the order line its matching id: sl-cola comes from
    // ol-cola. The two must differ, because the return refers to the sale line in one place and to
    // the order line in another.
    line.sourceOrderLineId = QStringLiteral("ol-") + line.id.mid(3);
    line.lineType = QString::fromLatin1(type);
    line.name = QString::fromUtf8(name);
    line.quantity = quantity;
    line.unitPriceCents = unitPrice;
    line.totalCents = total;
    return line;
}

// Three cola at 2.50 VAT included (net 6.20), their deposit and a discount of 1.00 under the cola.
std::vector<SaleLineEntry> originLines() {
    // The quantities and prices include VAT, the totals do not: 3 × 250 = 750, and 750 / 1.21
    // rounds to 620. The discount of 100 becomes 83 net in the same way, and the deposit carries
    // no tax, so 45 is both its net and its gross amount.
    SaleLineEntry cola = soldLine("sl-cola", "product", "Cola", 3, 250, 620);
    cola.productId = QStringLiteral("p-cola");
    cola.taxRateId = QStringLiteral("tax-21");
    cola.revenueGroupId = QStringLiteral("rg-1");
    cola.taxRatePercentBasisPoints = 2100;
    SaleLineEntry deposit = soldLine("sl-dep", "deposit", "Statiegeld", 3, 15, 45);
    deposit.productId = QStringLiteral("p-dep");
    deposit.parentSaleLineId = cola.id;
    SaleLineEntry discount = soldLine("sl-disc", "discount", "Korting", 1, -100, -83);
    discount.parentSaleLineId = cola.id;
    discount.taxRateId = QStringLiteral("tax-21");
    discount.revenueGroupId = QStringLiteral("rg-1");
    discount.taxRatePercentBasisPoints = 2100;
    return {cola, deposit, discount};
}

SaleEntry originSale(const QString& id = kOrigin) {
    SaleEntry sale;
    sale.id = id;
    sale.tenantId = kSalesTenant;
    sale.locationId = kSalesLocation;
    sale.orderId = QStringLiteral("order-1");
    sale.customerId = QStringLiteral("cust-1");
    sale.orderTypeSnapshot = QStringLiteral("direct_sale");
    sale.salesChannelSnapshot = QStringLiteral("pos");
    sale.deviceNumber = 3;
    sale.deviceSequence = 41;
    sale.receiptNumber = 41;
    sale.status = QStringLiteral("finalized");
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    // The sum of the lines: 620 + 45 - 83 = 582 net and 130 - 17 = 113 tax, together 695. The
    // return must arrive at the same figures with the sign turned round.
    sale.subtotalCents = 582;
    sale.taxCents = 113;
    sale.totalCents = 695;
    sale.paidTotalCents = 695;
    sale.currencyCode = QStringLiteral("EUR");
    sale.createdByUserId = QStringLiteral("user-1");
    sale.createdAt = QDateTime(QDate(2025, 12, 14), QTime(18, 0), Qt::UTC);
    sale.version = 1;
    return sale;
}

// The finalized origin with its lines and payment, register number 3 and the receipt counter at 41.
void seedOrigin(AppDatabase& d) {
    SalesRepository sales(d);
    sales.createSale(originSale());
    for (const SaleLineEntry& line : originLines())
        sales.createSaleLine(line);
    sales.createSalePayment(SalePaymentEntry{QStringLiteral("pay-1"), kOrigin, QStringLiteral("cash"), 695,
                                             QStringLiteral("EUR"), QStringLiteral("recorded"),
                                             originSale().createdAt});
    DeviceReceiptSequenceRepository sequences(d);
    sequences.configureDeviceNumber(3, kSalesLocation);
    // With the counter at 41, equal to the origin's own number, the next receipt of this register
    // is 42.
    sequences.ensureAtLeast(kSalesLocation, 41);
}

// Builds the input the way the return rules do: absolute net total, the line's own id where there
// is no product, and 0 where there is no rate. An override of 0 means "keep the sold quantity".
// The override changes the quantity alone; the net total stays that of the full line, so partial
// returns made this way are for checking quantities and not amounts.
LinkedRetourLineInput inputOf(const SaleLineEntry& line, qint64 quantityOverride = 0) {
    LinkedRetourLineInput input;
    input.productId = line.productId.value_or(line.id);
    input.name = line.name;
    input.quantity = quantityOverride != 0 ? static_cast<double>(quantityOverride) : line.quantity;
    input.unitPriceCents = line.unitPriceCents;
    input.lineNetTotalCents = std::abs(line.totalCents);
    input.taxRatePercentBasisPoints = line.taxRatePercentBasisPoints.value_or(0);
    input.taxRateId = line.taxRateId;
    input.revenueGroupId = line.revenueGroupId;
    input.originSaleLineId = line.id;
    input.parentSaleLineId = line.parentSaleLineId;
    input.sourceOrderLineId = line.sourceOrderLineId;
    input.korting = line.lineType == QLatin1String("discount");
    input.statiegeld = line.lineType == QLatin1String("deposit");
    return input;
}

std::vector<LinkedRetourLineInput> allLines() {
    std::vector<LinkedRetourLineInput> inputs;
    for (const SaleLineEntry& line : originLines())
        inputs.push_back(inputOf(line));
    return inputs;
}

// A cash return of the whole origin without a tip. Tests change single fields of it, so each case
// differs from a working command in just the point it is about.
ExecuteLinkedRetourCommand retourCommand(const QString& commandId, const QString& retourSaleId,
                                         std::vector<LinkedRetourLineInput> lines = allLines()) {
    ExecuteLinkedRetourCommand command;
    command.metadata = metadataFor(commandId);
    // The blanks around the name are deliberate input: the payloads below must show it trimmed, as
    // "Anna".
    command.cashierDisplayName = QStringLiteral(" Anna ");
    command.deviceLabel = QStringLiteral("Kassa 3");
    command.retourSaleId = retourSaleId;
    command.originSaleId = kOrigin;
    command.originReceiptNumber = 41;
    command.originDeviceNumber = 3;
    command.orderId = QStringLiteral("order-1");
    command.tenantId = kSalesTenant;
    command.locationId = kSalesLocation;
    command.lines = std::move(lines);
    command.paymentMethodId = QStringLiteral("cash");
    command.paymentProvider = QStringLiteral("manual");
    command.currencyCode = QStringLiteral("EUR");
    command.retourReason = QStringLiteral("kapot");
    return command;
}

CommandResult<QString> runRetour(TempAppDatabase& db, World& world,
                                 const ExecuteLinkedRetourCommand& command) {
    return db.run([&](AppDatabase& d) {
        // Must come before the command runs, since the stock hook dereferences this pointer.
        world.voorraad.database = &d;
        Bus bus(d);
        FiscalJournalService fiscal(d, nullptr);
        CashDrawerLedgerRepository ledger(d);
        ExecuteLinkedRetourCommandExecutor executor(d,
                                                    {fiscal, world.hub, world.satellite, world.voorraad,
                                                     &world.publisher, &ledger, world.cashManagement},
                                                    world.ids);
        // The transaction is what lets a refusal or an escaped exception take back writes made
        // earlier in the command.
        return bus.handler.run(command, executor, {.runInTransaction = true});
    });
}

// Every row of the tables a return writes, as text: equal before and after means nothing was written.
QString retourTablesFingerprint(AppDatabase& d) {
    QString text;
    // The receipt counter is in the list too, so a refusal that used up a number would show as a
    // difference even when no sale was stored.
    for (const char* table :
         {"sales", "sale_lines", "sale_payments", "fiscal_journal_entries", "audit_events",
          "sync_event_outbox", "print_documents", "print_journal", "cash_drawer_sessions",
          "cash_drawer_transactions", "device_receipt_sequences"}) {
        // The fixed row order makes two readings of unchanged tables give the same text.
        sql::Statement st = d.connection().prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (st.step()) {
            text += QString::fromLatin1(table) + QLatin1Char(':');
            for (int column = 0; column < st.columnCount(); ++column)
                text += (st.isNull(column) ? QStringLiteral("NULL") : st.readText(column)) + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// One text column of the rows that match, in row order.
std::vector<QString> column(AppDatabase& d, const std::string& sql, const QString& argument = QString()) {
    sql::Statement st = d.connection().prepare(sql);
    // A null QString stands for "no parameter". An empty string that is not null would still be
    // bound.
    if (!argument.isNull())
        st.bindAll(argument);
    std::vector<QString> values;
    while (st.step())
        values.push_back(st.isNull(0) ? QStringLiteral("NULL") : st.readText(0));
    return values;
}

std::vector<QString> auditTypes(AppDatabase& d) {
    std::vector<QString> types;
    for (const auto& event : venquil::testing::auditEventsOf(d))
        types.push_back(event.type);
    return types;
}

QString canonical(const char* json) {
    // Parsing and writing again removes the line breaks and indentation of the literals below. The
    // order of the keys survives, so the comparisons made with this text also fix the order in
    // which a payload is written.
    return jsonText(Json::parse(json));
}

TEST(LinkedRetourTest, ReturnOfAWholeReceiptWritesTheReturnSaleAndItsDocuments) {
    TempAppDatabase db;
    World world;
    db.run(seedOrigin);

    const auto result =
        runRetour(db, world, retourCommand(QStringLiteral("cmd-r1"), QStringLiteral("retour-1")));
    ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString()
                                    << result.error().message.toStdString();
    // The command answers with the id of the return sale, which the caller chose beforehand.
    EXPECT_EQ(result.value(), QStringLiteral("retour-1"));

    db.run([&](AppDatabase& d) {
        SalesRepository sales(d);
        const auto sale = sales.findById(QStringLiteral("retour-1"));
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->saleType, SaleType::linked_retour);
        EXPECT_EQ(sale->correctionOriginSaleId, kOrigin);
        EXPECT_EQ(sale->orderId, QStringLiteral("order-1"));
        EXPECT_EQ(sale->customerId, QStringLiteral("cust-1"));
        // Receipt number and device sequence both move from 41 to 42, because this register
        // numbers its own receipts here. No series is stored for a number from the ordinary range.
        EXPECT_EQ(sale->receiptNumber, 42);
        EXPECT_EQ(sale->deviceSequence, 42);
        EXPECT_EQ(sale->receiptSeries, std::nullopt);
        EXPECT_EQ(sale->deviceNumber, 3);
        EXPECT_EQ(sale->status, QStringLiteral("finalized"));
        // Exactly the origin's 582, 113 and 695 with a minus sign. A rounding difference in one
        // line would leave the sale and its return unequal.
        EXPECT_EQ(sale->subtotalCents, -582);
        EXPECT_EQ(sale->taxCents, -113);
        EXPECT_EQ(sale->totalCents, -695);
        EXPECT_EQ(sale->paidTotalCents, -695);
        EXPECT_EQ(sale->createdByUserId, QStringLiteral("user-1"));

        const auto lines = sales.listSaleLines(QStringLiteral("retour-1"));
        ASSERT_EQ(lines.size(), 3u);
        struct Expected {
            const char* type;
            std::optional<QString> productId;
            double quantity;
            qint64 total;
            std::optional<qint64> basisPoints;
            const char* origin;
        };
        const std::vector<Expected> expected{
            {"normal", QStringLiteral("p-cola"), -3, -620, 2100, "sl-cola"},
            {"deposit", QStringLiteral("p-dep"), -3, -45, std::nullopt, "sl-dep"},
            {"discount", std::nullopt, -1, 83, 2100, "sl-disc"},
        };
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].lineType, QString::fromLatin1(expected[i].type));
            EXPECT_EQ(lines[i].productId, expected[i].productId);
            EXPECT_EQ(lines[i].quantity, expected[i].quantity);
            EXPECT_EQ(lines[i].totalCents, expected[i].total);
            EXPECT_EQ(lines[i].taxRatePercentBasisPoints, expected[i].basisPoints);
            // The column holds the id of the origin's sale line here, not of an order line. The
            // check on later returns relies on this link to add up what has already gone back.
            EXPECT_EQ(lines[i].sourceOrderLineId, QString::fromLatin1(expected[i].origin));
            // The return's rows do not repeat the tie between a line and its parent. The cloud
            // event below carries it in parentLineKey.
            EXPECT_EQ(lines[i].parentSaleLineId, std::nullopt);
        }

        const auto payments = sales.listSalePayments(QStringLiteral("retour-1"));
        ASSERT_EQ(payments.size(), 1u);
        EXPECT_EQ(payments[0].amountCents, -695);
        EXPECT_EQ(payments[0].paymentMethodId, QStringLiteral("cash"));
        EXPECT_EQ(payments[0].paymentStatus, QStringLiteral("completed"));

        EXPECT_EQ(column(d, "SELECT entry_type FROM fiscal_journal_entries WHERE sale_id = ?",
                         QStringLiteral("retour-1")),
                  std::vector<QString>{QStringLiteral("sale_linked_retour_issued")});
        // The journal holds the amounts of the return together with the number and register of the
        // origin, so an entry can be traced to its receipt without reading the sale.
        EXPECT_EQ(column(d, "SELECT payload_json FROM fiscal_journal_entries"),
                  std::vector<QString>{canonical(R"({"retourSaleId":"retour-1","retourReceiptNumber":42,
                    "originSaleId":"origin-1","originReceiptNumber":41,"originDeviceNumber":3,"amountCents":-695,
                    "subtotalCents":-582,"taxCents":-113,"currencyCode":"EUR","paymentMethodId":"cash",
                    "paymentProvider":"manual","retourReason":"kapot","actorId":"user-1","deviceId":"device-1",
                    "tenantId":"tenant-1","locationId":"loc-1"})")});

        // The command id serves as the idempotency key, which ties the event to the one command
        // that caused it.
        EXPECT_EQ(column(d, "SELECT event_type || ' v' || event_version || ' ' || idempotency_key "
                            "FROM sync_event_outbox"),
                  std::vector<QString>{QStringLiteral("sale.finalized v2 cmd-r1")});
        // The tax base is -537, from -620 + 83; the deposit of -45 stays outside it, as
        // taxesExcludeOutOfScope says. The subtotal of -582 does include the deposit. Each line
        // also has a gross amount, -750 for the cola and +100 for the discount, and originLineKey
        // names the order line where lineKey names the sale line.
        EXPECT_EQ(column(d, "SELECT payload_json FROM sync_event_outbox"),
                  std::vector<QString>{canonical(R"({"saleId":"retour-1","receiptNumber":42,"deviceNumber":3,
                    "deviceSequence":42,"orderId":"order-1","saleType":"linked_retour",
                    "correctionOriginSaleId":"origin-1","correctionOriginReceiptNumber":41,
                    "correctionOriginDeviceNumber":3,"retourReason":"kapot",
                    "totals":{"subtotalCents":-582,"taxCents":-113,"totalCents":-695,"currencyCode":"EUR"},
                    "taxes":[{"taxRateId":"tax-21","taxRatePercentBasisPoints":2100,"baseCents":-537,"taxCents":-113}],
                    "taxesExcludeOutOfScope":true,
                    "payments":[{"paymentMethodId":"cash","amountCents":-695,"currencyCode":"EUR",
                      "paymentProviderId":"manual"}],
                    "createdAt":"2025-12-15T09:22:07.000Z","cashier":{"userId":"user-1","displayName":"Anna"},
                    "deviceLabel":"Kassa 3","deviceId":"device-1","customerId":"cust-1",
                    "order":{"orderType":"direct_sale","salesChannel":"pos"},
                    "settlement":{"settlementType":"immediate","paymentStatus":"paid","paidTotalCents":-695,
                      "changeCents":0,"tipCents":0,"cashbackCents":0,"settlementDifferenceCents":0,"roundingCents":0},
                    "lines":[
                      {"lineKey":"sl-cola","originLineKey":"ol-cola","productId":"p-cola","name":"Cola",
                       "quantity":-3.0,"unitPriceCents":250,"revenueGroupId":"rg-1","lineTotalCents":-620,
                       "lineGrossCents":-750,"lineType":"product","taxRatePercentBasisPoints":2100},
                      {"lineKey":"sl-dep","parentLineKey":"sl-cola","originLineKey":"ol-dep","productId":"p-dep",
                       "name":"Statiegeld","quantity":-3.0,"unitPriceCents":15,"revenueGroupId":null,
                       "lineTotalCents":-45,"lineGrossCents":-45,"lineType":"deposit","taxRatePercentBasisPoints":0},
                      {"lineKey":"sl-disc","parentLineKey":"sl-cola","originLineKey":"ol-disc","productId":null,
                       "name":"Korting","quantity":-1.0,"unitPriceCents":-100,"revenueGroupId":"rg-1",
                       "lineTotalCents":83,"lineGrossCents":100,"lineType":"discount",
                       "taxRatePercentBasisPoints":2100}]})")});

        // Looked up by the return's id, so the document is known to belong to this sale. Its
        // generated id is then used to check the print journal and the publisher.
        const std::vector<QString> documentIds =
            column(d, "SELECT id FROM print_documents WHERE type = 'retour_receipt' AND reference_id = ?",
                   QStringLiteral("retour-1"));
        ASSERT_EQ(documentIds.size(), 1u);
        const QString printPayload = column(d, "SELECT payload_json FROM print_documents")[0];
        EXPECT_EQ(printPayload, canonical(R"({"documentType":"retour_receipt","saleId":"retour-1",
            "retourReceiptNumber":42,"deviceNumber":3,"originReceiptNumber":41,"originDeviceNumber":3,
            "createdAt":"2025-12-15T09:22:07.000Z","tenantId":"tenant-1","locationId":"loc-1",
            "cashierUserId":"user-1","cashier":{"displayName":"Anna"},"deviceLabel":"Kassa 3",
            "paymentMethodId":"cash","paymentProvider":"manual","totalCents":-695,"currencyCode":"EUR",
            "retourReason":"kapot","lines":[
              {"productId":"p-cola","name":"Cola","quantity":-3.0,"unitPriceCents":250,"totalCents":-620,
               "taxRatePercentBasisPoints":2100,"revenueGroupId":"rg-1","lineType":"product"},
              {"productId":"p-dep","name":"Statiegeld","quantity":-3.0,"unitPriceCents":15,"totalCents":-45,
               "onderArtikel":true,"taxRatePercentBasisPoints":0,"revenueGroupId":null,"lineType":"deposit"},
              {"productId":"sl-disc","name":"Korting","quantity":-1.0,"unitPriceCents":-100,"totalCents":83,
               "korting":true,"onderArtikel":true,"taxRatePercentBasisPoints":2100,"revenueGroupId":"rg-1",
               "lineType":"discount"}],
            "totals":{"subtotalCents":-582,"taxCents":-113,"totalCents":-695,"currencyCode":"EUR"},
            "taxes":[{"taxRateId":"tax-21","taxRatePercentBasisPoints":2100,"baseCents":-537,"taxCents":-113}],
            "taxesExcludeOutOfScope":true,
            "payments":[{"paymentMethodId":"cash","amountCents":-695,"currencyCode":"EUR",
              "paymentProviderId":"manual"}],
            "settlement":{"settlementType":"immediate","paymentStatus":"paid","paidTotalCents":-695,
              "changeCents":0,"tipCents":0,"cashbackCents":0,"settlementDifferenceCents":0,"roundingCents":0}})"));
        // The journal row must carry the hash of the payload as it was stored, so the expected
        // value is worked out from the text read back. Printing has not been tried yet: pending,
        // with 0 attempts.
        EXPECT_EQ(
            column(d,
                   "SELECT status || ' ' || attempts || ' ' || hash FROM print_journal WHERE document_id = ?",
                   documentIds[0]),
            std::vector<QString>{QStringLiteral("pending 0 ") + printPayloadHash(printPayload)});
        // The one document is published once, under the id it has in the database.
        EXPECT_EQ(world.publisher.published, documentIds);

        EXPECT_EQ(auditTypes(d), std::vector<QString>{QStringLiteral("sale.linked_retour_created")});
        const Json audit = venquil::testing::auditEventsOf(d)[0].payload;
        EXPECT_EQ(audit["deviceSequence"], 42);
        EXPECT_EQ(audit["amountCents"], -695);
        // A tip of zero is left out of the audit event rather than written as 0.
        EXPECT_FALSE(audit.contains("tipCents"));
        EXPECT_EQ(audit["lines"][2]["korting"], true);
        // The audit event shows the line as it was asked for, with the unsigned net total, and not
        // the signed amount that was booked.
        EXPECT_EQ(audit["lines"][2]["lineNetTotalCents"], 83);

        // A cash payout is booked as a negative sale_cash_in, so it lowers the same total the sale
        // had raised. Its key is the command id with the movement type behind it, which keeps it
        // apart from other movements of the same command.
        EXPECT_EQ(column(d,
                         "SELECT transaction_type || ' ' || delta_cents || ' ' || idempotency_key || ' ' || "
                         "sale_id FROM cash_drawer_transactions"),
                  std::vector<QString>{QStringLiteral("sale_cash_in -695 cmd-r1:sale_cash_in retour-1")});
    });

    ASSERT_EQ(world.voorraad.booked.size(), 1u);
    const QHash<QString, qint64> stock{{QStringLiteral("p-cola"), 3}, {QStringLiteral("p-dep"), 3}};
    EXPECT_EQ(world.voorraad.booked[0], stock);
}

TEST(LinkedRetourTest, PayoutLeavesTheDrawerInCashAndTheMethodsElectronicTotalOtherwise) {
    struct Case {
        const char* name;
        const char* methodId;
        // When a record exists its behavior decides, whatever the method id says; without one the
        // id "cash" means cash and "pin" means electronic. The last two records show this:
        // "contant" counts as cash, and a method with id "cash" but behavior "card" counts as
        // electronic.
        std::optional<QString> methodBehavior; // a stored payment method record
        const char* provider;
        qint64 tip;
        std::optional<QString> refundTransactionId;
        qint64 payment;
        std::vector<QString> drawer;
        std::optional<QString> reference;
        bool cashManagement = true;
    };
    const QString ref =
        QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":"m-1","refundTransactionId":"r-9"})");
    // The tip is paid out on top of the goods: -695 - 150 = -845 for the payment and the drawer,
    // while the sale total stays -695. With cash management off the cash payout is stored as a
    // payment but makes no drawer movement.
    const std::vector<Case> cases{
        {"cash with tip",
         "cash",
         std::nullopt,
         "manual",
         150,
         std::nullopt,
         -845,
         {QStringLiteral("sale_cash_in -845 cash")},
         {}},
        {"card refund",
         "pin",
         std::nullopt,
         "multisafepay",
         0,
         QStringLiteral("r-9"),
         -695,
         {QStringLiteral("electronic_received_in -695 pin")},
         ref},
        {"cash method record",
         "contant",
         QStringLiteral("cash"),
         "manual",
         0,
         std::nullopt,
         -695,
         {QStringLiteral("sale_cash_in -695 contant")},
         {}},
        {"card method record",
         "cash",
         QStringLiteral("card"),
         "manual",
         0,
         std::nullopt,
         -695,
         {QStringLiteral("electronic_received_in -695 cash")},
         {}},
        {"cash without cash management",
         "cash",
         std::nullopt,
         "manual",
         0,
         std::nullopt,
         -695,
         {},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        World world;
        world.cashManagement = c.cashManagement;
        db.run([&](AppDatabase& d) {
            seedOrigin(d);
            // Without this record the method is known by its id alone, which is the situation of
            // the cases that leave the behavior empty.
            if (c.methodBehavior) {
                PaymentMethodEntry method;
                method.id = QString::fromLatin1(c.methodId);
                method.tenantId = kSalesTenant;
                method.name = QStringLiteral("Methode");
                method.behavior = *c.methodBehavior;
                method.isActive = true;
                method.version = 1;
                method.createdAt = originSale().createdAt;
                method.updatedAt = originSale().createdAt;
                PaymentMethodRepository(d).create(method);
            }
        });
        ExecuteLinkedRetourCommand command =
            retourCommand(QStringLiteral("cmd-pay"), QStringLiteral("retour-p"));
        command.paymentMethodId = QString::fromLatin1(c.methodId);
        command.paymentProvider = QString::fromLatin1(c.provider);
        command.tipCents = c.tip;
        // Both refund ids are set together. The reference in the payloads is built from the
        // provider and these two.
        if (c.refundTransactionId) {
            command.mspMerchantOrderId = QStringLiteral("m-1");
            command.mspRefundTransactionId = c.refundTransactionId;
        }
        ASSERT_TRUE(runRetour(db, world, command).isSuccess());
        db.run([&](AppDatabase& d) {
            const auto sale = SalesRepository(d).findById(QStringLiteral("retour-p"));
            EXPECT_EQ(sale->paidTotalCents, c.payment);
            // The command takes the tip as a positive amount and the sale stores it negated, like
            // the other amounts of a return.
            EXPECT_EQ(sale->tipCents, -c.tip);
            EXPECT_EQ(sale->totalCents, -695);
            EXPECT_EQ(SalesRepository(d).listSalePayments(QStringLiteral("retour-p"))[0].amountCents,
                      c.payment);
            EXPECT_EQ(column(d, "SELECT transaction_type || ' ' || delta_cents || ' ' || payment_method_id "
                                "FROM cash_drawer_transactions"),
                      c.drawer);

            const Json cloud =
                Json::parse(column(d, "SELECT payload_json FROM sync_event_outbox")[0].toStdString());
            EXPECT_EQ(cloud["settlement"]["tipCents"], -c.tip);
            EXPECT_EQ(cloud["payments"][0]["amountCents"], c.payment);
            const Json print =
                Json::parse(column(d, "SELECT payload_json FROM print_documents")[0].toStdString());
            const Json fiscal =
                Json::parse(column(d, "SELECT payload_json FROM fiscal_journal_entries")[0].toStdString());
            // The journal amount leaves the tip out; a tip has a key of its own, present only when
            // there is one.
            EXPECT_EQ(fiscal["amountCents"], -695);
            EXPECT_EQ(fiscal.contains("tipCents"), c.tip != 0);
            if (c.reference) {
                // The reference is a JSON text held as a string value, not a nested object, so it
                // is compared as one string.
                EXPECT_EQ(cloud["payments"][0]["providerExternalReferenceJson"], Json(*c.reference));
                EXPECT_EQ(print["providerExternalReferenceJson"], Json(*c.reference));
                EXPECT_EQ(fiscal["mspRefundTransactionId"], "r-9");
            } else {
                EXPECT_FALSE(cloud["payments"][0].contains("providerExternalReferenceJson"));
                EXPECT_FALSE(print.contains("providerExternalReferenceJson"));
            }
        });
    }
}

// The number is chosen in three steps: a usable answer of the main register, then, for a satellite
// without an answer, a series of its own, and otherwise this register's counter.
TEST(LinkedRetourTest, ReceiptNumberComesFromTheMainRegisterOrTheOfflineSeries) {
    struct Case {
        const char* name;
        bool satellite;
        std::optional<qint64> hubAnswer;
        qint64 number;
        bool kassa;
    };
    // An answer of 57 is taken as it is. A satellite without an answer starts at 1 in the "kassa"
    // series, so its numbers cannot be confused with those of the main register. The answer -5 is
    // out of range and is treated as no answer, which brings a standalone register to 42.
    const std::vector<Case> cases{
        {"standalone", false, std::nullopt, 42, false},
        {"main register answers", true, 57, 57, false},
        {"satellite without answer", true, std::nullopt, 1, true},
        {"main register answers out of range", false, -5, 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        World world;
        world.satellite.satellite = c.satellite;
        world.hub.answer = c.hubAnswer;
        db.run(seedOrigin);
        ExecuteLinkedRetourCommand command =
            retourCommand(QStringLiteral("cmd-n"), QStringLiteral("retour-n"));
        // The origin has a series in all four cases. This shows that the origin's series and that
        // of the return are written independently of each other.
        command.originReceiptSeries = QStringLiteral("kassa");
        ASSERT_TRUE(runRetour(db, world, command).isSuccess());
        db.run([&](AppDatabase& d) {
            const auto sale = SalesRepository(d).findById(QStringLiteral("retour-n"));
            EXPECT_EQ(sale->receiptNumber, c.number);
            EXPECT_EQ(sale->receiptSeries,
                      c.kassa ? std::optional<QString>(QStringLiteral("kassa")) : std::nullopt);
            const Json cloud =
                Json::parse(column(d, "SELECT payload_json FROM sync_event_outbox")[0].toStdString());
            const Json fiscal =
                Json::parse(column(d, "SELECT payload_json FROM fiscal_journal_entries")[0].toStdString());
            const Json print =
                Json::parse(column(d, "SELECT payload_json FROM print_documents")[0].toStdString());
            const Json audit = venquil::testing::auditEventsOf(d)[0].payload;
            EXPECT_EQ(cloud["receiptNumber"], c.number);
            // The key is left out for an ordinary number instead of being written as null, in the
            // event as well as in the journal, print and audit payloads.
            EXPECT_EQ(cloud.contains("receiptSeries"), c.kassa);
            EXPECT_EQ(fiscal.contains("retourReceiptSeries"), c.kassa);
            EXPECT_EQ(print.contains("retourReceiptSeries"), c.kassa);
            EXPECT_EQ(audit.contains("retourReceiptSeries"), c.kassa);
            EXPECT_EQ(cloud["correctionOriginReceiptSeries"], "kassa");
            EXPECT_EQ(fiscal["originReceiptSeries"], "kassa");
        });
    }
}

TEST(LinkedRetourTest, LaterReturnsTakeOnlyWhatIsLeft) {
    TempAppDatabase db;
    World world;
    db.run(seedOrigin);
    const SaleLineEntry cola = originLines()[0];

    struct Step {
        const char* commandId;
        qint64 quantity;
        std::optional<QString> refusal;
    };
    // Three cola were sold. The first step takes 2, so 1 is left and asking for 2 is refused. The
    // third step takes that last one, after which the refusal has a different text, because there
    // is no remainder to name.
    const std::vector<Step> steps{
        {"cmd-a", 2, std::nullopt},
        {"cmd-b", 2, QStringLiteral("Van Cola kan nog maar 1 terug.")},
        {"cmd-c", 1, std::nullopt},
        {"cmd-d", 1,
         QStringLiteral("Deze bon is al teruggeboekt (Cola). Er kan niet meer terug dan er verkocht is.")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.commandId);
        // Read again at each step, since the accepted returns in between change the tables.
        const QString before = db.run(retourTablesFingerprint);
        const auto result =
            runRetour(db, world,
                      retourCommand(QString::fromLatin1(step.commandId),
                                    QStringLiteral("r-") + QString::fromLatin1(step.commandId),
                                    {inputOf(cola, step.quantity)}));
        if (!step.refusal) {
            EXPECT_TRUE(result.isSuccess());
            // An accepted step has nothing more to compare here. Its effect shows in what the next
            // step may still take.
            continue;
        }
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, QStringLiteral("retour.exceeds_sold"));
        EXPECT_EQ(result.error().message, *step.refusal);
        EXPECT_EQ(db.run(retourTablesFingerprint), before);
        // Callers make the same check before they run the command.
        EXPECT_EQ(db.run([&](AppDatabase& d) {
            SalesRepository sales(d);
            return retourBovenVerkochtMelding(kOrigin, {inputOf(cola, step.quantity)}, sales);
        }),
                  step.refusal);
    }
    // Two of the four attempts were stored, which shows that the refused ones left no return sale
    // behind.
    EXPECT_EQ(
        db.run([](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(kOrigin).size(); }),
        2u);
}

TEST(LinkedRetourTest, RefusalsWriteNothing) {
    using Change = std::function<void(ExecuteLinkedRetourCommand&)>;
    using Setup = std::function<void(AppDatabase&)>;
    // The change is applied to the command and the setup to the database; either may be empty. The
    // setup runs after the origin is seeded, so it can replace what was seeded.
    struct Case {
        const char* name;
        Change change;
        Setup setup;
        const char* code;
        const char* message;
    };
    // An origin of another register as the main register sends it.
    const auto remote = [](std::function<void(SaleEntry&, std::vector<SaleLineEntry>&)> spoil) {
        return [spoil](ExecuteLinkedRetourCommand& c) {
            c.originSaleId = QStringLiteral("remote-1");
            SaleEntry sale = originSale(QStringLiteral("remote-1"));
            std::vector<SaleLineEntry> lines = originLines();
            spoil(sale, lines);
            c.originSale = sale;
            c.soldLines = lines;
        };
    };
    const auto saleWith = [](const char* id, const char* status, SaleType type) {
        // Capturing the two char pointers by value is enough, because the callers pass string
        // literals, which live as long as the program.
        return [=](AppDatabase& d) {
            SaleEntry sale = originSale(QString::fromLatin1(id));
            sale.status = QString::fromLatin1(status);
            sale.saleType = type;
            SalesRepository(d).createSale(sale);
        };
    };
    const char* invalidOrigin = "De gegevens van de originele bon zijn ongeldig.";
    // The first cases spoil the origin or the lines, the middle ones the tip and the data of an
    // origin sent along, and the last two the register number. In each the rest of the command is
    // in order, so the code also shows which check has answered.
    const std::vector<Case> cases{
        {"origin unknown",
         [](auto& c) { c.originSaleId = QStringLiteral("nope"); },
         {},
         "retour.origin_sale_not_found",
         "Originele bon niet gevonden."},
        {"origin not finalized", [](auto& c) { c.originSaleId = QStringLiteral("open-1"); },
         saleWith("open-1", "open", SaleType::normal), "retour.origin_sale_not_finalized",
         "Originele bon is niet gefinaliseerd."},
        {"return of a return", [](auto& c) { c.originSaleId = QStringLiteral("old-retour"); },
         saleWith("old-retour", "finalized", SaleType::linked_retour), "retour.origin_is_retour",
         "Een retourbon kan niet opnieuw worden teruggeboekt."},
        {"no lines", [](auto& c) { c.lines.clear(); }, {}, "retour.no_lines", "Geen retourregels opgegeven."},
        {"line of another receipt",
         [](auto& c) { c.lines[1].originSaleLineId = QStringLiteral("sl-other"); },
         {},
         "retour.line_not_in_origin",
         "Deze regel hoort niet bij de originele bon (Statiegeld)."},
        {"quantity not a number",
         [](auto& c) { c.lines[0].quantity = std::numeric_limits<double>::quiet_NaN(); },
         {},
         "retour.invalid_line",
         "Ongeldige retourregel (Cola)."},
        {"more than sold on a first return",
         [](auto& c) { c.lines[0].quantity = 4; },
         {},
         "retour.exceeds_sold",
         "Van Cola kan nog maar 3 terug."},
        {"same line twice",
         [](auto& c) {
             // The two copies are made before the vector is overwritten, so reading from c.lines
             // on the right is sound. Each line asks for all 3: the first uses up what was sold
             // and the second finds nothing left, though no earlier return is stored.
             c.lines = {c.lines[0], c.lines[0]};
         },
         {},
         "retour.exceeds_sold",
         "Deze bon is al teruggeboekt (Cola). Er kan niet meer terug dan er verkocht is."},
        {"tip out of range",
         [](auto& c) { c.tipCents = std::numeric_limits<qint64>::min(); },
         {},
         "retour.invalid_tip",
         "Ongeldig fooibedrag voor de retour."},
        {"origin receipt number negative",
         [](auto& c) { c.originReceiptNumber = -1; },
         {},
         "retour.invalid_origin_data",
         invalidOrigin},
        {"remote origin with negative receipt number",
         remote([](auto& s, auto&) { s.receiptNumber = -5; }),
         {},
         "retour.invalid_origin_data",
         invalidOrigin},
        {"remote origin with huge total",
         remote([](auto& s, auto&) { s.totalCents = 1'000'000'000'000'000; }),
         {},
         "retour.invalid_origin_data",
         invalidOrigin},
        {"remote sold line quantity infinite",
         remote([](auto&, auto& l) { l[0].quantity = std::numeric_limits<double>::infinity(); }),
         {},
         "retour.invalid_origin_data",
         invalidOrigin},
        {"remote origin under another id",
         remote([](auto& s, auto&) { s.id = QStringLiteral("other"); }),
         {},
         "retour.invalid_origin_data",
         invalidOrigin},
        {"remote origin without sold lines",
         [&](auto& c) {
             // Starts from an undamaged remote origin and then removes the sold lines. Nothing is
             // stored for remote-1 either, so the first line, the cola, already has no origin to
             // belong to.
             remote([](auto&, auto&) {})(c);
             c.soldLines.reset();
         },
         {},
         "retour.line_not_in_origin",
         "Deze regel hoort niet bij de originele bon (Cola)."},
        {"register number 0",
         {},
         [](AppDatabase& d) { DeviceReceiptSequenceRepository(d).configureDeviceNumber(0, kSalesLocation); },
         "receipt.device_number_not_configured",
         "Kassa-nummer (001–999) is niet geconfigureerd. Stel het in bij de kassainstellingen."},
        {"register number 1000",
         {},
         [](AppDatabase& d) {
             DeviceReceiptSequenceRepository(d).configureDeviceNumber(1000, kSalesLocation);
         },
         "receipt.device_number_not_configured",
         "Kassa-nummer (001–999) is niet geconfigureerd. Stel het in bij de kassainstellingen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        World world;
        db.run([&](AppDatabase& d) {
            seedOrigin(d);
            if (c.setup)
                c.setup(d);
        });
        ExecuteLinkedRetourCommand command =
            retourCommand(QStringLiteral("cmd-x"), QStringLiteral("retour-x"));
        if (c.change)
            c.change(command);
        // Taken after the setup, because the extra sale or the changed register number belongs to
        // the starting state.
        const QString before = db.run(retourTablesFingerprint);
        const auto result = runRetour(db, world, command);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
        // The messages are read as UTF-8 because one of them has a dash that Latin-1 cannot
        // represent. The codes are plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
        EXPECT_EQ(db.run(retourTablesFingerprint), before);
        // The publisher and the stock lie outside the tables compared above, so they are checked
        // separately.
        EXPECT_TRUE(world.publisher.published.empty());
        EXPECT_TRUE(world.voorraad.booked.empty());
    }
}

TEST(LinkedRetourTest, ReceiptOfAnotherRegisterIsCheckedAgainstTheLinesItCameWith) {
    TempAppDatabase db;
    World world;
    db.run(seedOrigin);
    ExecuteLinkedRetourCommand command =
        retourCommand(QStringLiteral("cmd-remote"), QStringLiteral("retour-rm"));
    // This id is not in the database. The command can succeed only by using the sale and the lines
    // that came with it.
    command.originSaleId = QStringLiteral("remote-1");
    command.originSale = originSale(QStringLiteral("remote-1"));
    // A different customer from the one on the stored origin, so the check below tells which of
    // the two sales was used.
    command.originSale->customerId = QStringLiteral("cust-remote");
    command.soldLines = originLines();
    ASSERT_TRUE(runRetour(db, world, command).isSuccess());
    db.run([](AppDatabase& d) {
        const auto sale = SalesRepository(d).findById(QStringLiteral("retour-rm"));
        EXPECT_EQ(sale->correctionOriginSaleId, QStringLiteral("remote-1"));
        EXPECT_EQ(sale->customerId, QStringLiteral("cust-remote"));
    });
}

TEST(LinkedRetourTest, SideStepsThatFailLeaveOnlyAnAuditEvent) {
    struct Case {
        const char* name;
        // Without its table the insert of that step fails. The rows already written in the
        // transaction stay valid, which lets the command carry on.
        const char* droppedTable; // makes its step fail
        bool stockThrows;
        std::vector<QString> audit;
        bool outboxRow;
        bool printDocument;
        std::optional<QString> targetId;
    };
    // The order of the audit events shows the order of the steps: an outbox failure is noted
    // before the event for the return itself, a print failure after it. A failing stock step adds
    // no event of its own. The sale is stored in all four cases.
    const std::vector<Case> cases{
        {"outbox fails",
         "sync_event_outbox",
         false,
         {QStringLiteral("sync.sale_finalized_outbox_enqueue_failed"),
          QStringLiteral("sale.linked_retour_created")},
         false,
         true,
         {}},
        {"print fails",
         "print_documents",
         false,
         {QStringLiteral("sale.linked_retour_created"),
          QStringLiteral("retour_receipt.print_enqueue_failed")},
         true,
         false,
         {}},
        {"stock fails", nullptr, true, {QStringLiteral("sale.linked_retour_created")}, true, true, {}},
        {"receipt printer routed",
         nullptr,
         false,
         {QStringLiteral("sale.linked_retour_created")},
         true,
         true,
         QStringLiteral("vqnet__bon_1__rcpt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        World world;
        db.run([&](AppDatabase& d) {
            seedOrigin(d);
            // Builds one network printer and makes it the receipt printer. The target id in the
            // document is derived from the printer's id, with the blank replaced: "bon 1" becomes
            // vqnet__bon_1__rcpt.
            if (c.targetId) {
                NetworkPrinterRoutingConfigV2 routing;
                NetworkPrinterSlotV1 printer;
                printer.id = QStringLiteral("bon 1");
                printer.host = QStringLiteral("192.168.1.50");
                printer.port = 9100;
                routing.printers = {printer};
                routing.receiptPrinterId = printer.id;
                PrintRoutingSettingEntry settings;
                settings.id = PrintRoutingSettingsRepository::kDefaultId();
                settings.updatedAt = originSale().createdAt;
                settings.extendedRoutingJson = routing.encode();
                PrintRoutingSettingsRepository(d).upsert(settings);
            }
            // Done last in the setup, so the seeding before it can still use the whole schema.
            if (c.droppedTable)
                d.connection().exec(std::string("DROP TABLE ") + c.droppedTable);
        });
        // An ordinary exception from the stock step must not cost the customer the return: the
        // command still succeeds and the other steps are carried out.
        if (c.stockThrows)
            world.voorraad.onBoekTerug = [](AppDatabase&) { throw std::runtime_error("voorraad weg"); };
        ASSERT_TRUE(runRetour(db, world, retourCommand(QStringLiteral("cmd-s"), QStringLiteral("retour-s")))
                        .isSuccess());
        db.run([&](AppDatabase& d) {
            EXPECT_EQ(auditTypes(d), c.audit);
            EXPECT_EQ(SalesRepository(d).findById(QStringLiteral("retour-s")).has_value(), true);
            // Asked only when the table is still there, because a query on a dropped table would
            // fail by itself.
            if (c.outboxRow) {
                EXPECT_EQ(column(d, "SELECT count(*) FROM sync_event_outbox"),
                          std::vector<QString>{QStringLiteral("1")});
            }
            if (c.printDocument) {
                const Json print =
                    Json::parse(column(d, "SELECT payload_json FROM print_documents")[0].toStdString());
                EXPECT_EQ(print.contains("targetId"), c.targetId.has_value());
                if (c.targetId) {
                    EXPECT_EQ(print["targetId"], Json(*c.targetId));
                }
                // The target comes first in the payload when there is one. This holds only because
                // the JSON type keeps keys in the order in which they were added; sorted keys
                // would put "cashier" in front.
                EXPECT_EQ(print.begin().key(), c.targetId ? "targetId" : "documentType");
            }
        });
        // No document means no request to print, so the publisher cannot be sent an id that does
        // not exist.
        EXPECT_EQ(world.publisher.published.size(), c.printDocument ? 1u : 0u);
        // The name is turned into a std::string because comparing two char pointers would compare
        // addresses and not text.
        if (std::string(c.name) == "outbox fails") {
            const auto event = db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d)[0]; });
            // The event names the sale and the command, which is enough to find out later which
            // return did not reach the outbox.
            EXPECT_EQ(event.payload["entityId"], "retour-s");
            EXPECT_EQ(event.payload["failureCode"], "sync.non_blocking_enqueue");
            EXPECT_EQ(event.payload["commandId"], "cmd-s");
        }
    }
}

TEST(LinkedRetourTest, SideStepThatEndsTheTransactionFailsTheCommand) {
    TempAppDatabase db;
    World world;
    db.run(seedOrigin);
    const QString before = db.run(retourTablesFingerprint);
    // The hook ends the transaction behind the command's back and then throws. The exception looks
    // like the harmless stock failure above, but the sale written before it is gone. Treating it
    // as a side step would report a return that does not exist.
    world.voorraad.onBoekTerug = [](AppDatabase& d) {
        d.connection().exec("ROLLBACK");
        throw std::runtime_error("verbinding kwijt");
    };
    const auto result =
        runRetour(db, world, retourCommand(QStringLiteral("cmd-lost"), QStringLiteral("retour-l")));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, QString::fromLatin1(RuntimeCommandHandler::kUnhandledExceptionCode));
    EXPECT_EQ(db.run(retourTablesFingerprint), before);
    // The print document was rolled back with the rest, so a published id would point at nothing.
    EXPECT_TRUE(world.publisher.published.empty());
}

// The whole road: an order finalized in cash with change, then returned in cash, leaves the drawer even.
TEST(LinkedRetourTest, FinalizedSaleReturnedTheWayItWasPaidLeavesTheDrawerAndTheMethodEven) {
    struct Case {
        const char* name;
        QString methodId;
        QString methodName;
        QString behavior;
        QString attemptMethod;
        qint64 paid;
        std::vector<QString> movements;
        CashDrawerBalanceView balance;
    };
    // In cash 1000 is paid for 750, so the drawer sees +1000, -250 change and -750 for the return,
    // which adds up to 0. By card the exact 750 is paid and sent back, and both movements fall
    // under the electronic total.
    const std::vector<Case> cases{
        {"cash",
         QStringLiteral("pm-cash"),
         QStringLiteral("Contant"),
         QStringLiteral("cash"),
         QStringLiteral("cash"),
         1000,
         {QStringLiteral("sale_cash_in 1000"), QStringLiteral("change_cash_out -250"),
          QStringLiteral("sale_cash_in -750")},
         {QStringLiteral("Contant"), 0, true}},
        {"card",
         QStringLiteral("pm-pin"),
         QStringLiteral("Pin"),
         QStringLiteral("card"),
         QStringLiteral("card"),
         750,
         {QStringLiteral("electronic_received_in 750"), QStringLiteral("electronic_received_in -750")},
         {QStringLiteral("Pin"), 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        World world;
        const QString order = QStringLiteral("o-fin");
        db.run([&](AppDatabase& d) {
            // Only the register number is set; this test does not use seedOrigin. The sale to be
            // returned comes from the finalize command below, so its receipt number has to be read
            // back afterwards.
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, kSalesLocation);
            PaymentMethodEntry cash;
            cash.id = c.methodId;
            cash.tenantId = kSalesTenant;
            cash.name = c.methodName;
            cash.behavior = c.behavior;
            cash.isActive = true;
            cash.version = 1;
            cash.createdAt = originSale().createdAt;
            cash.updatedAt = cash.createdAt;
            PaymentMethodRepository(d).create(cash);
            venquil::testing::seedOrder(
                d, venquil::testing::sampleOrder(order, QStringLiteral("user-1"), QStringLiteral("user-1")));
            // The same cola as in the seeded origin, but without deposit and discount: 3 × 250 =
            // 750 to pay, of which 620 is net.
            OrderLineEntry line;
            line.id = QStringLiteral("l-cola");
            line.tenantId = kSalesTenant;
            line.locationId = kSalesLocation;
            line.orderId = order;
            line.productId = QStringLiteral("p-cola");
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Cola");
            line.quantity = 3;
            line.unitPriceCents = 250;
            line.totalCents = 620;
            line.taxRateId = QStringLiteral("tax-21");
            line.taxRatePercentBasisPoints = 2100;
            line.version = 1;
            line.createdAt = venquil::testing::salesCommandTime().addSecs(-600);
            line.updatedAt = line.createdAt;
            OrderLineRepository(d).create(line);
            OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, order, QStringLiteral("device-1"),
                                           QStringLiteral("user-1"),
                                           venquil::testing::salesCommandTime().addSecs(-900),
                                           QString::fromLatin1(OrderLockRepository::kActiveEdit));
            // A completed payment on the order, which finalizing turns into the payment of the
            // sale. In the cash case it is 250 more than the order costs.
            PaymentAttemptEntry attempt;
            attempt.id = QStringLiteral("a-cash");
            attempt.orderId = order;
            attempt.amountCents = c.paid;
            attempt.currency = QStringLiteral("EUR");
            attempt.method = c.attemptMethod;
            attempt.paymentMethodId = c.methodId;
            attempt.provider = QStringLiteral("manual");
            attempt.status = QStringLiteral("completed");
            attempt.idempotencyKey = QStringLiteral("key-a-cash");
            attempt.createdAt = venquil::testing::salesCommandTime().addSecs(-300);
            attempt.updatedAt = attempt.createdAt;
            PaymentAttemptRepository(d).create(attempt);

            FinalizeSaleCommand finalize;
            finalize.metadata = metadataFor(QStringLiteral("cmd-fin"), venquil::testing::salesCommandTime());
            finalize.saleId = QStringLiteral("sale-fin");
            finalize.orderId = order;
            finalize.cashierUserId = QStringLiteral("user-1");
            finalize.lockDeviceId = QStringLiteral("device-1");
            finalize.lockUserId = QStringLiteral("user-1");
            // Says what happens to the cash paid above the total: it goes back as change, which
            // gives the movement of -250. The card case pays the exact amount and has no surplus.
            finalize.cashOverpaymentResolution = QStringLiteral("change");
            finalize.recordCashMovements = true;
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr);
            // Shares the id source of World with the return that follows, so ids generated by the
            // two commands do not collide.
            FinalizeSaleCommandExecutor finalizer(d, fiscal, world.voorraad, world.publisher,
                                                  {world.satellite, world.hub}, {}, db.folder(), world.ids);
            const auto result = bus.handler.run(finalize, finalizer, {.runInTransaction = true});
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        });

        ExecuteLinkedRetourCommand command =
            retourCommand(QStringLiteral("cmd-back"), QStringLiteral("retour-fin"));
        command.originSaleId = QStringLiteral("sale-fin");
        command.orderId = order;
        command.paymentMethodId = c.methodId;
        // A card return carries the ids of the refund at the provider, while a cash return keeps
        // the manual provider set by retourCommand.
        if (c.behavior == QLatin1String("card")) {
            command.paymentProvider = QStringLiteral("multisafepay");
            command.mspMerchantOrderId = QStringLiteral("m-1");
            command.mspRefundTransactionId = QStringLiteral("r-9");
        }
        // The default lines belong to origin-1 and would be refused for this sale. They are
        // replaced by inputs built from the lines that finalizing stored.
        command.lines.clear();
        db.run([&](AppDatabase& d) {
            const auto origin = SalesRepository(d).findById(command.originSaleId);
            ASSERT_TRUE(origin);
            command.originReceiptNumber = origin->receiptNumber.value_or(0);
            for (const SaleLineEntry& line : SalesRepository(d).listSaleLines(command.originSaleId))
                command.lines.push_back(inputOf(line));
        });
        const auto result = runRetour(db, world, command);
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();

        db.run([&](AppDatabase& d) {
            EXPECT_EQ(SalesRepository(d).findById(QStringLiteral("retour-fin"))->totalCents, -750);
            EXPECT_EQ(column(d, "SELECT transaction_type || ' ' || delta_cents FROM cash_drawer_transactions "
                                "ORDER BY rowid"),
                      c.movements);
            // The sum covers the movements of both commands, so a wrong sign in either one would
            // leave a remainder.
            EXPECT_EQ(column(d, "SELECT sum(delta_cents) FROM cash_drawer_transactions"),
                      std::vector<QString>{QStringLiteral("0")});
            // The drawer page: no cash expected, and the method's own total is back at nothing.
            const CashDrawerManagementSnapshot drawer =
                CashDrawerManagementQuery(d).load(kSalesLocation, kSalesTenant);
            EXPECT_EQ(drawer.expectedBalanceCents, 0);
            // The whole list is compared, so a balance under another method would fail the test as
            // well as a remainder under this one.
            EXPECT_EQ(drawer.balances, std::vector<CashDrawerBalanceView>{c.balance});
            // The return's line names the order line the origin's own cloud event called it by.
            const Json cloud = Json::parse(
                column(d, "SELECT payload_json FROM sync_event_outbox WHERE idempotency_key = 'cmd-back'")[0]
                    .toStdString());
            // The origin's sale line remembers the order line it came from, and the return passes
            // that id on. Sending the id of the sale line instead would break the link between the
            // two events.
            EXPECT_EQ(cloud["lines"][0]["originLineKey"], "l-cola");
            EXPECT_EQ(cloud["lines"][0]["lineGrossCents"], -750);
        });
    }
}

// The net amount has the sign of the return, negative for goods and positive for a discount. The
// gross amount has the sign of the sale, so it is the other way round: 500 for goods and -100 for
// a discount. The cloud event writes the gross amount negated.
TEST(LinkedRetourHelpersTest, LineAmounts) {
    struct Case {
        const char* name;
        double quantity;
        qint64 unitPrice;
        qint64 netTotal;
        qint64 basisPoints;
        bool korting;
        qint64 net;
        qint64 gross;
    };
    // With 2 × 250 = 500 and a net total of 413, adding 21 % gives 499.73, so the price already
    // includes VAT and the gross is 500. With a net total of 500, equal to quantity times price,
    // VAT comes on top: 605. In the last row 1.5 × -333 = -499.5 becomes -500.
    const std::vector<Case> cases{
        {"VAT included", 2, 250, 413, 2100, false, -413, 500},
        {"VAT excluded", 2, 250, 500, 2100, false, -500, 605},
        {"discount", 1, -100, 83, 2100, true, 83, -100},
        {"deposit without rate", 3, 15, 45, 0, false, -45, 45},
        {"negative quantity as sold", -2, 250, 413, 2100, false, -413, 500},
        {"discount rounds halves away from zero", 1.5, -333, 413, 2100, true, 413, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedRetourLineInput line;
        line.quantity = c.quantity;
        line.unitPriceCents = c.unitPrice;
        line.lineNetTotalCents = c.netTotal;
        line.taxRatePercentBasisPoints = c.basisPoints;
        line.korting = c.korting;
        EXPECT_EQ(linkedRetourNettoCents(line), c.net);
        EXPECT_EQ(linkedRetourBrutoCents(line), c.gross);
    }
}

TEST(LinkedRetourHelpersTest, TotalsWithTip) {
    LinkedRetourLineInput line;
    line.quantity = 2;
    line.unitPriceCents = 250;
    line.lineNetTotalCents = 413;
    line.taxRatePercentBasisPoints = 2100;
    // In order: net, tax, total, tip and paid out. The tax is what remains between gross and net,
    // 500 - 413 = 87, and the payout is -500 - 150 = -650. The sign of the tip given does not
    // matter, as the second line shows.
    EXPECT_EQ(linkedRetourTotals({line}, 150), (LinkedRetourTotals{-413, -87, -500, -150, -650}));
    EXPECT_EQ(linkedRetourTotals({line}, -150), (LinkedRetourTotals{-413, -87, -500, -150, -650}));
}

TEST(LinkedRetourHelpersTest, OverReturnCheck) {
    const auto sold = [](double quantity) {
        SaleLineEntry line;
        line.id = QStringLiteral("sl-1");
        line.quantity = quantity;
        return line;
    };
    // An earlier return as it is stored: a negative quantity, and in sourceOrderLineId the id of
    // the sold line it takes from. Its own id plays no part in the match.
    const auto returned = [](double quantity) {
        SaleLineEntry line;
        line.id = QStringLiteral("rl");
        line.sourceOrderLineId = QStringLiteral("sl-1");
        line.quantity = -quantity;
        return line;
    };
    const auto asked = [](double quantity, const char* origin = "sl-1") {
        LinkedRetourLineInput line;
        line.name = QStringLiteral("Cola");
        line.quantity = quantity;
        line.originSaleLineId = QString::fromLatin1(origin);
        return line;
    };
    struct Case {
        const char* name;
        double sold;
        std::vector<double> returnedBefore;
        std::vector<LinkedRetourLineInput> asked;
        std::optional<QString> code;
        std::optional<QString> message;
    };
    const QString exceeds = QStringLiteral("retour.exceeds_sold");
    // What may still go back is the sold quantity less the earlier returns and less the lines
    // before it in the same request. So 3 sold and twice 2 asked leaves 1 for the second line.
    // Quantities need not be whole: 2.5 sold and 1 returned leaves 1.5, and a whole remainder is
    // written without decimals.
    const std::vector<Case> cases{
        {"first return of all", 3, {}, {asked(3)}, {}, {}},
        {"first return above sold",
         3,
         {},
         {asked(4)},
         exceeds,
         QStringLiteral("Van Cola kan nog maar 3 terug.")},
        {"all returned before",
         3,
         {3},
         {asked(1)},
         exceeds,
         QStringLiteral("Deze bon is al teruggeboekt (Cola). Er kan niet meer terug dan er verkocht is.")},
        {"one left", 3, {2}, {asked(2)}, exceeds, QStringLiteral("Van Cola kan nog maar 1 terug.")},
        {"one and a half left",
         2.5,
         {1},
         {asked(2)},
         exceeds,
         QStringLiteral("Van Cola kan nog maar 1.5 terug.")},
        {"within the tolerance", 3, {1, 1}, {asked(1.0000000005)}, {}, {}},
        {"twice in one return",
         3,
         {},
         {asked(2), asked(2)},
         exceeds,
         QStringLiteral("Van Cola kan nog maar 1 terug.")},
        {"line of another sale",
         3,
         {},
         {asked(1, "sl-9")},
         QStringLiteral("retour.line_not_in_origin"),
         QStringLiteral("Deze regel hoort niet bij de originele bon (Cola).")},
        {"zero quantity",
         3,
         {},
         {asked(0)},
         QStringLiteral("retour.invalid_line"),
         QStringLiteral("Ongeldige retourregel (Cola).")},
        {"first failing line decides",
         3,
         {},
         {asked(4), asked(1, "sl-9")},
         exceeds,
         QStringLiteral("Van Cola kan nog maar 3 terug.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SaleLineEntry> earlier;
        for (double quantity : c.returnedBefore)
            earlier.push_back(returned(quantity));
        const auto issue = controleerRetourRegels(c.asked, {sold(c.sold)}, earlier);
        // An empty result means nothing stands in the way. It is mapped to an empty code and
        // message so that accepted and refused cases can share the same comparison.
        EXPECT_EQ(issue ? std::optional<QString>(issue->reasonCode) : std::nullopt, c.code);
        EXPECT_EQ(issue ? std::optional<QString>(issue->message) : std::nullopt, c.message);
    }
}

TEST(LinkedRetourHelpersTest, SoldLinesGivenByTheCallerReplaceTheStoredOnes) {
    TempAppDatabase db;
    db.run(seedOrigin);
    const auto message = db.run([](AppDatabase& d) {
        SalesRepository sales(d);
        std::vector<SaleLineEntry> sold = originLines();
        // The stored origin still has 3, and the request below asks for 3. Only the given list,
        // with 1, can lead to a remainder of 1 in the message.
        sold[0].quantity = 1;
        return retourBovenVerkochtMelding(kOrigin, {inputOf(originLines()[0])}, sales, sold);
    });
    EXPECT_EQ(message, QStringLiteral("Van Cola kan nog maar 1 terug."));
}

} // namespace

} // namespace linked_retour_test
