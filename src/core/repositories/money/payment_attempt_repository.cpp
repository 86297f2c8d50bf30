/*
 * Stores payment attempts and finds them again by id, idempotency key, order, sale, provider or
 * method. Each public method first makes sure the indexes exist, then runs one statement and maps
 * the rows to entries. An attempt can be created for an order before there is a sale;
 * assignSaleIdForOrder later fills in the sale id, after which the lookups by sale find it and
 * listCompletedWithoutSale no longer does. Nothing is cached, so successive calls see each other's
 * writes on the connection.
 */
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/database/sql/sql_marks.h"

#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

using schema::PaymentAttempt;

namespace {

// Fields are matched by position. A new column needs a place here, in paymentAttemptToRow and in
// the set list of update; a swap of two fields of the same type compiles and mixes up their
// values.
PaymentAttemptEntry paymentAttemptToEntry(const PaymentAttempt& r) {
    return PaymentAttemptEntry{r.id,
                               r.orderId,
                               r.saleId,
                               r.amountCents,
                               r.currency,
                               r.method,
                               r.paymentMethodId,
                               r.provider,
                               r.status,
                               r.externalReference,
                               r.idempotencyKey,
                               r.failureReason,
                               r.createdAt,
                               r.updatedAt};
}

PaymentAttempt paymentAttemptToRow(const PaymentAttemptEntry& e) {
    return PaymentAttempt{e.id,
                          e.orderId,
                          e.saleId,
                          e.amountCents,
                          e.currency,
                          e.method,
                          e.paymentMethodId,
                          e.provider,
                          e.status,
                          e.externalReference,
                          e.idempotencyKey,
                          e.failureReason,
                          e.createdAt,
                          e.updatedAt};
}

std::vector<PaymentAttemptEntry> paymentAttemptToEntries(const std::vector<PaymentAttempt>& rows) {
    std::vector<PaymentAttemptEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(paymentAttemptToEntry(row));
    return out;
}

// The status texts are built on first use and then shared, so returning a reference is valid for
// the rest of the program. They must equal the stored spelling exactly, as SQL compares them as
// plain text.
const QString& kCompleted() {
    static const QString value = QStringLiteral("completed");
    return value;
}
const QString& kInProgress() {
    static const QString value = QStringLiteral("in_progress");
    return value;
}

} // namespace

// Called at the start of each public method, so no order of calls is required of the users of this
// class.
void PaymentAttemptRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "PaymentAttemptRepository",
                          schema::ensurePaymentAttemptsIndexes);
}

void PaymentAttemptRepository::create(const PaymentAttemptEntry& entry) {
    ensureIndexes();
    schema::paymentAttemptsTable().insert(_database.connection(), paymentAttemptToRow(entry));
}

// The entry must be complete and fresh, since empty optional fields are written as well. An entry
// read before assignSaleIdForOrder and saved after it would set sale_id back to null.
void PaymentAttemptRepository::update(const PaymentAttemptEntry& e) {
    ensureIndexes();
    schema::PaymentAttemptsCompanion c;
    // A companion writes only the columns set on it. A field left out of this chain would keep its
    // old value without any error.
    c.set(&PaymentAttempt::orderId, e.orderId)
        .set(&PaymentAttempt::saleId, e.saleId)
        .set(&PaymentAttempt::amountCents, e.amountCents)
        .set(&PaymentAttempt::currency, e.currency)
        .set(&PaymentAttempt::method, e.method)
        .set(&PaymentAttempt::paymentMethodId, e.paymentMethodId)
        .set(&PaymentAttempt::provider, e.provider)
        .set(&PaymentAttempt::status, e.status)
        .set(&PaymentAttempt::externalReference, e.externalReference)
        .set(&PaymentAttempt::idempotencyKey, e.idempotencyKey)
        .set(&PaymentAttempt::failureReason, e.failureReason)
        .set(&PaymentAttempt::createdAt, e.createdAt)
        .set(&PaymentAttempt::updatedAt, e.updatedAt);
    // The id serves as the key and is not in the set list, so an attempt cannot be renumbered this
    // way.
    schema::paymentAttemptsTable().update(_database.connection(), c, "id = ?", e.id);
}

std::optional<PaymentAttemptEntry> PaymentAttemptRepository::findById(const QString& id) {
    ensureIndexes();
    const auto row = schema::paymentAttemptsTable().selectOne(_database.connection(), "WHERE id = ?", id);
    if (!row)
        return std::nullopt;
    return paymentAttemptToEntry(*row);
}

// Finds the attempt an earlier run with the same key has stored, whatever its status; the caller
// has to look at the status itself.
std::optional<PaymentAttemptEntry>
PaymentAttemptRepository::findByIdempotencyKey(const QString& idempotencyKey) {
    ensureIndexes();
    const auto row = schema::paymentAttemptsTable().selectOne(_database.connection(),
                                                              "WHERE idempotency_key = ?", idempotencyKey);
    if (!row)
        return std::nullopt;
    return paymentAttemptToEntry(*row);
}

std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listByOrderId(const QString& orderId) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE order_id = ? ORDER BY created_at ASC", orderId));
}

std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listByOrderIdAndStatus(const QString& orderId,
                                                                                  const QString& status) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE order_id = ? AND status = ? ORDER BY created_at ASC", orderId,
        status));
}

std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listBySaleIdAndStatus(const QString& saleId,
                                                                                 const QString& status) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE sale_id = ? AND status = ? ORDER BY created_at ASC", saleId, status));
}

// Sales without a matching attempt get no key in the map, so look them up with find and not with
// at. An id listed twice does no harm: IN tests each row once, so its attempts are not doubled.
std::unordered_map<QString, std::vector<PaymentAttemptEntry>>
PaymentAttemptRepository::listBySaleIdsAndStatus(const std::vector<QString>& saleIds, const QString& status) {
    ensureIndexes();
    std::unordered_map<QString, std::vector<PaymentAttemptEntry>> out;
    // Without ids there is nothing to look up, and no statement with an empty IN list is built.
    if (saleIds.empty())
        return out;
    const auto& table = schema::paymentAttemptsTable();
    // One question mark per id, so the SQL text varies with the length of the list.
    const std::string marks = sql::inListMarks(saleIds.size());
    // The ids are one screen's list, far below SQLite's variable limit.
    auto st = _database.connection().prepare("SELECT " + table.selectList() + " FROM " + table.quotedName() +
                                             " WHERE sale_id IN (" + marks +
                                             ") AND status = ? ORDER BY created_at ASC");
    // SQLite counts parameters from 1. With three ids these take 1 to 3 and the loop leaves index
    // at 4, the place of the status; binding the status earlier would put it among the ids.
    int index = 1;
    for (const QString& id : saleIds)
        st.bind(index++, id);
    st.bind(index, status);
    // Rows arrive in one sequence by created_at across all the sales, so appending keeps each
    // group oldest first without another sort.
    while (st.step()) {
        PaymentAttemptEntry attempt = paymentAttemptToEntry(table.readRow(st));
        // The key is copied before the attempt is moved away. A null sale_id never satisfies IN,
        // so the empty fallback serves only to unwrap the optional.
        const QString saleId = attempt.saleId.value_or(QString());
        out[saleId].push_back(std::move(attempt));
    }
    return out;
}

// The "sale_id IS NULL" condition protects attempts that already belong to a sale and makes a
// repeat harmless. For an order with three attempts, one of them already stamped, the first call
// returns 2 and a second call returns 0, leaving updated_at alone as well.
int PaymentAttemptRepository::assignSaleIdForOrder(const QString& orderId, const QString& saleId,
                                                   const QDateTime& updatedAt) {
    ensureIndexes();
    schema::PaymentAttemptsCompanion c;
    c.set(&PaymentAttempt::saleId, std::optional<QString>(saleId)).set(&PaymentAttempt::updatedAt, updatedAt);
    return schema::paymentAttemptsTable().update(_database.connection(), c,
                                                 "order_id = ? AND sale_id IS NULL", orderId);
}

// The values are bound in the order of the question marks: order, status, provider. All three are
// texts, so a swap would raise no error and simply find nothing.
std::vector<PaymentAttemptEntry> PaymentAttemptRepository::findCompletedByOrderId(const QString& orderId,
                                                                                  const QString& provider) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE order_id = ? AND status = ? AND provider = ? ORDER BY created_at ASC",
        orderId, kCompleted(), provider));
}

// Attempts without an order or sale are included, as neither column is part of the condition.
std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listInProgressByProvider(const QString& provider) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE provider = ? AND status = ? ORDER BY created_at ASC", provider,
        kInProgress()));
}

std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listByMethodAndStatus(const QString& method,
                                                                                 const QString& status) {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(), "WHERE method = ? AND status = ? ORDER BY created_at ASC", method, status));
}

// Attempts that have no order are left out, since assignSaleIdForOrder could not reach them. Once
// it has stamped an order, that order's attempts drop out of this list.
std::vector<PaymentAttemptEntry> PaymentAttemptRepository::listCompletedWithoutSale() {
    ensureIndexes();
    return paymentAttemptToEntries(schema::paymentAttemptsTable().select(
        _database.connection(),
        "WHERE status = 'completed' AND sale_id IS NULL AND order_id IS NOT NULL ORDER BY created_at ASC"));
}

} // namespace venquil
