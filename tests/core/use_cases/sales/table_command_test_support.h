/*
 * Gives the table command tests fakes that record what they were asked, builders for rows with
 * predictable fields, and readers that turn stored rows back into comparable values. The fakes
 * take their answers and failures from public fields, so a test sets those before it runs a
 * command and reads the recorded lists afterwards. Builders and seeding share tenant "t1",
 * location "l1" and kBaseTime, so rows made separately belong together and a test changes only the
 * fields it cares about. The fingerprint near the end is taken before and after a refused command
 * to compare the whole stored result.
 */
#pragma once

// Fakes and seeding shared by the table command tests: the main register's claims, the order-ticket
// service (which stores real print documents), the print publisher, the stock booking and the order
// number sources; floor tables, table orders, states, lines and payments written through the real stores.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/sales/order_entries.h"
#include "core/printing/order_ticket_service.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

namespace venquil::table_testing {

inline const QDateTime kBaseTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// One hour after the seeded rows. An openedAt of 12:00 therefore shows that a command kept an
// existing table state, and 13:00 that it made a new one.
inline const QDateTime kCommandTime = kBaseTime.addSecs(3600);
inline const QString kDevice = QStringLiteral("kassa-1");
inline const QString kUser = QStringLiteral("u1");
// Shared by lockFor and activeLock, so seeding and lookup ask for the same kind of lock.
inline const QString kActiveEdit = QString::fromLatin1(OrderLockRepository::kActiveEdit);

// Pass std::nullopt as actor for a command without a seller; leaving it out gives "u1", the same
// id as kUser.
inline CommandMetadata tableMetadata(const QString& commandId,
                                     std::optional<QString> actor = QStringLiteral("u1")) {
    return CommandMetadata{commandId, kDevice, kCommandTime, std::move(actor), false};
}

// Grants by default, because an unset refusal makes acquireTable return no issue. Calls are logged
// before the answer or the throw, so a refused claim or a failed release still shows up in the
// list.
class FakeLockGate : public HubResourceLockGate {
public:
    std::optional<ValidationIssue> refusal;
    bool failReleaseTable = false;
    bool failReleaseOrder = false;
    QStringList calls;

    std::optional<ValidationIssue> acquireTable(const std::optional<QString>& actor,
                                                const QString& tableId) override {
        calls.append(QStringLiteral("acquireTable ") + tableId + QStringLiteral(" by ") +
                     actor.value_or("-"));
        return refusal;
    }
    void releaseTable(const QString& tableId) override {
        calls.append(QStringLiteral("releaseTable ") + tableId);
        if (failReleaseTable)
            throw std::runtime_error("hub.unreachable");
    }
    void releaseOrder(const QString& orderId) override {
        calls.append(QStringLiteral("releaseOrder ") + orderId);
        if (failReleaseOrder)
            throw std::runtime_error("hub.unreachable");
    }
};

// Stores one real "order_ticket" document per call; when refusing it stores one first and then throws the
// routing refusal, so a test sees whether the caller keeps what it stored.
class FakeTickets : public OrderTicketService {
public:
    explicit FakeTickets(AppDatabase& database) : _database(database) {}
    bool refuseRouting = false;
    std::vector<OrderTicketRequest> requests;

    QStringList createOrderTickets(const OrderTicketRequest& request) override {
        // Recorded before anything can fail, so requests also holds a call that ends in the
        // routing refusal.
        requests.push_back(request);
        const QString id = enqueuePrintDocument(_database, _ids,
                                                {QStringLiteral("order_ticket"), request.order.id,
                                                 QStringLiteral("{}"), request.metadata.createdAt});
        if (refuseRouting)
            throw OrderTicketRoutingException({QStringLiteral("print.order_ticket_target_missing"),
                                               QStringLiteral("Geen printer voor Cola")});
        return {id};
    }

private:
    AppDatabase& _database;
    // Separate from the id source an executor gets, so storing a ticket does not shift the order
    // ids: the first ticket is "ticket-1" while the first order stays "id-1".
    SequenceIdSource _ids{QStringLiteral("ticket")};
};

// Records each request and the transaction depth it came at (0: after the commit).
class RecordingPublisher : public PrintRequestPublisher {
public:
    // Not owned. While it is null only the document ids are recorded and depths stays empty, so a
    // test that checks depths must set it before the command runs.
    sql::Connection* connection = nullptr;
    QStringList published;
    std::vector<int> depths;
    void emitPrintRequested(const QString& documentId, bool isJournalCopy) override {
        published.append(documentId + (isJournalCopy ? QStringLiteral(" copy") : QString()));
        if (connection)
            depths.push_back(connection->transactionDepth());
    }
};

// Only stemAf leaves a trace; an empty calls list says nothing about the other two methods.
class RecordingStock : public VoorraadBoeking {
public:
    QStringList calls;
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList& orderIds, bool alleenTerugboeken) override {
        // For orders o1 and d1 this gives "o1,d1", or "o1,d1 terug" when alleenTerugboeken is set.
        calls.append(orderIds.join(QLatin1Char(',')) +
                     (alleenTerugboeken ? QStringLiteral(" terug") : QString()));
    }
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}
};

// Acts as both number sources, and both write to the one asked list, so the list also shows which
// was asked first. An unset optional means that source has no number to give.
class FixedOrderNumbers : public HubOrderSequenceSource, public LokaalOrderSequenceSource {
public:
    std::optional<qint64> hub;
    std::optional<qint64> local;
    QStringList asked;
    std::optional<qint64> hubOrderSequence(const QString& locationId) override {
        asked.append(QStringLiteral("hub ") + locationId);
        return hub;
    }
    std::optional<qint64> lokaalOrderSequence(const QString& locationId) override {
        asked.append(QStringLiteral("local ") + locationId);
        return local;
    }
};

inline TableFoundationEntry floorTable(const QString& id, const QString& name, bool active = true) {
    TableFoundationEntry t;
    t.id = id;
    t.tenantId = QStringLiteral("t1");
    t.locationId = QStringLiteral("l1");
    t.name = name;
    t.isActive = active;
    t.version = 1;
    t.createdAt = kBaseTime;
    t.updatedAt = kBaseTime;
    return t;
}

// Also serves as the expected value after a command: tests build the same order and change only
// what the command should have set. The order number and deletedAt are left unset, and
// std::nullopt for bill gives an order without a bill number.
inline OrderFoundationEntry tableOrder(const QString& id, const QString& tableId,
                                       std::optional<qint64> bill = 1,
                                       const QString& status = QStringLiteral("open")) {
    OrderFoundationEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderType = QStringLiteral("table");
    e.salesChannel = QStringLiteral("pos");
    e.status = status;
    e.tableId = tableId;
    e.createdByUserId = kUser;
    e.ownerUserId = kUser;
    e.tableBillNumber = bill;
    e.version = 1;
    e.createdAt = kBaseTime;
    e.updatedAt = kBaseTime;
    return e;
}

// One piece at 300 cents, so the total is 300 as well; a test that changes the quantity has to
// change totalCents itself. The line starts without a kitchen mark.
inline OrderLineEntry liveLine(const QString& id, const QString& orderId) {
    OrderLineEntry l;
    l.id = id;
    l.tenantId = QStringLiteral("t1");
    l.locationId = QStringLiteral("l1");
    l.orderId = orderId;
    l.productId = QStringLiteral("p1");
    l.lineType = QStringLiteral("product");
    l.name = QStringLiteral("Cola");
    l.quantity = 1;
    l.unitPriceCents = 300;
    l.totalCents = 300;
    l.version = 1;
    l.createdAt = kBaseTime;
    l.updatedAt = kBaseTime;
    return l;
}

inline PaymentAttemptEntry attempt(const QString& id, const QString& orderId, qint64 cents,
                                   const QString& method, const QString& status,
                                   std::optional<QString> saleId = std::nullopt) {
    PaymentAttemptEntry a;
    a.id = id;
    a.orderId = orderId;
    a.saleId = std::move(saleId);
    a.amountCents = cents;
    a.currency = QStringLiteral("EUR");
    a.method = method;
    // Derived from the method: "cash" gives "manual", while "card" or another method gives the
    // second name.
    a.provider = method == QLatin1String("cash") ? QStringLiteral("manual") : QStringLiteral("ccv_its");
    a.status = status;
    a.idempotencyKey = QStringLiteral("key-") + id;
    a.createdAt = kBaseTime;
    a.updatedAt = kBaseTime;
    return a;
}

// Writes only the state row. The orders it names are not created or checked, which lets a test
// list an id that has no order behind it.
inline void seedState(AppDatabase& d, const QString& tableId, const QStringList& orderIds,
                      const QString& status = QStringLiteral("occupied")) {
    OpenTableStateRepository(d).upsert(OpenTableStateEntry{
        tableId, QStringLiteral("t1"), QStringLiteral("l1"), status, orderIds, kBaseTime, kBaseTime});
}

inline void lockFor(AppDatabase& d, const QString& orderId, const QString& device, const QString& user) {
    OrderLockRepository(d).acquire("t1", "l1", orderId, device, user, kBaseTime, kActiveEdit);
}

// Looks the lock up as of kCommandTime, the moment at which the commands run.
inline std::optional<OrderLockEntry> activeLock(AppDatabase& d, const QString& orderId) {
    return OrderLockRepository(d).findActiveByOrderId(orderId, kActiveEdit, kCommandTime);
}

// Every row of every table a table command may write, as text: equal before and after means nothing
// was written.
inline QString tableCommandFingerprint(AppDatabase& d) {
    QString text;
    // Has to grow with the commands: a write to a table that is not listed here would go unnoticed
    // by the refusal tests.
    for (const char* table :
         {"orders", "order_lines", "open_table_states", "order_locks", "audit_events",
          "fiscal_journal_entries", "payment_attempts", "print_documents", "print_journal"}) {
        sql::Statement st = d.connection().prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        text += QString::fromLatin1(table) + QLatin1Char('\n');
        while (st.step()) {
            // Null is spelled out so that a change between null and empty text alters the result,
            // and the bar keeps neighbouring columns apart: "1|23" differs from "12|3".
            for (int c = 0; c < st.columnCount(); ++c)
                text += (st.isNull(c) ? QStringLiteral("NULL") : st.readText(c)) + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

struct StoredRow {
    QString type;
    Json payload;
    QString reference; // fiscal entries only
};

inline std::vector<StoredRow> auditRows(AppDatabase& d) {
    sql::Statement st = d.connection().prepare("SELECT type, payload_json FROM audit_events ORDER BY rowid");
    std::vector<StoredRow> rows;
    while (st.step())
        rows.push_back({st.readText(0), Json::parse(st.readText(1).toStdString()), {}});
    return rows;
}

// Follows the journal's own sequence. The sale_id column is returned as reference because these
// commands put other ids there: the table's id for an opening, the order's id for a transfer.
inline std::vector<StoredRow> fiscalRows(AppDatabase& d) {
    sql::Statement st = d.connection().prepare(
        "SELECT entry_type, payload_json, sale_id FROM fiscal_journal_entries ORDER BY sequence_no");
    std::vector<StoredRow> rows;
    while (st.step())
        rows.push_back({st.readText(0), Json::parse(st.readText(1).toStdString()), st.readText(2)});
    return rows;
}

inline qint64 rowCount(AppDatabase& d, const std::string& table) {
    // A query without a value gives -1, which cannot be mistaken for an empty table's 0.
    return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
}

} // namespace venquil::table_testing
