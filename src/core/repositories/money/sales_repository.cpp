/*
 * Writes finalized sales with their lines and payments, and reads them back by id, order, receipt
 * number or recency. Sale, lines and payments are separate inserts tied together by the sale id;
 * no method here opens a transaction or adds up amounts, so the caller must group the writes and
 * supply matching totals. After creation, this class changes a sale only through
 * updateSaleSettlement, which is confined to the settlement columns. Most reads sort by creation
 * time with the rowid as tie-breaker, giving sales of the same moment a stable order.
 */
#include "core/repositories/money/sales_repository.h"
#include "core/database/sql/sql_marks.h"

#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

namespace venquil {

using schema::Sale;
using schema::SaleLine;
using schema::SalePayment;

namespace {

// Caps the receipt search, which can match several sales because the receipt series is not part of
// its condition.
constexpr qint64 kReceiptSearchLimit = 20;

// Assigns by field name, so the order of the lines is free, but a field forgotten here silently
// keeps its default. Sale type and source are stored as text and converted back to domain values;
// the table name and id go along with the source to identify the row.
SaleEntry salesToEntry(const Sale& r) {
    SaleEntry e;
    e.id = r.id;
    e.tenantId = r.tenantId;
    e.locationId = r.locationId;
    e.orderId = r.orderId;
    e.customerId = r.customerId;
    e.orderTypeSnapshot = r.orderTypeSnapshot;
    e.salesChannelSnapshot = r.salesChannelSnapshot;
    e.saleNumber = r.saleNumber;
    e.deviceNumber = r.deviceNumber;
    e.deviceSequence = r.deviceSequence;
    e.receiptNumber = r.receiptNumber;
    e.receiptSeries = r.receiptSeries;
    e.saleType = saleTypeFromString(r.saleType);
    e.correctionOriginSaleId = r.correctionOriginSaleId;
    e.status = r.status;
    e.settlementType = r.settlementType;
    e.paymentStatus = r.paymentStatus;
    e.dueDate = r.dueDate;
    e.invoiceId = r.invoiceId;
    e.invoicePending = r.invoicePending;
    e.subtotalCents = r.subtotalCents;
    e.taxCents = r.taxCents;
    e.totalCents = r.totalCents;
    e.paidTotalCents = r.paidTotalCents;
    e.changeCents = r.changeCents;
    e.tipCents = r.tipCents;
    e.cashbackCents = r.cashbackCents;
    e.settlementDifferenceCents = r.settlementDifferenceCents;
    e.roundingCents = r.roundingCents;
    e.currencyCode = r.currencyCode;
    e.createdByUserId = r.createdByUserId;
    e.createdAt = r.createdAt;
    e.version = r.version;
    e.source = catalogue_rows::storedSource(r.source, "sales", r.id);
    return e;
}

// Lists map their rows through this helper. The single lookups call salesToEntry directly, so an
// exception from it reaches their caller.
std::vector<SaleEntry> salesToEntries(const std::vector<Sale>& rows) {
    return catalogue_rows::mapSkippingUnreadable<SaleEntry>(
        rows, "sales", [](const auto& row) { return salesToEntry(row); });
}

// The twelve columns that settling or invoicing a sale may change.
void setSettlementColumns(schema::SalesCompanion& c, const SaleEntry& e) {
    // Only these columns reach the update. Amounts sold, tax, receipt and sale numbers, status and
    // version are not set, so a later settlement cannot alter what was sold.
    c.set(&Sale::customerId, e.customerId)
        .set(&Sale::settlementType, e.settlementType)
        .set(&Sale::paymentStatus, e.paymentStatus)
        .set(&Sale::dueDate, e.dueDate)
        .set(&Sale::invoiceId, e.invoiceId)
        .set(&Sale::invoicePending, e.invoicePending)
        .set(&Sale::paidTotalCents, e.paidTotalCents)
        .set(&Sale::changeCents, e.changeCents)
        .set(&Sale::tipCents, e.tipCents)
        .set(&Sale::settlementDifferenceCents, e.settlementDifferenceCents)
        .set(&Sale::cashbackCents, e.cashbackCents)
        .set(&Sale::roundingCents, e.roundingCents);
}

// The counterpart of salesToEntry, used for the insert. A column missing here would be stored with
// its default value, so a new field has to be added in both directions, and in
// setSettlementColumns if settling may change it.
Sale salesToRow(const SaleEntry& e) {
    Sale r;
    r.id = e.id;
    r.tenantId = e.tenantId;
    r.locationId = e.locationId;
    r.orderId = e.orderId;
    r.customerId = e.customerId;
    r.orderTypeSnapshot = e.orderTypeSnapshot;
    r.salesChannelSnapshot = e.salesChannelSnapshot;
    r.saleNumber = e.saleNumber;
    r.deviceNumber = e.deviceNumber;
    r.deviceSequence = e.deviceSequence;
    r.receiptNumber = e.receiptNumber;
    r.receiptSeries = e.receiptSeries;
    r.saleType = toString(e.saleType);
    r.correctionOriginSaleId = e.correctionOriginSaleId;
    r.status = e.status;
    r.settlementType = e.settlementType;
    r.paymentStatus = e.paymentStatus;
    r.dueDate = e.dueDate;
    r.invoiceId = e.invoiceId;
    r.invoicePending = e.invoicePending;
    r.subtotalCents = e.subtotalCents;
    r.taxCents = e.taxCents;
    r.totalCents = e.totalCents;
    r.paidTotalCents = e.paidTotalCents;
    r.changeCents = e.changeCents;
    r.tipCents = e.tipCents;
    r.settlementDifferenceCents = e.settlementDifferenceCents;
    r.cashbackCents = e.cashbackCents;
    r.roundingCents = e.roundingCents;
    r.currencyCode = e.currencyCode;
    r.createdByUserId = e.createdByUserId;
    r.createdAt = e.createdAt;
    r.version = e.version;
    r.source = toString(e.source);
    return r;
}

// Lines and payments are mapped by position, unlike sales. Neighbouring fields of the same type,
// such as unitPriceCents and totalCents, can be swapped without a compile error, so keep both
// directions in step with the struct.
SaleLineEntry toLineEntry(const SaleLine& r) {
    return SaleLineEntry{r.id,
                         r.saleId,
                         r.sourceOrderLineId,
                         r.parentSaleLineId,
                         r.productId,
                         r.lineType,
                         r.name,
                         r.quantity,
                         r.unitPriceCents,
                         r.totalCents,
                         r.taxRateId,
                         r.revenueGroupId,
                         r.taxRatePercentBasisPoints,
                         r.isWeightLine};
}

SaleLine toLineRow(const SaleLineEntry& e) {
    return SaleLine{e.id,
                    e.saleId,
                    e.sourceOrderLineId,
                    e.parentSaleLineId,
                    e.productId,
                    e.lineType,
                    e.name,
                    e.quantity,
                    e.unitPriceCents,
                    e.totalCents,
                    e.taxRateId,
                    e.revenueGroupId,
                    e.taxRatePercentBasisPoints,
                    e.isWeightLine};
}

SalePaymentEntry toPaymentEntry(const SalePayment& r) {
    return SalePaymentEntry{r.id,           r.saleId,        r.paymentMethodId, r.amountCents,
                            r.currencyCode, r.paymentStatus, r.createdAt};
}

SalePayment toPaymentRow(const SalePaymentEntry& e) {
    return SalePayment{e.id,           e.saleId,        e.paymentMethodId, e.amountCents,
                       e.currencyCode, e.paymentStatus, e.createdAt};
}

} // namespace

// Run first by createSale, findLinkedRetoursBySaleId and listByReceiptNumber; the remaining
// methods go straight to their statement.
void SalesRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "SalesRepository", schema::ensureSalesIndexes);
}

// Stores the sale row alone; its lines and payments follow through createSaleLine and
// createSalePayment with the same sale id.
void SalesRepository::createSale(const SaleEntry& sale) {
    ensureIndexes();
    schema::salesTable().insert(_database.connection(), salesToRow(sale));
}

std::optional<SaleEntry> SalesRepository::findById(const QString& saleId) {
    auto row = schema::salesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", saleId);
    if (!row)
        return std::nullopt;
    return salesToEntry(*row);
}

// The CASE ranks a linked return 1 and any other sale 0, and this rank sorts before the time. A
// return dated earlier than the sale therefore still comes second, and it is the result only if
// the order has no other sale. The order id fills the first question mark and the return type the
// second.
std::optional<SaleEntry> SalesRepository::findByOrderId(const QString& orderId) {
    // A linked return carries its origin's order id; the order's own sale comes first.
    auto row = schema::salesTable().selectOne(
        _database.connection(),
        "WHERE \"order_id\" = ? ORDER BY CASE WHEN \"sale_type\" = ? THEN 1 ELSE 0 END, \"created_at\" ASC, "
        "rowid ASC",
        orderId, toString(SaleType::linked_retour));
    if (!row)
        return std::nullopt;
    return salesToEntry(*row);
}

// The whole entry is passed in, but just its id and settlement fields are used; other changes in
// it are ignored. All of the settlement fields are overwritten, empty ones included, so start from
// the stored sale and not from a partly filled entry.
void SalesRepository::updateSaleSettlement(const SaleEntry& sale) {
    schema::SalesCompanion companion;
    setSettlementColumns(companion, sale);
    schema::salesTable().update(_database.connection(), companion, "\"id\" = ?", sale.id);
}

// Finds the returns that name this sale as their origin, one step deep: a correction of such a
// return would name the return and is not included.
std::vector<SaleEntry> SalesRepository::findLinkedRetoursBySaleId(const QString& saleId) {
    ensureIndexes();
    return salesToEntries(schema::salesTable().select(
        _database.connection(),
        "WHERE \"correction_origin_sale_id\" = ? ORDER BY \"created_at\" ASC, rowid ASC", saleId));
}

// Sorting newest first before the limit decides which sales are kept: of 25 matches the 20 latest
// are read and the 5 oldest left out. Mapping comes afterwards, so a row skipped there is not
// replaced by an older one.
std::vector<SaleEntry> SalesRepository::listByReceiptNumber(const QString& tenantId,
                                                            const QString& locationId, qint64 receiptNumber) {
    ensureIndexes();
    return salesToEntries(
        schema::salesTable().select(_database.connection(),
                                    "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND "
                                    "\"receipt_number\" = ? ORDER BY \"created_at\" DESC, rowid DESC "
                                    "LIMIT ?",
                                    tenantId, locationId, receiptNumber, kReceiptSearchLimit));
}

std::vector<SaleEntry> SalesRepository::listRecentSales(const QString& tenantId, const QString& locationId,
                                                        qint64 limit) {
    // SQLite reads a negative LIMIT as "no limit"; a count below 1 asks for nothing.
    if (limit < 1)
        return {};
    // There is no upper bound on the limit here; the size of the result is the caller's choice.
    return salesToEntries(schema::salesTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? ORDER BY \"created_at\" DESC, rowid DESC LIMIT ?",
        tenantId, locationId, limit));
}

// The sequence of calls matters: listSaleLines sorts by rowid, so lines come back in the order in
// which they were inserted. They carry no position or time of their own.
void SalesRepository::createSaleLine(const SaleLineEntry& line) {
    schema::saleLinesTable().insert(_database.connection(), toLineRow(line));
}

// Adds the payment row and nothing else. The sale's paid total and payment status are columns of
// the sale and change through updateSaleSettlement, so a caller has to keep the two in agreement.
void SalesRepository::createSalePayment(const SalePaymentEntry& payment) {
    schema::salePaymentsTable().insert(_database.connection(), toPaymentRow(payment));
}

std::vector<SaleLineEntry> SalesRepository::listSaleLines(const QString& saleId) {
    std::vector<SaleLineEntry> out;
    for (const auto& row : schema::saleLinesTable().select(_database.connection(),
                                                           "WHERE \"sale_id\" = ? ORDER BY rowid", saleId))
        out.push_back(toLineEntry(row));
    return out;
}

// The batch form of listSalePayments, with one query for all the sales. A sale without payments
// has no key in the map, and an id listed twice does not double its payments.
std::unordered_map<QString, std::vector<SalePaymentEntry>>
SalesRepository::listSalePaymentsOfSales(const std::vector<QString>& saleIds) {
    std::unordered_map<QString, std::vector<SalePaymentEntry>> out;
    // Returns before any SQL is built, as an empty list has no ids to put between the brackets.
    if (saleIds.empty())
        return out;
    const auto& table = schema::salePaymentsTable();
    const std::string marks = sql::inListMarks(saleIds.size());
    // One lookup per id on the sale id index; the ids are one screen's list, far below SQLite's
    // variable limit.
    auto st = _database.connection().prepare("SELECT " + table.selectList() + " FROM " + table.quotedName() +
                                             " WHERE \"sale_id\" IN (" + marks +
                                             ") ORDER BY \"created_at\" ASC, rowid ASC");
    // Parameters count from 1, so two ids fill 1 and 2. As there is no further condition, the loop
    // binds everything the statement needs.
    int index = 1;
    for (const QString& id : saleIds)
        st.bind(index++, id);
    // The rows of different sales are interleaved by time. Appending them in that order leaves
    // each sale's payments sorted.
    while (st.step()) {
        SalePaymentEntry payment = toPaymentEntry(table.readRow(st));
        // Copied before the move below, which may leave the payment's own sale id empty.
        const QString saleId = payment.saleId;
        out[saleId].push_back(std::move(payment));
    }
    return out;
}

// Sorts as listSalePaymentsOfSales does, so a sale shows its payments in the same sequence
// whichever of the two is used.
std::vector<SalePaymentEntry> SalesRepository::listSalePayments(const QString& saleId) {
    std::vector<SalePaymentEntry> out;
    for (const auto& row : schema::salePaymentsTable().select(
             _database.connection(), "WHERE \"sale_id\" = ? ORDER BY \"created_at\" ASC, rowid ASC", saleId))
        out.push_back(toPaymentEntry(row));
    return out;
}

} // namespace venquil
