/*
 * Walks the stored master data one entity type at a time and turns each row into a record with an
 * id, a snapshot, a moment and a version. The bootstrap appends changelog entries for records that
 * were never logged, and for receipt configurations whose logged entry needs replacing. The
 * rebroadcast only builds requests, for records whose version is above the highest one logged.
 * Both get their records from the same reader and pass it a test on the id, so unwanted rows are
 * left out before their snapshot is built. Receipt configurations take a separate path, because
 * missing ids are filled in there and one record may be made up from stored names.
 */
#include "core/masterdata/backfill/masterdata_changelog_backfill_walk.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/masterdata_entry.h"
#include "core/domain/sales/customer_entry.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/customer_masterdata_snapshot.h"
#include "core/masterdata/snapshots/floor_snapshots.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/print_snapshots.h"
#include "core/masterdata/snapshots/prompt_snapshots.h"
#include "core/masterdata/snapshots/receipt_config_snapshot.h"
#include "core/masterdata/snapshots/reference_snapshots.h"
#include "core/masterdata/snapshots/screen_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace venquil {

namespace masterdata_changelog_backfill_walk_detail {

// Types whose snapshot carries no "source", or whose every record counts, are re-broadcast whatever their
// source; for the others only records that came from the cloud.
bool backfillCloudOnly(const QString& entityType) {
    // A type that is not listed here falls under the cloud filter. rebroadcastRequests skips a
    // snapshot without a "source" when that filter is on, so a type whose snapshot lacks the field
    // would never be sent if it were left out of this list.
    static const QStringList anySource{
        QStringLiteral("screen_category"), QStringLiteral("product_screen_category_link"),
        QStringLiteral("screen_layout"), QStringLiteral("prompt_option"), QStringLiteral("prompt_link")};
    return !anySource.contains(entityType);
}

// The ids count as logged whatever the version or content of their entries; the bootstrap uses
// this to find what the log has never seen.
std::set<QString> backfillLoggedIds(AppDatabase& database, const QString& entityType) {
    auto statement = database.connection().prepareCached(
        "SELECT DISTINCT entity_id FROM masterdata_changelog WHERE entity_type = ?");
    statement->bindAll(entityType);
    std::set<QString> ids;
    while (statement->step())
        ids.insert(statement->read<QString>(0));
    return ids;
}

// The highest logged version per id: entries with versions 3 and 7 give 7. An id whose entries all
// lack a version is not in the map, so the rebroadcast treats it as unknown and sends it.
std::map<QString, qint64> backfillKnownVersions(AppDatabase& database, const QString& entityType) {
    auto statement = database.connection().prepareCached(
        "SELECT entity_id, MAX(version) FROM masterdata_changelog WHERE entity_type = ? AND entity_id IS NOT "
        "NULL AND version IS NOT NULL GROUP BY entity_id");
    statement->bindAll(entityType);
    std::map<QString, qint64> versions;
    while (statement->step())
        versions[statement->read<QString>(0)] = statement->read<qint64>(1);
    return versions;
}

// Per receipt configuration whose newest entry (highest version, the first read of equal ones) has a
// snapshot without a readable, non-blank tenant: the version of that entry.
constexpr qint64 kFirstStartNamesVersion = 1;

std::map<QString, qint64> receiptConfigEntriesWithoutTenant(AppDatabase& database) {
    const auto rows = schema::masterdataChangelogTable().select(
        database.connection(), "WHERE entity_type = 'receipt_config' ORDER BY rowid");
    // The pointers refer to elements of rows, which stays unchanged and outlives this map.
    std::map<QString, const schema::MasterdataChangelogData*> newest;
    for (const auto& row : rows) {
        // For an id not met before, this adds a null pointer, which the test below takes as
        // "nothing kept yet".
        auto& kept = newest[row.entityId];
        // The comparison is strict, so with versions 2, 5 and 5 the first of the two fives is
        // kept. The order by rowid makes that choice the same on each run.
        if (!kept || row.version > kept->version)
            kept = &row;
    }
    std::map<QString, qint64> repairs;
    for (const auto& [entityId, row] : newest) {
        // With exceptions off, text that is not JSON gives a discarded value. That is not an
        // object, so the entry counts as one without a tenant and the walk goes on.
        const Json snapshot = Json::parse(row->snapshotJson.toStdString(), nullptr, false);
        // The order of these tests matters: reading a missing key from a const object is
        // undefined, and taking a string from another kind of value throws.
        const bool intact =
            snapshot.is_object() && snapshot.contains("tenantId") && snapshot["tenantId"].is_string() &&
            !QString::fromStdString(snapshot["tenantId"].get<std::string>()).trimmed().isEmpty();
        // The version goes along so that the bootstrap can give the replacement a higher one.
        if (!intact)
            repairs[entityId] = row->version;
    }
    return repairs;
}

// The receipt configurations last logged as a location's first-start names (version 1) that the location has
// since stored: the stored one is logged over them.
std::map<QString, qint64> receiptConfigNamesSinceStored(AppDatabase& database) {
    std::map<QString, qint64> repairs;
    for (const auto& row : schema::localReceiptConfigTable().select(database.connection())) {
        const std::optional<qint64> newest = MasterdataChangelogRepository(database).latestVersionFor(
            row.locationId, QStringLiteral("receipt_config"));
        // A location that was never logged has no version and does not match. Once its replacement
        // is logged, the newest version is at least 2, so a later run does not pick it up again.
        if (newest == kFirstStartNamesVersion)
            repairs[row.locationId] = *newest;
    }
    return repairs;
}

// Reads the whole table and adds an id and snapshot for each wanted row. The test comes before
// build because some builders run further queries per row. Results are added to out, and what it
// already holds stays.
template <typename Row, typename IdOf, typename Build>
void collectRows(AppDatabase& database, const db::Table<Row>& table,
                 const std::function<bool(const QString&)>& wanted, IdOf idOf, Build build,
                 std::vector<std::pair<QString, Json>>& out) {
    for (const Row& row : table.select(database.connection())) {
        const QString id = idOf(row);
        if (wanted(id))
            out.emplace_back(id, build(row));
    }
}

} // namespace masterdata_changelog_backfill_walk_detail

namespace backfill_walk = masterdata_changelog_backfill_walk_detail;

// Each name here has its own branch in records(), except receipt_config, which is handed over at
// the top of that method. A name added here without a branch there makes records() throw.
const QStringList& MasterdataChangelogBackfillWalk::entityTypeOrder() {
    static const QStringList order{QStringLiteral("tax_rate"),
                                   QStringLiteral("customer"),
                                   QStringLiteral("revenue_group"),
                                   QStringLiteral("payment_method"),
                                   QStringLiteral("product"),
                                   QStringLiteral("product_price"),
                                   QStringLiteral("product_barcode"),
                                   QStringLiteral("screen_category"),
                                   QStringLiteral("product_screen_category_link"),
                                   QStringLiteral("screen_layout"),
                                   QStringLiteral("modifier_link"),
                                   QStringLiteral("prompt_group"),
                                   QStringLiteral("prompt_option"),
                                   QStringLiteral("prompt_link"),
                                   QStringLiteral("user"),
                                   QStringLiteral("role"),
                                   QStringLiteral("floor_table"),
                                   QStringLiteral("floor_section"),
                                   QStringLiteral("print_category"),
                                   QStringLiteral("network_printer"),
                                   QStringLiteral("receipt_config")};
    return order;
}

std::optional<QDateTime> MasterdataChangelogBackfillWalk::latestChangelogMoment() {
    // MAX over an empty table gives a single NULL, which arrives here as no value. The column is
    // read as seconds since the epoch.
    const auto seconds =
        _database.connection().queryScalar<qint64>("SELECT MAX(changed_at) FROM masterdata_changelog");
    if (!seconds)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
}

// Keeps a new entry from being dated before the newest moment given. With a latest of
// 12:00:00.000, a moment of 11:00 becomes 12:00:00.001, while 12:00:00.000 itself and anything
// later stay as they are. Without a latest moment the time is only converted to UTC.
QDateTime MasterdataChangelogBackfillWalk::liftedMoment(const QDateTime& moment,
                                                        const std::optional<QDateTime>& latest) {
    const QDateTime utc = moment.toUTC();
    if (latest && utc < *latest)
        return latest->toUTC().addMSecs(1);
    return utc;
}

std::vector<MasterdataChangelogBackfillWalk::Record>
MasterdataChangelogBackfillWalk::records(const QString& type,
                                         const std::function<bool(const QString&)>& wanted) {
    // Taken out first because these records need the identity of this device and do not come from
    // table rows alone.
    if (type == QLatin1String("receipt_config"))
        return receiptConfigRecords(wanted);
    AppDatabase& d = _database;
    std::vector<std::pair<QString, Json>> found;
    // Generic, so that one function serves each table whose entity id is its id column; the tables
    // keyed otherwise pass their own.
    const auto byId = [](const auto& row) { return row.id; };
    if (type == QLatin1String("tax_rate")) {
        TaxRateRepository rates(d);
        // The snapshot is built from the repository's entry and not from the table row, so each
        // wanted rate costs one more lookup. Customers and revenue groups work the same way.
        backfill_walk::collectRows(
            d, schema::taxRatesTable(), wanted, byId,
            [&](const schema::TaxRate& r) { return taxRateSnapshot(*rates.findById(r.id)); }, found);
    } else if (type == QLatin1String("customer")) {
        CustomerRepository customers(d);
        backfill_walk::collectRows(
            d, schema::customersTable(), wanted, byId,
            [&](const schema::Customer& r) { return customerMasterdataSnapshot(*customers.findById(r.id)); },
            found);
    } else if (type == QLatin1String("revenue_group")) {
        RevenueGroupRepository groups(d);
        backfill_walk::collectRows(
            d, schema::revenueGroupsTable(), wanted, byId,
            [&](const schema::RevenueGroup& r) { return revenueGroupSnapshot(*groups.findById(r.id)); },
            found);
    } else if (type == QLatin1String("payment_method")) {
        // These come from the repository as a finished list and not from a table, so the test on
        // the id is written out here instead of going through collectRows.
        for (const PaymentMethodEntry& method : PaymentMethodRepository(d).listAll(true)) {
            if (wanted(method.id))
                found.emplace_back(method.id, paymentMethodSnapshot(method));
        }
    } else if (type == QLatin1String("product")) {
        backfill_walk::collectRows(
            d, schema::productsTable(), wanted, byId,
            [](const schema::Product& r) { return productSnapshot(r); }, found);
    } else if (type == QLatin1String("product_price")) {
        backfill_walk::collectRows(
            d, schema::productPricesTable(), wanted, byId,
            [](const schema::ProductPrice& r) { return productPriceSnapshot(r); }, found);
    } else if (type == QLatin1String("product_barcode")) {
        backfill_walk::collectRows(
            d, schema::productBarcodesTable(), wanted, byId,
            [](const schema::ProductBarcode& r) { return productBarcodeSnapshot(r); }, found);
    } else if (type == QLatin1String("screen_category")) {
        backfill_walk::collectRows(
            d, schema::screenCategoriesTable(), wanted, byId,
            [](const schema::ScreenCategory& r) { return screenCategorySnapshot(r); }, found);
    } else if (type == QLatin1String("product_screen_category_link")) {
        // The entity id of a link is the id of its product, so links of the same product share one
        // id in the log.
        backfill_walk::collectRows(
            d, schema::productScreenCategoryLinksTable(), wanted,
            [](const schema::ProductScreenCategoryLink& r) { return r.productId; },
            [](const schema::ProductScreenCategoryLink& r) { return productScreenCategoryLinkSnapshot(r); },
            found);
    } else if (type == QLatin1String("screen_layout")) {
        // The slots are read per layout, only for the layouts that are wanted.
        backfill_walk::collectRows(
            d, schema::posProductGridLayoutsTable(), wanted, byId,
            [&](const schema::PosProductGridLayout& r) {
                return loadScreenLayoutSnapshot(d, r.id).value_or(Json::object());
            },
            found);
    } else if (type == QLatin1String("modifier_link")) {
        backfill_walk::collectRows(
            d, schema::productModifierLinksTable(), wanted, byId,
            [](const schema::ProductModifierLink& r) { return modifierLinkSnapshot(r); }, found);
    } else if (type == QLatin1String("prompt_group")) {
        backfill_walk::collectRows(
            d, schema::productPromptGroupsTable(), wanted, byId,
            [](const schema::ProductPromptGroup& r) { return promptGroupSnapshot(r); }, found);
    } else if (type == QLatin1String("prompt_option")) {
        backfill_walk::collectRows(
            d, schema::productPromptOptionsTable(), wanted, byId,
            [](const schema::ProductPromptOption& r) { return promptOptionSnapshot(r); }, found);
    } else if (type == QLatin1String("prompt_link")) {
        backfill_walk::collectRows(
            d, schema::productPromptLinksTable(), wanted, byId,
            [](const schema::ProductPromptLink& r) { return promptLinkSnapshot(r); }, found);
    } else if (type == QLatin1String("user")) {
        backfill_walk::collectRows(
            d, schema::localUsersTable(), wanted, byId,
            [](const schema::LocalUser& r) { return localUserSnapshot(r); }, found);
    } else if (type == QLatin1String("role")) {
        backfill_walk::collectRows(
            d, schema::localPosRolesTable(), wanted, byId,
            [](const schema::LocalPosRole& r) { return posRoleSnapshot(r); }, found);
    } else if (type == QLatin1String("floor_table")) {
        backfill_walk::collectRows(
            d, schema::floorTablesTable(), wanted, byId,
            [](const schema::FloorTable& r) { return bouwTafelSnapshot(r); }, found);
    } else if (type == QLatin1String("floor_section")) {
        backfill_walk::collectRows(
            d, schema::floorTableSectionsTable(), wanted, byId,
            [](const schema::FloorTableSection& r) { return bouwSectieSnapshot(r); }, found);
    } else if (type == QLatin1String("print_category")) {
        backfill_walk::collectRows(
            d, schema::printCategoriesTable(), wanted, byId,
            [](const schema::PrintCategory& r) { return printCategorySnapshot(r); }, found);
    } else if (type == QLatin1String("network_printer")) {
        // A printer is known in the log by its targetId.
        backfill_walk::collectRows(
            d, schema::printTargetsTable(), wanted, [](const schema::PrintTarget& r) { return r.targetId; },
            [](const schema::PrintTarget& r) { return networkPrinterSnapshot(r); }, found);
    } else {
        // An unknown name is an error of the caller; an empty list would look the same as a type
        // without rows.
        throw std::invalid_argument("MasterdataChangelogBackfillWalk: unknown entity type " +
                                    type.toStdString());
    }

    std::vector<Record> out;
    out.reserve(found.size());
    for (auto& [entityId, snapshot] : found) {
        // The key has to be read before the next line moves the snapshot into the record. It
        // supplies the moment and the version, so these follow from the snapshot itself.
        const std::optional<MasterdataSnapshotKey> key = masterdataSnapshotKey(type, snapshot);
        out.push_back(Record{entityId, std::move(snapshot), key->changedAt, key->version});
    }
    return out;
}

std::vector<MasterdataChangelogBackfillWalk::Record>
MasterdataChangelogBackfillWalk::receiptConfigRecords(const std::function<bool(const QString&)>& wanted) {
    std::vector<Record> out;
    for (const auto& row : schema::localReceiptConfigTable().select(_database.connection())) {
        // The test gets the id as stored, spaces included, because the record is logged under that
        // same text.
        if (!wanted(row.locationId))
            continue;
        Json snapshot = receiptConfigSnapshot(row);
        // The snapshot gets trimmed ids, and a blank one is replaced by that of this device: a
        // tenant of two spaces becomes _identity.tenantId. This is how an entry logged without a
        // tenant gets one when the bootstrap replaces it. The entity id of the record stays as
        // stored.
        const QString location = row.locationId.trimmed();
        const QString tenant = row.tenantId.trimmed();
        snapshot["locationId"] = location.isEmpty() ? _identity.locationId : location;
        snapshot["tenantId"] = tenant.isEmpty() ? _identity.tenantId : tenant;
        out.push_back(Record{row.locationId, std::move(snapshot), row.updatedAt.toUTC(),
                             syntheticVersion(row.updatedAt)});
    }
    // A location that never saved a configuration heads its documents with its stored names (those of the
    // first start); they go out as its configuration, so its extra registers head theirs alike. Version 1
    // (the first second of the epoch): any configuration saved later replaces it.
    const QString location = _identity.locationId;
    // Looks only at the records collected above. A stored row that was not wanted is missing from
    // them, so false does not yet prove that nothing is stored; the repository is asked for that
    // further on.
    const bool stored =
        std::any_of(out.begin(), out.end(), [&](const Record& r) { return r.entityId == location; });
    if (!stored && !location.isEmpty() && !_identity.tenantId.isEmpty() && wanted(location)) {
        ReceiptConfigRepository configs(_database, QString());
        // Saved settings go before the names: for a location with a stored row no record is made
        // up, even when that row was left out above.
        if (!configs.isStored(location)) {
            const ReceiptConfig shown = configs.loadForDocuments(location, _identity.tenantId);
            // Without header lines there is nothing to show, so no record is made and the location
            // stays unlogged.
            if (!shown.headerLines.isEmpty()) {
                Json lines = Json::array();
                // The lines are stored as the text of a JSON array, so two lines "A" and "B"
                // become ["A","B"].
                for (const QString& line : shown.headerLines)
                    lines.push_back(line.toStdString());
                // This row exists only in memory and is not written to the table. It lets
                // receiptConfigSnapshot build the same kind of snapshot as for a stored row.
                schema::LocalReceiptConfigData row;
                row.locationId = location;
                row.tenantId = _identity.tenantId;
                row.headerLinesJson = QString::fromStdString(lines.dump());
                // The constant is shared with receiptConfigNamesSinceStored, which recognises this
                // entry by its version. The moment here and the comparison there have to change
                // together.
                row.updatedAt =
                    QDateTime::fromSecsSinceEpoch(backfill_walk::kFirstStartNamesVersion, Qt::UTC);
                row.source = QStringLiteral("local");
                row.syncStatus = QStringLiteral("pending");
                out.push_back(Record{location, receiptConfigSnapshot(row), row.updatedAt,
                                     syntheticVersion(row.updatedAt)});
            }
        }
    }
    return out;
}

// Returns how many entries the changelog accepted, which can be fewer than the records found.
// Records are written one by one, in the order in which they were read.
qint64 MasterdataChangelogBackfillWalk::bootstrap(const QString& type,
                                                  const std::optional<QDateTime>& latest) {
    const std::set<QString> logged = backfill_walk::backfillLoggedIds(_database, type);
    const bool receiptConfig = type == QLatin1String("receipt_config");
    // For other types this map stays empty, so their logged records are left alone.
    std::map<QString, qint64> repairs = receiptConfig
                                            ? backfill_walk::receiptConfigEntriesWithoutTenant(_database)
                                            : std::map<QString, qint64>();
    // merge leaves an id that is already in repairs as it is, so an id found by both searches is
    // handled once.
    if (receiptConfig)
        repairs.merge(backfill_walk::receiptConfigNamesSinceStored(_database));
    // Read once, so that all repairs of this run carry the same moment.
    const QDateTime now = _clock.nowUtc();
    // Sections of a floor plan that was never logged share the moment of this run.
    const bool sectionsAtRunTime = type == QLatin1String("floor_section") && logged.empty();

    // A logged id passes only when it needs a repair. A repair needs a record to write: an id in
    // repairs for which the reader finds nothing is passed over.
    std::vector<Record> pending =
        records(type, [&](const QString& id) { return !logged.contains(id) || repairs.contains(id); });
    MasterdataChangelogRepository changelog(_database, _clock, _ids);
    qint64 written = 0;
    for (Record& record : pending) {
        // This replaces only the moment; the version still comes from the section itself.
        QDateTime moment = sectionsAtRunTime ? now : record.changedAt;
        qint64 version = record.version;
        // A repair is dated now, since it is a new statement about a record whose own moment may
        // be long past.
        if (const auto repair = repairs.find(record.entityId); repair != repairs.end()) {
            moment = now;
            // The replacement has to rank above the entry it replaces. With 40 logged, a stored
            // version of 55 is used as it is, while 40 or 12 becomes 41.
            version = repair->second < version ? version : repair->second + 1;
        }
        MasterdataChangeEvent event;
        event.entityType = type;
        event.entityId = record.entityId;
        event.version = version;
        // The latest moment is not moved on during the loop, so all older records of one run end
        // up with the same lifted moment.
        event.changedAt = liftedMoment(moment, latest);
        event.source = MasterdataChangeSource::system;
        event.sourceDeviceId = _identity.hubDeviceId;
        // The snapshot is moved out, not copied; the record is not used for its snapshot after
        // this.
        event.snapshot = std::move(record.snapshot);
        event.tenantId = _identity.tenantId;
        event.locationId = _identity.locationId;
        // Only an entry that the changelog reports as appended is counted.
        if (changelog.appendIfNewer(event, _ids.newId()))
            ++written;
    }
    return written;
}

// Builds the requests and leaves the sending to the caller; no changelog entry is written here.
// Running it again before the log has changed gives the same records.
std::vector<MasterdataRecordRequest>
MasterdataChangelogBackfillWalk::rebroadcastRequests(const QString& type) {
    const std::map<QString, qint64> known = backfill_walk::backfillKnownVersions(_database, type);
    const bool cloudOnly = backfill_walk::backfillCloudOnly(type);
    std::vector<MasterdataRecordRequest> requests;
    // All records are read, logged or not, because the choice depends on the source and version of
    // each one and not on its id.
    for (Record& record : records(type, [](const QString&) { return true; })) {
        if (cloudOnly) {
            const auto source = record.snapshot.find("source");
            // A source that is missing, is not text or is anything other than "cloud" leaves the
            // record out.
            if (source == record.snapshot.end() || !source->is_string() ||
                source->get<std::string>() != "cloud")
                continue;
        }
        // The version is raised to at least the one that follows from the moment of change, in
        // case the record's own number lags behind: 3 beside a derived 900 gives 900.
        const qint64 version = std::max(record.version, syntheticVersion(record.changedAt));
        // An equal version counts as already known: with 900 logged, a record at 900 is skipped
        // and one at 901 is sent. An id without a logged version goes through.
        if (const auto stored = known.find(record.entityId);
            stored != known.end() && stored->second >= version)
            continue;
        MasterdataRecordRequest request;
        request.entityType = type;
        request.entityId = record.entityId;
        request.version = version;
        // Only the snapshot is moved out of the record; its moment is still read below.
        request.snapshot = std::move(record.snapshot);
        request.sourceDeviceId = _identity.hubDeviceId;
        request.tenantId = _identity.tenantId;
        request.locationId = _identity.locationId;
        // The record keeps its own moment here. Unlike in the bootstrap, it is not lifted above
        // the newest entry of the log.
        request.changedAt = record.changedAt.toUTC();
        request.source = MasterdataChangeSource::system;
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace venquil
