/*
 * Adds entries to the fiscal journal table and reads them back by device chain or by location and
 * period. Writes turn the entry into a checked row before touching the database; reads turn rows
 * back into entries through fromRow. The lookups over id lists share selectForDevice, which builds
 * the SQL from the list sizes, while the period reads share one WHERE clause and sort in memory by
 * device and sequence number. Public methods make sure the indexes exist before their SQL runs.
 */
#include "core/repositories/journals/fiscal_journal_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/store_indexes.h"
#include "core/repositories/journals/journal_record_error.h"

#include <algorithm>
#include <tuple>

namespace venquil {

using schema::FiscalJournalEntryRow;

namespace {

// The inverse of toCheckedRow. Two fields change name on the way: saleId becomes referenceId and
// payloadJson becomes payloadRaw. The payload is passed on as text, without parsing or
// reformatting.
FiscalJournalEntry fromRow(const FiscalJournalEntryRow& row) {
    FiscalJournalEntry e;
    e.entryId = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.deviceId = row.deviceId;
    e.chainId = row.chainId;
    e.sequenceNo = row.sequenceNo;
    e.referenceId = row.saleId;
    e.entryType = row.entryType;
    e.payloadRaw = row.payloadJson;
    e.previousHash = row.previousHash;
    e.payloadHash = row.payloadHash;
    e.entryHash = row.entryHash;
    e.createdAt = row.createdAt;
    return e;
}

// Every column except chain id and previous hash is required.
FiscalJournalEntryRow toCheckedRow(const FiscalJournalEntry& e) {
    // Gathers all missing fields before throwing, so a single error lists them together.
    QStringList missing;
    const auto need = [&missing](const QString& value, const char* field) {
        // Tests for null, not for empty: a QString holding "" passes, a default-constructed one is
        // reported.
        if (value.isNull())
            missing << QString::fromLatin1(field);
    };
    need(e.entryId, "id");
    need(e.tenantId, "tenantId");
    need(e.locationId, "locationId");
    need(e.deviceId, "deviceId");
    need(e.referenceId, "saleId");
    need(e.entryType, "entryType");
    need(e.payloadRaw, "payloadJson");
    need(e.payloadHash, "payloadHash");
    need(e.entryHash, "entryHash");
    if (!e.createdAt.isValid())
        missing << QStringLiteral("createdAt");
    if (!missing.isEmpty())
        throw JournalRecordInvalidError(missing);
    // Filled by position, and most members are strings, so a swapped pair would compile and store
    // values in the wrong columns. Keep this order equal to the row type's.
    return FiscalJournalEntryRow{e.entryId,     e.tenantId,    e.locationId, e.deviceId,   e.chainId,
                                 e.sequenceNo,  e.referenceId, e.entryType,  e.payloadRaw, e.previousHash,
                                 e.payloadHash, e.entryHash,   e.createdAt};
}

std::vector<FiscalJournalEntry> fromRows(const std::vector<FiscalJournalEntryRow>& rows) {
    std::vector<FiscalJournalEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back(fromRow(row));
    return entries;
}

// A location's entries of the half-open period (vanaf, tot], in the order of the location-and-time index.
const std::string& kLocationPeriodWhere() {
    // The upper bound is the third parameter and the lower bound the fourth, so callers bind tot
    // before vanaf. With vanaf 10:00:00 and tot 11:00:00, an entry at 10:00:00 is left out and one
    // at 11:00:00 is included; adjoining periods thus count a boundary entry once.
    static const std::string value =
        "WHERE tenant_id = ? AND location_id = ? AND created_at <= ? AND created_at > ? ORDER BY created_at";
    return value;
}

// Device id, then sequence number; ties keep their read order.
template <typename T> void sortByChainPosition(std::vector<T>& items) {
    // Stability matters for equal positions: two entries of one device with the same sequence
    // number, possible across chain ids, stay in the created_at order of the query.
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
        return std::tie(a.deviceId, a.sequenceNo) < std::tie(b.deviceId, b.sequenceNo);
    });
}

// For n = 3 this gives "?, ?, ?"; for 0 it gives an empty string. Values are bound separately and
// do not enter the SQL text.
std::string placeholderList(qsizetype n) {
    std::string text;
    for (qsizetype i = 0; i < n; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// Parameters are tenant, location, device, the reverse of the public methods' argument order.
// Callers append their own ORDER BY.
const std::string& kChainWhere() {
    static const std::string value = "WHERE tenant_id = ? AND location_id = ? AND device_id = ?";
    return value;
}

} // namespace

void FiscalJournalRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "FiscalJournalRepository", schema::ensureJournalIndexes);
}

void FiscalJournalRepository::append(const FiscalJournalEntry& entry) {
    // Checked first, so an incomplete entry throws before the database is used.
    const auto row = toCheckedRow(entry);
    ensureIndexes();
    schema::fiscalJournalEntriesTable().insert(_database.connection(), row);
}

void FiscalJournalRepository::appendOntvangen(const FiscalJournalEntry& entry) {
    const auto row = toCheckedRow(entry);
    ensureIndexes();
    const auto& table = schema::fiscalJournalEntriesTable();
    const auto& columns = table.columns();
    // Only a taken id is passed over; any other constraint failure still reaches the caller.
    auto& connection = _database.connection();
    // The column list and the values both follow the table's own column order, so the loop below
    // can bind by position.
    auto st = connection.prepareCached(
        "INSERT INTO " + table.quotedName() + " (" + table.selectList() + ") VALUES (" +
        placeholderList(static_cast<qsizetype>(columns.size())) + ") ON CONFLICT(\"id\") DO NOTHING");
    // SQLite parameters count from 1 while the columns count from 0: column 0 goes to parameter 1.
    for (std::size_t i = 0; i < columns.size(); ++i)
        st->bind(static_cast<int>(i) + 1, columns[i].value(row));
    st->execute();
    // An entry that was already stored changes no row, so no write is noted for it. The count
    // belongs to the latest statement and must be read before another write runs on this
    // connection.
    if (connection.changes() > 0)
        connection.noteWrite(QString::fromStdString(table.sqlName()));
}

std::optional<FiscalJournalEntry> FiscalJournalRepository::findLatest(const QString& deviceId,
                                                                      const QString& locationId,
                                                                      const QString& tenantId) {
    ensureIndexes();
    // Descending order puts the highest sequence number first, and selectOne yields that row.
    const auto row = schema::fiscalJournalEntriesTable().selectOne(
        _database.connection(), kChainWhere() + " ORDER BY sequence_no DESC", tenantId, locationId, deviceId);
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

std::vector<FiscalJournalEntry> FiscalJournalRepository::listForDevice(const QString& deviceId,
                                                                       const QString& locationId,
                                                                       const QString& tenantId) {
    ensureIndexes();
    return fromRows(schema::fiscalJournalEntriesTable().select(
        _database.connection(), kChainWhere() + " ORDER BY sequence_no ASC", tenantId, locationId, deviceId));
}

// Shared by the reads over id lists. The tail is pasted into the SQL as it stands and nothing is
// bound for it, so it must be fixed text without parameters.
std::vector<FiscalJournalEntry> FiscalJournalRepository::selectForDevice(const QString& deviceId,
                                                                         const QStringList& locationIds,
                                                                         const QStringList& tenantIds,
                                                                         const std::string& tail,
                                                                         std::optional<qint64> afterRowId) {
    // An empty list means no match, so the answer is given without building or running a query.
    if (locationIds.isEmpty() || tenantIds.isEmpty())
        return {};
    ensureIndexes();
    const auto& table = schema::fiscalJournalEntriesTable();
    // After a row id the rows are read along the row ids: the unary plus keeps SQLite from walking the
    // device's whole chain in the chain-position index instead.
    const std::string column = afterRowId ? "+" : "";
    // The id lists are a handful of equivalents, far below SQLite's variable limit; the shipper's pass
    // every 25 s reuses its statement.
    auto st = _database.connection().prepareCached(
        "SELECT " + table.selectList() + " FROM " + table.quotedName() + " WHERE " +
        (afterRowId ? "rowid > ? AND " : "") + column + "tenant_id IN (" + placeholderList(tenantIds.size()) +
        ") AND " + column + "location_id IN (" + placeholderList(locationIds.size()) + ") AND " + column +
        "device_id = ? " + tail);
    // Binding follows the placeholders in the text: row id, tenants, locations, device. With a row
    // id, two tenants and two locations, the row id is 1, the tenants 2 and 3, the locations 4 and
    // 5, and the device 6. Without a row id, each of these moves down by one.
    int index = 1;
    if (afterRowId)
        st->bind(index++, *afterRowId);
    for (const QString& id : tenantIds)
        st->bind(index++, id);
    for (const QString& id : locationIds)
        st->bind(index++, id);
    st->bind(index, deviceId);
    std::vector<FiscalJournalEntry> entries;
    while (st->step())
        entries.push_back(fromRow(table.readRow(*st)));
    return entries;
}

std::optional<FiscalJournalEntry> FiscalJournalRepository::findLatest(const QString& deviceId,
                                                                      const QStringList& locationIds,
                                                                      const QStringList& tenantIds) {
    // The LIMIT keeps the result to one entry at most, so front() is the latest.
    auto entries = selectForDevice(deviceId, locationIds, tenantIds, "ORDER BY sequence_no DESC LIMIT 1");
    if (entries.empty())
        return std::nullopt;
    return std::move(entries.front());
}

std::vector<FiscalJournalEntry> FiscalJournalRepository::listForDevice(const QString& deviceId,
                                                                       const QStringList& locationIds,
                                                                       const QStringList& tenantIds) {
    return selectForDevice(deviceId, locationIds, tenantIds, "ORDER BY sequence_no ASC");
}

std::vector<FiscalJournalEntry> FiscalJournalRepository::listForDeviceAfterRow(const QString& deviceId,
                                                                               const QStringList& locationIds,
                                                                               const QStringList& tenantIds,
                                                                               qint64 afterRowId) {
    // The order is by sequence number, not by storage, so the last entry returned need not have
    // the highest row id.
    return selectForDevice(deviceId, locationIds, tenantIds, "ORDER BY sequence_no ASC, rowid ASC",
                           afterRowId);
}

std::vector<FiscalJournalEntry> FiscalJournalRepository::listVoorLocatie(const QString& locationId,
                                                                         const QString& tenantId,
                                                                         const QDateTime& tot,
                                                                         const QDateTime& vanaf) {
    ensureIndexes();
    // Read in the order of the location-and-time index and sorted here: an ORDER BY on the chain position
    // made SQLite sort the whole rows, payloads included, which spills to a temporary file on a busy day.
    std::vector<FiscalJournalEntry> entries = fromRows(schema::fiscalJournalEntriesTable().select(
        _database.connection(), kLocationPeriodWhere(), tenantId, locationId, tot, vanaf));
    sortByChainPosition(entries);
    return entries;
}

std::vector<FiscalJournalPosition>
FiscalJournalRepository::listPositiesVoorLocatie(const QString& locationId, const QString& tenantId,
                                                 const QDateTime& tot, const QDateTime& vanaf,
                                                 const QStringList& payloadTypes) {
    ensureIndexes();
    // The payload column is read as its stored bytes and only for the asked types: a day's sale payloads
    // are megabytes that such a reader never looks at.
    const std::string payload =
        payloadTypes.isEmpty()
            ? std::string("NULL")
            : "CASE WHEN entry_type IN (" + placeholderList(payloadTypes.size()) + ") THEN payload_json END";
    auto st =
        _database.connection().prepare("SELECT device_id, chain_id, sequence_no, entry_type, " + payload +
                                       " FROM fiscal_journal_entries " + kLocationPeriodWhere());
    // The types come first because their placeholders stand in the SELECT list, ahead of the WHERE
    // clause. With two types they take 1 and 2, then tenant 3, location 4, tot 5 and vanaf 6. With
    // no types the column is a literal NULL and the tenant is 1.
    int index = 1;
    for (const QString& type : payloadTypes)
        st.bind(index++, type);
    st.bind(index++, tenantId);
    st.bind(index++, locationId);
    st.bind(index++, tot);
    st.bind(index, vanaf);
    std::vector<FiscalJournalPosition> positions;
    // Column numbers follow the SELECT list above; the payload expression is present in both
    // forms, so it stays column 4.
    while (st.step()) {
        FiscalJournalPosition p;
        p.deviceId = st.readText(0);
        p.chainId = st.readText(1);
        p.sequenceNo = st.readInt64(2);
        p.entryType = st.readText(3);
        // Left as a null byte array when the type was not asked for, which keeps it distinct from
        // a payload that was read.
        if (!st.isNull(4))
            p.payloadJson = st.readBlob(4);
        positions.push_back(std::move(p));
    }
    sortByChainPosition(positions);
    return positions;
}

} // namespace venquil
