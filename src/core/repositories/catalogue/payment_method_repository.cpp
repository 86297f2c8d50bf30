/*
 * Moves payment methods between the `payment_methods` table and the entries the program works
 * with. Reads turn rows into entries, and create and update turn entries back into rows, with the
 * source kept as text in the table and as an enum in the entry. Snapshots take another path: their
 * JSON fields fill a row directly, and the stored row is consulted for the two drawer flags when
 * the snapshot lacks them.
 */
#include "core/repositories/catalogue/payment_method_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/menu_row_readers.h"

namespace venquil {

namespace {

using schema::PaymentMethod;
constexpr const char* kTable = "payment_methods";

// The counterpart of paymentMethodToRow; a field added to one belongs in the other too, or it is
// lost on a read followed by an update.
PaymentMethodEntry paymentMethodToEntry(const PaymentMethod& row) {
    PaymentMethodEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.locationId = row.locationId;
    entry.name = row.name;
    entry.behavior = row.behavior;
    entry.changeDrawerPaymentMethodId = row.changeDrawerPaymentMethodId;
    entry.receiptDrawerPaymentMethodId = row.receiptDrawerPaymentMethodId;
    entry.drawerLabel = row.drawerLabel;
    entry.isBuiltIn = row.isBuiltIn;
    entry.isActive = row.isActive;
    entry.allowNegative = row.allowNegative;
    entry.isQuickCheckout = row.isQuickCheckout;
    entry.opensCashDrawer = row.opensCashDrawer;
    entry.roundsToFiveCents = row.roundsToFiveCents;
    entry.version = row.version;
    entry.createdAt = row.createdAt;
    entry.updatedAt = row.updatedAt;
    entry.deletedAt = row.deletedAt;
    // The one conversion here that rejects a value: an unknown source text throws
    // std::invalid_argument, which listAll and findById handle differently.
    entry.source = menu_rows::storedSource(row.source, kTable, row.id);
    return entry;
}

PaymentMethod paymentMethodToRow(const PaymentMethodEntry& entry) {
    PaymentMethod row;
    row.id = entry.id;
    row.tenantId = entry.tenantId;
    row.locationId = entry.locationId;
    row.name = entry.name;
    row.isActive = entry.isActive;
    row.behavior = entry.behavior;
    row.changeDrawerPaymentMethodId = entry.changeDrawerPaymentMethodId;
    row.isBuiltIn = entry.isBuiltIn;
    row.drawerLabel = entry.drawerLabel;
    row.allowNegative = entry.allowNegative;
    row.receiptDrawerPaymentMethodId = entry.receiptDrawerPaymentMethodId;
    row.isQuickCheckout = entry.isQuickCheckout;
    row.opensCashDrawer = entry.opensCashDrawer;
    row.roundsToFiveCents = entry.roundsToFiveCents;
    row.version = entry.version;
    row.source = toString(entry.source);
    row.createdAt = entry.createdAt;
    row.updatedAt = entry.updatedAt;
    row.deletedAt = entry.deletedAt;
    return row;
}

} // namespace

std::vector<PaymentMethodEntry> PaymentMethodRepository::listAll(bool includeInactive) {
    // Without inactive methods a row must pass two tests, active and not soft-deleted. With them
    // there is no filter at all, so soft-deleted rows are listed as well.
    const auto rows = schema::paymentMethodsTable().select(
        _database.connection(),
        includeInactive ? "ORDER BY \"name\" ASC"
                        : "WHERE \"is_active\" = 1 AND \"deleted_at\" IS NULL ORDER BY \"name\" ASC");
    // One row with an unreadable source is logged and left out, so the other payment methods stay
    // available.
    return menu_rows::mapSkippingUnreadable(rows, kTable,
                                            [](const auto& row) { return paymentMethodToEntry(row); });
}

std::optional<PaymentMethodEntry> PaymentMethodRepository::findById(const QString& id) {
    const auto row = schema::paymentMethodsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    // Unlike in listAll, an unreadable source is not skipped here: the exception reaches the
    // caller, which keeps it apart from the empty result for an unknown id.
    return paymentMethodToEntry(*row);
}

void PaymentMethodRepository::create(const PaymentMethodEntry& entry) {
    schema::paymentMethodsTable().insert(_database.connection(), paymentMethodToRow(entry));
}

void PaymentMethodRepository::update(const PaymentMethodEntry& entry) {
    // Going through the row gives update the same conversion as create, including the source as
    // text.
    const PaymentMethod row = paymentMethodToRow(entry);
    schema::PaymentMethodsCompanion values;
    // The columns are listed by hand, so a new column has to be added here as well or updates will
    // leave its old value. Version and timestamps are taken from the entry as they are; nothing is
    // counted up or set to the current time, so the caller sets them beforehand.
    values.set(&PaymentMethod::tenantId, row.tenantId)
        .set(&PaymentMethod::locationId, row.locationId)
        .set(&PaymentMethod::name, row.name)
        .set(&PaymentMethod::isActive, row.isActive)
        .set(&PaymentMethod::behavior, row.behavior)
        .set(&PaymentMethod::changeDrawerPaymentMethodId, row.changeDrawerPaymentMethodId)
        .set(&PaymentMethod::isBuiltIn, row.isBuiltIn)
        .set(&PaymentMethod::drawerLabel, row.drawerLabel)
        .set(&PaymentMethod::allowNegative, row.allowNegative)
        .set(&PaymentMethod::receiptDrawerPaymentMethodId, row.receiptDrawerPaymentMethodId)
        .set(&PaymentMethod::isQuickCheckout, row.isQuickCheckout)
        .set(&PaymentMethod::opensCashDrawer, row.opensCashDrawer)
        .set(&PaymentMethod::roundsToFiveCents, row.roundsToFiveCents)
        .set(&PaymentMethod::version, row.version)
        .set(&PaymentMethod::source, row.source)
        .set(&PaymentMethod::createdAt, row.createdAt)
        .set(&PaymentMethod::updatedAt, row.updatedAt)
        .set(&PaymentMethod::deletedAt, row.deletedAt);
    schema::paymentMethodsTable().update(_database.connection(), values, "\"id\" = ?", entry.id);
}

void PaymentMethodRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    auto& connection = _database.connection();
    const QString id = C::stringField(snapshot, "id");
    connection.transaction([&] {
        // Needed for the drawer flags below, and read in the same transaction as the write so that
        // the flags kept are the current ones.
        const auto stored = schema::paymentMethodsTable().selectOne(connection, "WHERE \"id\" = ?", id);
        PaymentMethod row;
        row.id = id;
        row.tenantId = C::stringField(snapshot, "tenantId");
        row.locationId = C::stringFieldOrNull(snapshot, "locationId");
        row.name = C::stringField(snapshot, "name");
        row.isActive = C::boolField(snapshot, "isActive");
        // A snapshot without a behaviour counts as "electronic", so a new method from it gets
        // neither drawer flag by default.
        row.behavior = C::stringFieldOr(snapshot, "behavior", QStringLiteral("electronic"));
        row.changeDrawerPaymentMethodId = C::stringFieldOrNull(snapshot, "changeDrawerPaymentMethodId");
        row.receiptDrawerPaymentMethodId = C::stringFieldOrNull(snapshot, "receiptDrawerPaymentMethodId");
        row.isBuiltIn = C::boolFieldOr(snapshot, "isBuiltIn", false);
        row.drawerLabel = C::stringFieldOrNull(snapshot, "drawerLabel");
        row.allowNegative = C::boolFieldOr(snapshot, "allowNegative", false);
        row.isQuickCheckout = C::boolFieldOr(snapshot, "isQuickCheckout", false);
        // A known method keeps its drawer flags; a new one gets them exactly when it settles in cash.
        const bool isCash = row.behavior == QStringLiteral("cash");
        // The snapshot's own flag wins, then the stored one, then the cash rule. A stored method
        // with the flag on keeps it even if the snapshot now says "electronic"; a new "cash"
        // method without flags gets both.
        row.opensCashDrawer =
            C::boolFieldOr(snapshot, "opensCashDrawer", stored ? stored->opensCashDrawer : isCash);
        row.roundsToFiveCents =
            C::boolFieldOr(snapshot, "roundsToFiveCents", stored ? stored->roundsToFiveCents : isCash);
        row.version = C::intField(snapshot, "version");
        row.source = C::sourceNameFieldOr(snapshot, "source");
        row.createdAt = C::dateTimeField(snapshot, "createdAt");
        row.updatedAt = C::dateTimeField(snapshot, "updatedAt");
        row.deletedAt = C::dateTimeFieldOrNull(snapshot, "deletedAt");
        // Apart from the drawer flags, nothing is carried over from the stored row: a snapshot
        // without a drawerLabel clears the label, and one without allowNegative sets it to false.
        schema::paymentMethodsTable().upsert(connection, row);
    });
}

} // namespace venquil
