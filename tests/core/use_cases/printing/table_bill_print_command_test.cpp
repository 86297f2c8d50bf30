/*
 * Runs PrintTableBillCommand through a command bus on a temporary database and checks what a bill
 * leaves behind: a print document with its JSON payload, a pending print journal row, an audit
 * event, a fiscal journal entry and the printed mark on the orders. The tests seed orders and
 * lines first, run the command through the fixture and then read the tables back. The fixture
 * keeps one database and one id sequence for the whole test, so a second command builds on the
 * first. A refused command must leave those tables and the order unmarked.
 */
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/printing/table_bill_print_command.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace table_bill_print_command_test {

using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

// Both times are fixed and in UTC, so stamps can be compared literally. The half hour between them
// tells a time written by the command (12:30) from one left by seeding (12:00).
const QDateTime kSeedTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const QDateTime kCommandTime = kSeedTime.addSecs(1800);

// An open table order of tenant t1 at location l1, the ids under which the receipt configuration
// is saved too. The version is 3 rather than a fresh 1, so a bill that raised or reset it would
// show up in the version checks.
OrderFoundationEntry tableOrder(const QString& id) {
    OrderFoundationEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderType = QStringLiteral("table");
    e.salesChannel = QStringLiteral("pos");
    e.status = QStringLiteral("open");
    e.tableId = QStringLiteral("tafel-4");
    e.version = 3;
    e.createdAt = kSeedTime;
    e.updatedAt = kSeedTime;
    return e;
}

// Net line (total = quantity × price) at the given rate; none for no rate.
OrderLineEntry line(const QString& id, const QString& orderId, int createdOffset, double quantity,
                    qint64 price, std::optional<qint64> rate,
                    const QString& type = QStringLiteral("product")) {
    OrderLineEntry l;
    l.id = id;
    l.tenantId = QStringLiteral("t1");
    l.locationId = QStringLiteral("l1");
    l.orderId = orderId;
    l.productId = QStringLiteral("p-") + id;
    l.lineType = type;
    l.name = QStringLiteral("Regel ") + id;
    l.quantity = quantity;
    l.unitPriceCents = price;
    // The product is cut toward zero to whole cents, so 1.5 × 200 gives 300. Choose quantities and
    // prices whose product is a whole number of cents.
    l.totalCents = static_cast<qint64>(quantity * static_cast<double>(price));
    // The id follows from the rate: 900 basis points give btw-900. Without a rate both fields stay
    // unset, which is how the deposit line ends up in the 0 group of the taxes.
    if (rate) {
        l.taxRateId = QStringLiteral("btw-") + QString::number(*rate);
        l.taxRatePercentBasisPoints = rate;
    }
    l.version = 1;
    l.createdAt = kSeedTime.addSecs(createdOffset);
    l.updatedAt = l.createdAt;
    return l;
}

void seed(AppDatabase& d, const OrderFoundationEntry& order, const std::vector<OrderLineEntry>& lines) {
    OrderFoundationRepository(d).create(order);
    for (const OrderLineEntry& l : lines)
        OrderLineRepository(d).create(l);
}

// Tests that run more than one command pass or set another command id in place of the default.
PrintTableBillCommand billCommand(QStringList orderIds,
                                  const QString& commandId = QStringLiteral("cmd-bill")) {
    return PrintTableBillCommand{
        CommandMetadata{commandId, QStringLiteral("kassa-1"), kCommandTime, QStringLiteral("u1"), false},
        std::move(orderIds),
        QStringLiteral("tafel-4"),
        QStringLiteral("4-2"),
        QStringLiteral("Sanne"),
        QStringLiteral("Kassa 1")};
}

class TableBillPrintTest : public ::testing::Test {
protected:
    // Builds the bus, the fiscal journal service and the executor anew around the shared database
    // and ids, and asks for a transaction because one bill writes to several tables. Success
    // carries the document id; a refusal comes back as an error in the result.
    CommandResult<QString> run(const PrintTableBillCommand& command) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            PrintTableBillCommandExecutor executor(d, db.folder(), fiscal, ids);
            return bus.handler.run(command, executor, {.runInTransaction = true});
        });
    }

    // The id must be that of a stored document, such as the value of a successful run, because the
    // lookup is dereferenced directly.
    Json payloadOf(const QString& documentId) {
        return db.run([&](AppDatabase& d) {
            return Json::parse(PrintDocumentRepository(d).findById(documentId)->payloadJson.toStdString());
        });
    }

    // The table name is joined into the SQL because a name cannot be bound as a parameter, so pass
    // literals only. The -1 for a query without a value cannot be mistaken for an empty table.
    qint64 count(const std::string& table) {
        return db.run([&](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
        });
    }

    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("bill")};
};

// An unknown order id sits between two real ones. It adds no lines and does not stop the bill, but
// it stays in the orderIds that are printed and logged.
TEST_F(TableBillPrintTest, BillOfTwoOrdersCarriesTheReceiptPayload) {
    db.run([](AppDatabase& d) {
        // The lines of o1 make three tax groups: 500 at 9 percent, 1000 at 21 percent and 15
        // without a rate. The line of o2 joins the 9 percent group.
        seed(d, tableOrder("o1"),
             {line("a", "o1", 0, 2, 250, 900), line("b", "o1", 1, 1, 1000, 2100),
              line("dep", "o1", 2, 1, 15, std::nullopt, QStringLiteral("deposit"))});
        OrderFoundationEntry second = tableOrder("o2");
        second.customerName = QStringLiteral("Fam. Jansen");
        seed(d, second, {line("c", "o2", 3, 1, 250, 900)});
        // The location comes before the tenant here, and both match the seeded orders. Of the
        // three header lines, one has trailing spaces and one is blank; two trimmed lines are
        // expected in brandLines.
        ReceiptConfig config = ReceiptConfig::empty("l1", "t1");
        config.headerLines = {"Café De Poort  ", "   ", "Dorpsstraat 1"};
        config.footerLines = {"Tot ziens"};
        ReceiptConfigRepository(d, QString()).save(config);
        PrintRoutingSettingEntry routing;
        routing.id = "default";
        routing.updatedAt = kSeedTime;
        // receiptPrinterId picks the printer bar, and the expected targetId is built around that
        // id.
        routing.extendedRoutingJson =
            QStringLiteral(R"({"v":2,"printers":[{"id":"bar","label":"Bar","host":"h","port":9100}],)"
                           R"("receiptPrinterId":"bar","printCategoryToPrinterIds":{}})");
        PrintRoutingSettingsRepository(d).upsert(routing);
    });

    const auto result = run(billCommand({"o1", "missing", "o2"}));
    ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString();
    const QString documentId = result.value();
    const Json payload = payloadOf(documentId);

    // The keys are collected in stored order, so the comparison fixes their order as well as which
    // keys there are.
    std::vector<std::string> keys;
    for (const auto& item : payload.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"targetId", "orderId", "orderIds", "proformaBanner", "header",
                                              "footer", "format", "createdAt", "cashier", "deviceLabel",
                                              "table", "lines", "totals", "taxes"}));
    EXPECT_EQ(payload["targetId"], "vqnet__bar__rcpt");
    EXPECT_EQ(payload["orderId"], "o1");
    EXPECT_EQ(payload["orderIds"], Json::parse(R"(["o1","missing","o2"])"));
    EXPECT_EQ(payload["proformaBanner"], "REKENING - GEEN BETAALBEWIJS");
    EXPECT_EQ(
        payload["header"],
        Json::parse(
            R"({"storeName":null,"locationName":null,"brandLines":["Café De Poort","Dorpsstraat 1"]})"));
    EXPECT_EQ(payload["footer"], Json::parse(R"({"brandLines":["Tot ziens"]})"));
    EXPECT_EQ(payload["format"], Json::parse(R"({"paperWidthMm":80,"charsPerLine":40})"));
    EXPECT_EQ(payload["createdAt"], "2026-03-01T12:30:00.000Z");
    // The first order gives the customer name; it has none.
    EXPECT_FALSE(payload.contains("customerName"));
    EXPECT_EQ(payload["cashier"], Json::parse(R"({"displayName":"Sanne"})"));
    EXPECT_EQ(payload["table"], Json::parse(R"({"tableId":"tafel-4","name":"4-2"})"));

    std::vector<std::string> lineIds;
    for (const Json& l : payload["lines"])
        lineIds.push_back(l["id"].get<std::string>());
    EXPECT_EQ(lineIds, (std::vector<std::string>{"a", "b", "dep", "c"}));
    EXPECT_EQ(payload["lines"][0],
              Json::parse(R"({"id":"a","parentOrderLineId":null,"productId":"p-a","lineType":"product",)"
                          R"("name":"Regel a","quantity":2.0,"unitPriceCents":250,"totalCents":500,)"
                          R"("taxRateId":"btw-900","taxRatePercentBasisPoints":900,"revenueGroupId":null,)"
                          R"("reasonCode":null,"reasonText":null})"));
    // Line totals are net and tax comes on top: 500 + 1000 + 15 + 250 = 1765, plus 0 + 68 + 210 =
    // 278, makes 2043.
    EXPECT_EQ(payload["totals"], Json::parse(R"({"subtotalCents":1765,"taxCents":278,"totalCents":2043,)"
                                             R"("currencyCode":"EUR"})"));
    // One entry per rate, lowest first, with the line without a rate under 0. The 900 group has
    // base 500 + 250 = 750, and its 67.5 cents of tax come out as 68.
    EXPECT_EQ(payload["taxes"],
              Json::parse(R"([{"taxRatePercentBasisPoints":0,"baseCents":15,"taxCents":0},)"
                          R"({"taxRatePercentBasisPoints":900,"baseCents":750,"taxCents":68},)"
                          R"({"taxRatePercentBasisPoints":2100,"baseCents":1000,"taxCents":210}])"));

    // A failing ASSERT in here leaves only the lambda, so it guards the dereferences that follow
    // inside it and not the code after db.run.
    db.run([&](AppDatabase& d) {
        const auto document = PrintDocumentRepository(d).findById(documentId);
        EXPECT_EQ(document->type, "bill");
        EXPECT_EQ(document->referenceId, "o1");
        EXPECT_EQ(document->createdAt, kCommandTime);
        const auto journal = PrintJournalRepository(d).findByDocumentId(documentId);
        ASSERT_TRUE(journal);
        EXPECT_EQ(journal->status, "pending");
        EXPECT_EQ(journal->attempts, 0);
        // The hash is taken over the stored payload text itself; parsing the JSON and writing it
        // again could change the text and with it the hash.
        EXPECT_EQ(journal->hash, printPayloadHash(document->payloadJson));
        // Both orders are marked, though the document's referenceId names only the first. Marking
        // moves updatedAt but leaves version and status alone.
        for (const QString id : {"o1", "o2"}) {
            const auto order = OrderFoundationRepository(d).findById(id);
            EXPECT_EQ(order->billPrintedAt, kCommandTime);
            EXPECT_EQ(order->updatedAt, kCommandTime);
            EXPECT_EQ(order->version, 3);
            EXPECT_EQ(order->status, "open");
        }
        const auto audit = venquil::testing::auditEventsOf(d);
        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit[0].type, "order.bill_printed");
        EXPECT_EQ(audit[0].actorId, QStringLiteral("u1"));
        // One audit event covers the whole bill: entityId is the first order, orderIds the full
        // request. The total of 2043 includes tax.
        EXPECT_EQ(audit[0].payload, (Json{{"entityType", "order"},
                                          {"entityId", "o1"},
                                          {"commandId", "cmd-bill"},
                                          {"sourceDeviceId", "kassa-1"},
                                          {"orderIds", payload["orderIds"]},
                                          {"tableId", "tafel-4"},
                                          {"tableName", "4-2"},
                                          {"aantalRegels", 4},
                                          {"totaalCenten", 2043},
                                          {"documentId", documentId}}));
        // The fiscal journal also gets a single entry for both orders, filed under the first order
        // id in sale_id. The last step() must find no further row.
        sql::Statement st = d.connection().prepare(
            "SELECT entry_type, payload_json, sale_id, device_id FROM fiscal_journal_entries");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.readText(0), "bill_printed");
        EXPECT_EQ(st.readText(2), "o1");
        EXPECT_EQ(st.readText(3), "kassa-1");
        EXPECT_EQ(Json::parse(st.readText(1).toStdString()), (Json{{"journalFormat", 2},
                                                                   {"actorUserId", "u1"},
                                                                   {"orderIds", payload["orderIds"]},
                                                                   {"tableId", "tafel-4"},
                                                                   {"tableName", "4-2"},
                                                                   {"aantalRegels", 4},
                                                                   {"totaalCenten", 2043},
                                                                   {"documentId", documentId}}));
        EXPECT_FALSE(st.step());
    });
}

TEST_F(TableBillPrintTest, OptionalPartsAreLeftOutWhenConfigurationAndRoutingCannotBeRead) {
    db.run([](AppDatabase& d) {
        OrderFoundationEntry order = tableOrder("o1");
        order.customerName = QStringLiteral("Fam. Jansen");
        order.deletedAt = kSeedTime; // looked up by id alone, so it still counts
        seed(d, order, {line("a", "o1", 0, 1.5, 200, 2100)});
        // Unreadable configuration and routing: the bill goes out without them.
        d.connection().execute("DROP TABLE local_receipt_config");
        d.connection().execute("DROP TABLE print_routing_settings");
    });
    PrintTableBillCommand command = billCommand({"o1"});
    command.cashierDisplayName.reset();
    command.deviceLabel.reset();

    const auto first = run(command);
    ASSERT_TRUE(first.isSuccess());
    const Json payload = payloadOf(first.value());
    EXPECT_FALSE(payload.contains("targetId"));
    EXPECT_FALSE(payload.contains("footer"));
    EXPECT_FALSE(payload.contains("deviceLabel"));
    // Without a configuration the footer and brandLines go, yet header keeps its two name keys as
    // null. Likewise cashier stays an object with a null name, while deviceLabel disappears as a
    // whole.
    EXPECT_EQ(payload["header"], Json::parse(R"({"storeName":null,"locationName":null})"));
    EXPECT_EQ(payload["cashier"], Json::parse(R"({"displayName":null})"));
    EXPECT_EQ(payload["customerName"], "Fam. Jansen");
    EXPECT_EQ(payload["lines"][0]["quantity"], 1.5);

    // Again: a new document, the orders' version untouched.
    command.metadata.commandId = QStringLiteral("cmd-bill-2");
    const auto second = run(command);
    ASSERT_TRUE(second.isSuccess());
    EXPECT_NE(second.value(), first.value());
    // A repeat print is recorded in full next to the first one and does not replace it.
    EXPECT_EQ(count("print_documents"), 2);
    EXPECT_EQ(count("audit_events"), 2);
    EXPECT_EQ(count("fiscal_journal_entries"), 2);
    EXPECT_EQ(db.run([](AppDatabase& d) { return OrderFoundationRepository(d).findById("o1")->version; }), 3);
}

// Two codes tell the refusals apart: no ids at all gives bill.no_orders, while ids that lead to no
// printable line give bill.empty. The counts after the loop cover all cases together.
TEST_F(TableBillPrintTest, NothingToPrintIsRefusedAndWritesNothing) {
    db.run([](AppDatabase& d) {
        // The order exists but its one line is deleted. A deleted line does not count, unlike a
        // deleted order, which is still billed.
        OrderLineEntry removed = line("x", "leeg", 0, 1, 300, 2100);
        removed.deletedAt = kSeedTime;
        seed(d, tableOrder("leeg"), {removed});
    });
    struct Case {
        const char* name;
        QStringList orderIds;
        const char* code;
    };
    const std::vector<Case> cases{
        {"no ids", {}, "bill.no_orders"},
        {"unknown orders only", {"nope", "gone"}, "bill.empty"},
        {"only deleted lines", {"leeg"}, "bill.empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name goes into the command id, so the commands never share one.
        const auto result = run(billCommand(c.orderIds, QStringLiteral("cmd-") + c.name));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(),
                  (CommandError{c.code, "Er staat niets op deze tafel om af te drukken.", Json::object()}));
    }
    EXPECT_EQ(count("print_documents"), 0);
    EXPECT_EQ(count("print_journal"), 0);
    EXPECT_EQ(count("audit_events"), 0);
    EXPECT_EQ(count("fiscal_journal_entries"), 0);
    // An order that was found but had nothing to print must not be marked as printed.
    EXPECT_FALSE(
        db.run([](AppDatabase& d) { return OrderFoundationRepository(d).findById("leeg")->billPrintedAt; }));
}

} // namespace

} // namespace table_bill_print_command_test
