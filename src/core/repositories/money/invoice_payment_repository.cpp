/*
 * Records payments on invoices and tracks which of them have been synced. create stores a payment
 * at most once per command id, the list methods read through readPayments, which logs and skips
 * rows that cannot be mapped, and markeerGesynct stamps the payments so that listNietGesynct stops
 * returning them. Repeating that list and mark cycle works through a backlog in batches.
 */
#include "core/repositories/money/invoice_payment_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/invoice_tables.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

using schema::InvoicePayment;

namespace {

// SQLite's variable limit: ids are bound in chunks of this size.
constexpr qsizetype kIdChunk = 500;

// For n = 3 this gives "?, ?, ?"; for 0 it gives an empty string, which the caller's loop never
// asks for.
std::string invoicePaymentPlaceholders(qsizetype n) {
    std::string out;
    for (qsizetype i = 0; i < n; ++i)
        out += i == 0 ? "?" : ", ?";
    return out;
}

// Why a result row cannot be mapped faithfully: a required column without a value, or a number, time or
// text column holding another type. Empty when it can.
QString rowProblem(const sql::Statement& st) {
    // Relies on the statement's columns starting in table order. NULL is dealt with first, because
    // an optional column without a value is fine whatever its type; only the types tested below
    // are compared with the stored value.
    const auto& columns = schema::invoicePaymentsTable().columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto value = st.readValue(static_cast<int>(i));
        const QString name = QString::fromStdString(columns[i].sqlName);
        if (std::holds_alternative<std::monostate>(value)) {
            if (!columns[i].nullable)
                return name + QStringLiteral(" is null");
            continue;
        }
        const auto type = columns[i].type;
        if ((type == db::ColumnType::Integer || type == db::ColumnType::DateTime) &&
            !std::holds_alternative<qint64>(value))
            return name + QStringLiteral(" is not a whole number");
        if (type == db::ColumnType::Text && !std::holds_alternative<QString>(value))
            return name + QStringLiteral(" is not text");
    }
    return {};
}

InvoicePaymentEntry toEntry(const InvoicePayment& r) {
    // Filled by position, as is the reverse mapping below: both lists must keep the member order
    // of their struct, since many neighbours are texts that could be swapped without a compile
    // error.
    return InvoicePaymentEntry{r.id,          r.tenantId,    r.locationId, r.deviceId,        r.invoiceId,
                               r.customerId,  r.amountCents, r.paidVia,    r.paymentMethodId, r.receivedAt,
                               r.actorUserId, r.commandId,   r.note,       r.createdAt,       r.syncedAt};
}

InvoicePayment invoicePaymentToRow(const InvoicePaymentEntry& e) {
    return InvoicePayment{e.id,          e.tenantId,    e.locationId, e.deviceId,        e.invoiceId,
                          e.customerId,  e.amountCents, e.paidVia,    e.paymentMethodId, e.receivedAt,
                          e.actorUserId, e.commandId,   e.note,       e.createdAt,       e.syncedAt};
}

// The payments of `tail` (after FROM); a row that cannot be read is logged and skipped.
template <typename... Args>
std::vector<InvoicePaymentEntry> readPayments(sql::Connection& db, const std::string& tail,
                                              const Args&... args) {
    const auto& table = schema::invoicePaymentsTable();
    auto st =
        db.prepareCached("SELECT " + table.selectList() + ", rowid FROM " + table.quotedName() + " " + tail);
    st->bindAll(args...);
    std::vector<InvoicePaymentEntry> out;
    // rowid comes directly after the table's columns, so its index equals their count. It names
    // the row in the log even when the id itself is unreadable.
    const int rowidColumn = static_cast<int>(table.columns().size());
    while (st->step()) {
        const QString problem = rowProblem(*st);
        if (!problem.isEmpty()) {
            vlog(QStringLiteral("[InvoicePaymentRepository] invoice_payments row %1 skipped: %2")
                     .arg(QString::number(st->readInt64(rowidColumn)), problem));
            continue;
        }
        out.push_back(toEntry(table.readRow(*st)));
    }
    return out;
}

} // namespace

bool InvoicePaymentRepository::create(const InvoicePaymentEntry& payment) {
    auto& db = _database.connection();
    // The look-up and the insert belong together: no unique index stands behind the command id.
    return db.transaction([&] {
        // Makes a repeated command harmless: the second call with the same command id finds the
        // first payment, writes nothing and returns false. The amounts are not compared, so the
        // first payment stands even if the second differs.
        const auto existing = db.queryScalar<qint64>(
            "SELECT 1 FROM invoice_payments WHERE command_id = ? LIMIT 1", payment.commandId);
        if (existing.has_value())
            return false;
        schema::invoicePaymentsTable().insert(db, invoicePaymentToRow(payment));
        return true;
    });
}

std::vector<InvoicePaymentEntry> InvoicePaymentRepository::listByInvoice(const QString& invoiceId) {
    return readPayments(_database.connection(), "WHERE invoice_id = ? ORDER BY received_at ASC", invoiceId);
}

std::vector<InvoicePaymentEntry> InvoicePaymentRepository::listNietGesynct(const QString& tenantId) {
    // Oldest first, at most 100 per call. Skipping happens after the limit, so unreadable rows
    // count towards the 100: three of them leave 97 entries.
    return readPayments(_database.connection(),
                        "WHERE tenant_id = ? AND synced_at IS NULL ORDER BY received_at ASC LIMIT 100",
                        tenantId);
}

void InvoicePaymentRepository::markeerGesynct(const QStringList& paymentIds, const QDateTime& syncedAt) {
    if (paymentIds.isEmpty())
        return;
    auto& db = _database.connection();
    // One transaction spans all chunks, so a failure halfway does not leave part of the list
    // marked.
    db.transaction([&] {
        // With 1200 ids the chunks hold 500, 500 and 200; mid cuts the last one short by itself.
        for (qsizetype start = 0; start < paymentIds.size(); start += kIdChunk) {
            const QStringList chunk = paymentIds.mid(start, kIdChunk);
            auto st = db.prepare("UPDATE invoice_payments SET synced_at = ? WHERE id IN (" +
                                 invoicePaymentPlaceholders(chunk.size()) + ")");
            // SQLite numbers its parameters from 1. The time takes the first one and the ids
            // follow, so a full chunk binds 501 values.
            int index = 1;
            st.bind(index++, syncedAt);
            for (const auto& id : chunk)
                st.bind(index++, id);
            st.execute();
        }
        // Reported once for all chunks, after the last update and still inside the transaction.
        db.noteWrite(QStringLiteral("invoice_payments"));
    });
}

} // namespace venquil
