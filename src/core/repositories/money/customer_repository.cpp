/*
 * Stores and loads customer rows through the schema's table object, turning rows into entries and
 * entries into column sets. Reads go through mapRow, which throws when the stored source text
 * names no known value: findById lets that exception out, while the list methods drop the row and
 * carry on. Writes of whole records share mutableValuesOf; upsertFromSnapshot builds its own
 * column set straight from JSON. No method here opens a transaction or compares the stored version
 * with the incoming one, so a caller that needs either must do it around the call.
 */
#include "core/repositories/money/customer_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/masterdata_source.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace venquil {

namespace {

using schema::Customer;

// Throws instead of falling back to a default, so an unknown source never passes for a known one.
// The exception type matters: readableEntries catches std::invalid_argument, and another type
// would abort a whole list instead of skipping one row.
MasterdataSource storedCustomerSource(const Customer& row) {
    if (const auto source = parseMasterdataSource(row.source))
        return *source;
    // The two-argument arg fills both markers in one pass, so a "%2" that happens to occur inside
    // the id stays as text.
    throw std::invalid_argument(QStringLiteral("customers %1: source \"%2\" names no MasterdataSource value")
                                    .arg(row.id, row.source)
                                    .toStdString());
}

CustomerEntry mapRow(const Customer& row) {
    // Assigned field by field, so a column forgotten here still compiles and leaves the entry's
    // field at its default. A new column belongs here, in mutableValuesOf and in
    // upsertFromSnapshot alike.
    CustomerEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.customerNumber = row.customerNumber;
    e.name = row.name;
    e.email = row.email;
    e.phone = row.phone;
    e.billingName = row.billingName;
    e.billingAddress = row.billingAddress;
    e.vatNumber = row.vatNumber;
    e.defaultPaymentTermDays = row.defaultPaymentTermDays;
    e.allowAccountSales = row.allowAccountSales;
    e.creditLimitCents = row.creditLimitCents;
    e.invoiceEmail = row.invoiceEmail;
    e.locationId = row.locationId;
    e.recordNr = row.recordNr;
    e.firstName = row.firstName;
    e.lastName = row.lastName;
    e.companyName = row.companyName;
    e.street = row.street;
    e.houseNumber = row.houseNumber;
    e.postalCode = row.postalCode;
    e.city = row.city;
    e.note = row.note;
    e.allergens = row.allergens;
    e.priceListId = row.priceListId;
    e.discountPercentBps = row.discountPercentBps;
    e.isActive = row.isActive;
    e.version = row.version;
    // The one field that is converted instead of copied, and the reason a mapping can be refused.
    e.source = storedCustomerSource(row);
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    return e;
}

// Every column but id, tenant_id and created_at.
schema::CustomersCompanion mutableValuesOf(const CustomerEntry& c) {
    // Shared by create and update. The version goes in as the record holds it and is not
    // incremented here, so a caller that changes a customer must raise it first. An empty optional
    // is written too, which clears the column.
    schema::CustomersCompanion v;
    v.set(&Customer::customerNumber, c.customerNumber)
        .set(&Customer::name, c.name)
        .set(&Customer::email, c.email)
        .set(&Customer::phone, c.phone)
        .set(&Customer::billingName, c.billingName)
        .set(&Customer::billingAddress, c.billingAddress)
        .set(&Customer::vatNumber, c.vatNumber)
        .set(&Customer::defaultPaymentTermDays, c.defaultPaymentTermDays)
        .set(&Customer::allowAccountSales, c.allowAccountSales)
        .set(&Customer::creditLimitCents, c.creditLimitCents)
        .set(&Customer::invoiceEmail, c.invoiceEmail)
        .set(&Customer::locationId, c.locationId)
        .set(&Customer::recordNr, c.recordNr)
        .set(&Customer::firstName, c.firstName)
        .set(&Customer::lastName, c.lastName)
        .set(&Customer::companyName, c.companyName)
        .set(&Customer::street, c.street)
        .set(&Customer::houseNumber, c.houseNumber)
        .set(&Customer::postalCode, c.postalCode)
        .set(&Customer::city, c.city)
        .set(&Customer::note, c.note)
        .set(&Customer::allergens, c.allergens)
        .set(&Customer::priceListId, c.priceListId)
        .set(&Customer::discountPercentBps, c.discountPercentBps)
        .set(&Customer::isActive, c.isActive)
        .set(&Customer::version, c.version)
        .set(&Customer::source, toString(c.source))
        .set(&Customer::updatedAt, c.updatedAt)
        .set(&Customer::deletedAt, c.deletedAt);
    return v;
}

} // namespace

std::optional<CustomerEntry> CustomerRepository::findById(const QString& id) {
    const auto row = schema::customersTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    // An unreadable row leaves as an exception, so nullopt means only that no row has this id.
    return mapRow(*row);
}

QHash<QByteArray, qint64> CustomerRepository::readableVersions() {
    auto st =
        _database.connection().prepareCached("SELECT \"id\", \"version\", \"source\" FROM \"customers\"");
    // Accepts the same rows as findById without building entries. If storedCustomerSource starts
    // to accept or refuse other texts, the test below has to follow, or the two will disagree
    // about which customers are readable.
    QHash<QByteArray, qint64> versions;
    while (st->step()) {
        // The source read as its bytes: a readable row names one of the sources exactly.
        const QByteArrayView source = st->readUtf8(2);
        // Length and bytes must both match: a name with a trailing space or another letter case
        // does not count.
        const bool readable =
            std::any_of(EnumNames<MasterdataSource>::names.begin(), EnumNames<MasterdataSource>::names.end(),
                        [&](std::string_view name) {
                            return source == QByteArrayView(name.data(), qsizetype(name.size()));
                        });
        // The id is copied into a QByteArray of its own, because SQLite's column memory lasts only
        // until the next step.
        if (readable)
            versions.insert(st->readUtf8(0).toByteArray(), st->readInt64(1));
    }
    return versions;
}

namespace {

// The rows as entries; a row that cannot be read is logged and left out.
template <typename Rows> std::vector<CustomerEntry> readableEntries(const Rows& rows) {
    std::vector<CustomerEntry> entries;
    // Sized for the case that every row is readable; skipped rows merely leave spare capacity.
    entries.reserve(rows.size());
    for (const auto& row : rows) {
        // The try sits inside the loop so that a bad row costs only itself: with three rows and
        // the second unreadable, the first and third are returned in their original order. Other
        // exception types still end the whole read.
        try {
            entries.push_back(mapRow(row));
        } catch (const std::invalid_argument& error) {
            vlog(
                QStringLiteral("customers: skipped unreadable row: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    return entries;
}

} // namespace

std::vector<CustomerEntry> CustomerRepository::listActive(int limit, const QString& tenantId,
                                                          const std::optional<QString>& locationId) {
    // Condition and ordering are kept apart because the optional location test has to go between
    // them.
    const std::string where = "WHERE \"tenant_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    const std::string tail = " ORDER BY \"name\" ASC LIMIT ?";
    // The parentheses around the OR are essential: AND binds tighter, so without them a customer
    // of any tenant, even a deleted one, would match on location alone. Arguments are bound in
    // placeholder order: tenant, then location if given, then limit.
    const auto rows = locationId ? schema::customersTable().select(
                                       _database.connection(),
                                       where + " AND (\"location_id\" IS NULL OR \"location_id\" = ?)" + tail,
                                       tenantId, *locationId, static_cast<qint64>(limit))
                                 : schema::customersTable().select(_database.connection(), where + tail,
                                                                   tenantId, static_cast<qint64>(limit));
    // SQL applies the limit before unreadable rows are dropped. With a limit of 50 and two
    // unreadable rows among the first 50, the result holds 48 entries even if more customers
    // exist.
    return readableEntries(rows);
}

std::vector<CustomerEntry> CustomerRepository::listAllOfTenant(const QString& tenantId) {
    const auto rows = schema::customersTable().select(
        _database.connection(), "WHERE \"tenant_id\" = ? ORDER BY \"name\" ASC", tenantId);
    return readableEntries(rows);
}

// MAX over no rows gives one row holding NULL, which COALESCE turns into 0; value_or covers a
// query that yields no value. Record numbers 3, 7 and 5 give 7. The number is only read, not
// reserved, so two calls without an insert between them return the same result.
qint64 CustomerRepository::maxRecordNr(const QString& tenantId) {
    return _database.connection()
        .queryScalar<qint64>(
            "SELECT COALESCE(MAX(\"record_nr\"), 0) FROM \"customers\" WHERE \"tenant_id\" = ?", tenantId)
        .value_or(0);
}

void CustomerRepository::create(const CustomerEntry& customer) {
    // Adds the three columns that update leaves alone, so together the set covers the whole row.
    auto values = mutableValuesOf(customer);
    values.set(&Customer::id, customer.id)
        .set(&Customer::tenantId, customer.tenantId)
        .set(&Customer::createdAt, customer.createdAt);
    schema::customersTable().insert(_database.connection(), values);
}

void CustomerRepository::update(const CustomerEntry& customer) {
    // Replaces the columns wholesale, so the record must be complete: one filled in only partly
    // would blank the rest of the customer.
    schema::customersTable().update(_database.connection(), mutableValuesOf(customer), "\"id\" = ?",
                                    customer.id);
}

void CustomerRepository::softDelete(const CustomerEntry& customer) {
    schema::CustomersCompanion values;
    // is_active is set to false whatever the record says, while deleted_at comes from the record,
    // so the caller has to fill it in beforehand. The row stays in the table: listActive no longer
    // returns it, but findById and listAllOfTenant still do.
    values.set(&Customer::isActive, false)
        .set(&Customer::version, customer.version)
        .set(&Customer::source, toString(customer.source))
        .set(&Customer::updatedAt, customer.updatedAt)
        .set(&Customer::deletedAt, customer.deletedAt);
    schema::customersTable().update(_database.connection(), values, "\"id\" = ?", customer.id);
}

void CustomerRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    // Every field is read before the table is touched, so an exception from the codec leaves the
    // stored customer as it was. Absent keys also overwrite: a snapshot without "isActive",
    // "version" and "recordNr" stores true, 1 and 0, whatever the row held. Unlike update, this
    // also replaces the tenant and the creation time.
    schema::CustomersCompanion v;
    v.set(&Customer::id, C::stringField(s, "id"))
        .set(&Customer::tenantId, C::stringField(s, "tenantId"))
        .set(&Customer::customerNumber, C::stringFieldOrNull(s, "customerNumber"))
        .set(&Customer::name, C::stringFieldOr(s, "name", QString()))
        .set(&Customer::email, C::stringFieldOrNull(s, "email"))
        .set(&Customer::phone, C::stringFieldOrNull(s, "phone"))
        .set(&Customer::billingName, C::stringFieldOrNull(s, "billingName"))
        .set(&Customer::billingAddress, C::stringFieldOrNull(s, "billingAddress"))
        .set(&Customer::vatNumber, C::stringFieldOrNull(s, "vatNumber"))
        .set(&Customer::defaultPaymentTermDays, C::intFieldOrNull(s, "defaultPaymentTermDays"))
        .set(&Customer::allowAccountSales, C::boolFieldOr(s, "allowAccountSales", false))
        .set(&Customer::creditLimitCents, C::intFieldOrNull(s, "creditLimitCents"))
        .set(&Customer::invoiceEmail, C::stringFieldOrNull(s, "invoiceEmail"))
        .set(&Customer::locationId, C::stringFieldOrNull(s, "locationId"))
        .set(&Customer::recordNr, C::intFieldOr(s, "recordNr", 0))
        .set(&Customer::firstName, C::stringFieldOrNull(s, "firstName"))
        .set(&Customer::lastName, C::stringFieldOrNull(s, "lastName"))
        .set(&Customer::companyName, C::stringFieldOrNull(s, "companyName"))
        .set(&Customer::street, C::stringFieldOrNull(s, "street"))
        .set(&Customer::houseNumber, C::stringFieldOrNull(s, "houseNumber"))
        .set(&Customer::postalCode, C::stringFieldOrNull(s, "postalCode"))
        .set(&Customer::city, C::stringFieldOrNull(s, "city"))
        .set(&Customer::note, C::stringFieldOrNull(s, "note"))
        .set(&Customer::allergens, C::stringFieldOrNull(s, "allergens"))
        .set(&Customer::priceListId, C::stringFieldOrNull(s, "priceListId"))
        .set(&Customer::discountPercentBps, C::intFieldOrNull(s, "discountPercentBps"))
        .set(&Customer::isActive, C::boolFieldOr(s, "isActive", true))
        .set(&Customer::version, C::intFieldOr(s, "version", 1))
        .set(&Customer::source, C::sourceNameFieldOr(s, "source"))
        .set(&Customer::createdAt, C::dateTimeField(s, "createdAt"))
        .set(&Customer::updatedAt, C::dateTimeField(s, "updatedAt"))
        .set(&Customer::deletedAt, C::dateTimeFieldOrNull(s, "deletedAt"));
    schema::customersTable().upsert(_database.connection(), v);
}

} // namespace venquil
