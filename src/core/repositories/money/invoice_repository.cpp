/*
 * Maps invoices, sale links and invoice lines between domain entries and table rows, and runs the
 * SQL behind them. Reads go through readRows, which checks the stored values of a row before
 * building a struct from them and then either logs and skips a bad row or throws; lists skip,
 * lookups of a single record throw. Writes go straight to the schema tables, as whole rows or as
 * companions that name just the columns to change. The repositories hold no rows between calls:
 * each method fetches the connection from AppDatabase and works on the stored data.
 */
#include "core/repositories/money/invoice_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/invoice_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"

#include <functional>

namespace venquil {

using schema::Invoice;
using schema::InvoiceLine;
using schema::InvoiceSale;

namespace {

// Why a result row cannot be mapped faithfully: a required column without a value, or a number or time
// column without a whole number. Empty when it can.
template <typename Row> QString invoiceRowProblem(const db::Table<Row>& table, const sql::Statement& st) {
    // SQLite lets a column hold a value of another type than the declared one, so the stored value
    // itself is inspected before readRow converts it. Result column i has to be table column i;
    // readRows ensures that by selecting selectList() first.
    const auto& columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto value = st.readValue(static_cast<int>(i));
        const bool isNull = std::holds_alternative<std::monostate>(value);
        const QString name = QString::fromStdString(columns[i].sqlName);
        if (isNull) {
            if (!columns[i].nullable)
                return name + QStringLiteral(" is null");
            // A null in a nullable column is valid and has to leave the loop here, as the type
            // tests below would report it as a wrong type.
            continue;
        }
        const auto type = columns[i].type;
        // Times are held as whole numbers, so they share the integer test: a time written as text
        // is reported, not converted.
        if ((type == db::ColumnType::Integer || type == db::ColumnType::DateTime) &&
            !std::holds_alternative<qint64>(value))
            return name + QStringLiteral(" is not a whole number");
        // A Real column may hand back an integer: 2 and 2.5 both pass, the text "2.5" does not.
        if (type == db::ColumnType::Real && !std::holds_alternative<qint64>(value) &&
            !std::holds_alternative<double>(value))
            return name + QStringLiteral(" is not a number");
        if (type == db::ColumnType::Text && !std::holds_alternative<QString>(value))
            return name + QStringLiteral(" is not text");
    }
    // The first problem found ends the check. A column of a type not tested above passes with any
    // value that is not null.
    return {};
}

// Reads the rows of `tail` (after FROM). A row that cannot be read is logged and skipped when `skipBad`,
// else it throws InvoiceRowError.
template <typename Row, typename... Args>
std::vector<Row> readRows(sql::Connection& db, const db::Table<Row>& table,
                          const std::function<QString(const Row&)>& extraCheck, bool skipBad,
                          const std::string& tail, const Args&... args) {
    // The rowid is selected behind the mapped columns, so it shifts none of the positions that
    // readRow uses and still identifies a row whose own id may be the unreadable value. The tail
    // is joined into the SQL as it stands; values belong in args, bound in the order of its
    // question marks.
    auto st =
        db.prepareCached("SELECT " + table.selectList() + ", rowid FROM " + table.quotedName() + " " + tail);
    st->bindAll(args...);
    std::vector<Row> rows;
    // Columns count from 0, so the rowid sits at the index equal to the number of table columns:
    // with five mapped columns these are 0 to 4 and the rowid is 5.
    const int rowidColumn = static_cast<int>(table.columns().size());
    while (st->step()) {
        QString problem = invoiceRowProblem(table, *st);
        std::optional<Row> row;
        // The order matters: readRow runs only on values that passed the column check, and
        // extraCheck needs the finished struct. An empty extraCheck, passed as {} for links and
        // lines, is skipped.
        if (problem.isEmpty()) {
            row = table.readRow(*st);
            if (extraCheck)
                problem = extraCheck(*row);
        }
        if (!problem.isEmpty()) {
            const QString message = QStringLiteral("%1 row %2 cannot be read: %3")
                                        .arg(QString::fromStdString(table.sqlName()),
                                             QString::number(st->readInt64(rowidColumn)), problem);
            // With skipBad false the first bad row aborts the whole read, and rows collected
            // before it are lost to the caller.
            if (!skipBad)
                throw InvoiceRowError(message.toStdString());
            vlog(QStringLiteral("[InvoiceRepository] skipped: ") + message);
            continue;
        }
        rows.push_back(std::move(*row));
    }
    return rows;
}

// The column check accepts any text as a source; this one also requires a name the domain knows.
// The invoice reads pass it to readRows as extraCheck, which makes the dereference in
// invoiceToEntry valid.
QString sourceProblem(const Invoice& row) {
    if (isValidMasterdataSource(row.source))
        return {};
    return QStringLiteral("unknown source \"%1\"").arg(row.source);
}

// Call it only for rows that passed sourceProblem: parseMasterdataSource is dereferenced without a
// test, which is undefined for an unknown name. The values are matched by position, so a new or
// moved field must change here and in invoiceToRow alike; two swapped fields of the same type
// would still compile.
InvoiceEntry invoiceToEntry(const Invoice& r) {
    return InvoiceEntry{
        r.id,          r.tenantId,  r.locationId,   r.customerId,    r.invoiceNumber,
        r.invoiceDate, r.dueDate,   r.status,       r.subtotalCents, r.taxCents,
        r.totalCents,  r.paidCents, r.currencyCode, r.version,       *parseMasterdataSource(r.source),
        r.createdAt,   r.updatedAt, r.deletedAt};
}

Invoice invoiceToRow(const InvoiceEntry& e) {
    return Invoice{e.id,          e.tenantId,  e.locationId,   e.customerId,    e.invoiceNumber,
                   e.invoiceDate, e.dueDate,   e.status,       e.subtotalCents, e.taxCents,
                   e.totalCents,  e.paidCents, e.currencyCode, e.version,       toString(e.source),
                   e.createdAt,   e.updatedAt, e.deletedAt};
}

std::vector<InvoiceEntry> toEntries(const std::vector<Invoice>& rows) {
    std::vector<InvoiceEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(invoiceToEntry(row));
    return out;
}

} // namespace

void InvoiceRepository::create(const InvoiceEntry& invoice) {
    schema::invoicesTable().insert(_database.connection(), invoiceToRow(invoice));
}

// The deletion time is overwritten too, so saving an entry without one brings a soft-deleted
// invoice back.
void InvoiceRepository::upsert(const InvoiceEntry& invoice) {
    schema::invoicesTable().upsert(_database.connection(), invoiceToRow(invoice));
}

// A missing invoice gives nullopt while an unreadable one throws, so a caller can tell the two
// apart.
std::optional<InvoiceEntry> InvoiceRepository::findById(const QString& id) {
    const auto rows = readRows<Invoice>(_database.connection(), schema::invoicesTable(), sourceProblem, false,
                                        "WHERE id = ? LIMIT 1", id);
    if (rows.empty())
        return std::nullopt;
    return invoiceToEntry(rows.front());
}

// paidCents replaces the stored amount: with 2000 stored and 500 newly received the caller passes
// 2500. The status is not derived from the amount, so both must be worked out beforehand.
void InvoiceRepository::updatePaymentStatus(const QString& id, qint64 paidCents, const QString& status,
                                            const QDateTime& updatedAt) {
    schema::invoicesTable().update(_database.connection(),
                                   schema::InvoicesCompanion()
                                       .set(&Invoice::paidCents, paidCents)
                                       .set(&Invoice::status, status)
                                       .set(&Invoice::updatedAt, updatedAt),
                                   "id = ?", id);
}

// The three amounts are written side by side without checking that subtotal and tax add up to the
// total; paid amount and status keep their values.
void InvoiceRepository::updateTotals(const QString& id, qint64 subtotalCents, qint64 taxCents,
                                     qint64 totalCents, const QDateTime& updatedAt) {
    schema::invoicesTable().update(_database.connection(),
                                   schema::InvoicesCompanion()
                                       .set(&Invoice::subtotalCents, subtotalCents)
                                       .set(&Invoice::taxCents, taxCents)
                                       .set(&Invoice::totalCents, totalCents)
                                       .set(&Invoice::updatedAt, updatedAt),
                                   "id = ?", id);
}

// The number is written on each call, so a caller that changes just the status has to pass the
// current number along or it is cleared.
void InvoiceRepository::updateStatus(const QString& id, const std::optional<QString>& invoiceNumber,
                                     const QString& status, const QDateTime& updatedAt) {
    schema::invoicesTable().update(_database.connection(),
                                   schema::InvoicesCompanion()
                                       .set(&Invoice::invoiceNumber, invoiceNumber)
                                       .set(&Invoice::status, status)
                                       .set(&Invoice::updatedAt, updatedAt),
                                   "id = ?", id);
}

// The limit applies in SQL, before unreadable rows are dropped: 100 matches of which 2 are bad
// give 98 entries, with no later invoice filling the gap.
std::vector<InvoiceEntry> InvoiceRepository::listOpenByCustomer(const QString& customerId,
                                                                const QString& tenantId) {
    return toEntries(readRows<Invoice>(
        _database.connection(), schema::invoicesTable(), sourceProblem, true,
        "WHERE tenant_id = ? AND customer_id = ? AND status <> ? AND status <> ? AND deleted_at IS NULL "
        "ORDER BY due_date ASC LIMIT 100",
        tenantId, customerId, QStringLiteral("paid"), QStringLiteral("cancelled")));
}

// A flag that makes its comparison true switches the whole bracket off. An empty location id binds
// 1, so "1 = 1" lets all locations through; id "A" binds 0, leaving invoices of "A" and those
// without a location. onlyOpen works the other way round: false binds 0 and "0 = 0" lets all
// statuses through. The arguments must keep the order of the question marks.
std::vector<InvoiceEntry> InvoiceRepository::listVoorLocatie(bool onlyOpen, const QString& locationId,
                                                             const QString& tenantId) {
    // Both filters are switched by bound flags so that one statement serves every combination.
    return toEntries(readRows<Invoice>(_database.connection(), schema::invoicesTable(), sourceProblem, true,
                                       "WHERE tenant_id = ? AND deleted_at IS NULL "
                                       "AND (? = 1 OR location_id = ? OR location_id IS NULL) "
                                       "AND (? = 0 OR status NOT IN (?, ?, ?)) "
                                       "ORDER BY invoice_date DESC LIMIT 200",
                                       tenantId, qint64(locationId.isEmpty() ? 1 : 0), locationId,
                                       qint64(onlyOpen ? 1 : 0), QStringLiteral("paid"),
                                       QStringLiteral("cancelled"), QStringLiteral("draft")));
}

void InvoiceSalesRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "InvoiceSalesRepository", schema::ensureInvoiceIndexes);
}

// The indexes must exist before the insert, because the unique one is what refuses a second link
// for the same sale.
void InvoiceSalesRepository::create(const InvoiceSaleEntry& link) {
    ensureIndexes();
    schema::invoiceSalesTable().insert(
        _database.connection(),
        InvoiceSale{link.id, link.tenantId, link.invoiceId, link.saleId, link.createdAt});
}

namespace {

// Overloads of the invoice mapper above, chosen by row type. Links and lines carry no source, so
// the column check in readRows is all they need.
InvoiceSaleEntry invoiceToEntry(const InvoiceSale& r) {
    return InvoiceSaleEntry{r.id, r.tenantId, r.invoiceId, r.saleId, r.createdAt};
}

InvoiceLineEntry invoiceToEntry(const InvoiceLine& r) {
    return InvoiceLineEntry{r.id,        r.tenantId,       r.invoiceId, r.sourceSaleLineId, r.saleId,
                            r.productId, r.name,           r.quantity,  r.unitPriceCents,   r.totalCents,
                            r.taxRateId, r.revenueGroupId, r.createdAt};
}

} // namespace

// The query has no ORDER BY, so the sequence of the links is not defined.
std::vector<InvoiceSaleEntry> InvoiceSalesRepository::listSalesForInvoice(const QString& invoiceId) {
    std::vector<InvoiceSaleEntry> out;
    for (const auto& row : readRows<InvoiceSale>(_database.connection(), schema::invoiceSalesTable(), {},
                                                 true, "WHERE invoice_id = ?", invoiceId))
        out.push_back(invoiceToEntry(row));
    return out;
}

// At most one link can match once the unique index stands. An unreadable link throws, so it is not
// mistaken for a sale that was never invoiced.
std::optional<InvoiceSaleEntry> InvoiceSalesRepository::findBySaleId(const QString& saleId) {
    const auto rows = readRows<InvoiceSale>(_database.connection(), schema::invoiceSalesTable(), {}, false,
                                            "WHERE sale_id = ? LIMIT 1", saleId);
    if (rows.empty())
        return std::nullopt;
    return invoiceToEntry(rows.front());
}

void InvoiceLineRepository::create(const InvoiceLineEntry& l) {
    schema::invoiceLinesTable().insert(
        _database.connection(),
        InvoiceLine{l.id, l.tenantId, l.invoiceId, l.sourceSaleLineId, l.saleId, l.productId, l.name,
                    l.quantity, l.unitPriceCents, l.totalCents, l.taxRateId, l.revenueGroupId, l.createdAt});
}

std::vector<InvoiceLineEntry> InvoiceLineRepository::listByInvoiceId(const QString& invoiceId) {
    std::vector<InvoiceLineEntry> out;
    for (const auto& row : readRows<InvoiceLine>(_database.connection(), schema::invoiceLinesTable(), {},
                                                 true, "WHERE invoice_id = ?", invoiceId))
        out.push_back(invoiceToEntry(row));
    return out;
}

// The rows are really removed, unlike invoices, which can carry a deletion time.
int InvoiceLineRepository::deleteByInvoiceId(const QString& invoiceId) {
    return schema::invoiceLinesTable().deleteWhere(_database.connection(), "invoice_id = ?", invoiceId);
}

} // namespace venquil
