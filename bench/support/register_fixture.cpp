/*
 * Builds SQLite files of finished sales and hands the benchmarks a path to one or an open register
 * on a copy. earlierSalesFile runs the real finalize command for every sale; historyFile runs it
 * for two sales, has SaleCopier write the second one's rows again for the earlier days, and then
 * finalizes the open day for real. Both builders work in a BuildingFolder, close the database and
 * only then move the file into the shared cache. No database is opened on a cached file here; work
 * goes on in copies, so a later run finds it unchanged.
 */
#include "register_fixture.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/database/migration/schema_indexes.h"
#include "core/database/table.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "support/bench_application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "raw_insert.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include <signal.h>

namespace venquil::bench {

const QString kBenchTenant = QStringLiteral("tenant-1");
const QString kBenchLocation = QStringLiteral("loc-1");
// seedOpenOrder takes the edit lock for this device and user, and finalizeOrder names the same
// pair as the lock's holder; the two must stay equal.
const QString kBenchDevice = QStringLiteral("device-1");
const QString kBenchUser = QStringLiteral("user-1");
// Every time in the built files counts back from this fixed moment, so two builds hold the same
// times. Neither cache file name depends on it: after a change here both builder revisions must go
// up, or files with the old times stay in use.
const QDateTime kBenchTime = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

namespace {

// 20 000 finalizations (about 65 business days) make a file of 200 000 sale lines and 60 000 print
// documents (430 MB), enough for a missing index to show as a scan of tens of milliseconds; built in about
// a minute, and small enough to copy for every benchmark run.
constexpr int kEarlierFinalizations = 20000;
// Raised when the way the file is built changes, so an old cached copy is not used.
constexpr int kBuilderRevision = 2;
// A business day: the drawer is closed with a Z report after this many sales.
constexpr int kSalesPerDay = 300;

// Tells the finalize executor that this register is no satellite of a hub; NoHub beside it has no
// receipt number to give. Together they keep a finalization within the one local database.
class NoSatellite : public SatelliteWithHubSource {
public:
    bool isSatelliteWithHub() override { return false; }
};

class NoHub : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// The history of earlier sales books no stock.
class NoStockBooking : public VoorraadBoeking {
public:
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList&, bool) override {}
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}
};

// Drops the request to print. The print documents themselves are still stored as rows, which is
// the part the built files need.
class NoPublisher : public PrintRequestPublisher {
public:
    void emitPrintRequested(const QString&, bool) override {}
};

// Stores one order-ticket document, as the print pipeline's service does for a one-printer set-up.
class OneTicketService : public OrderTicketService {
public:
    explicit OneTicketService(AppDatabase& d) : _d(d) {}
    // The payload is a fixed text, so its size does not follow the order's lines. The document is
    // dated with the command's time and not the clock's, which keeps it within the sale's moment
    // in the history.
    QStringList createOrderTickets(const OrderTicketRequest& request) override {
        return {enqueuePrintDocument(_d, UuidIdSource::instance(),
                                     {QStringLiteral("order_ticket"), request.order.id,
                                      QStringLiteral(R"({"lines":10})"), request.metadata.createdAt})};
    }

private:
    AppDatabase& _d;
};

// The id doubles as the name. `behavior` tells cash from electronic payment, and the creation time
// lies a year before kBenchTime.
PaymentMethodEntry method(const QString& id, const QString& behavior) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = kBenchTenant;
    e.name = id;
    e.behavior = behavior;
    e.isActive = true;
    e.version = 1;
    e.createdAt = kBenchTime.addDays(-365);
    e.updatedAt = e.createdAt;
    return e;
}

// Register 1 with cash and card, a receipt and order-number printer.
void seedRegisterSetup(AppDatabase& d) {
    // Must run before the first order is seeded: the payment attempts of seedOpenOrder name
    // "pm-cash" and "pm-card", and the finalization reads the register's set-up from this
    // database.
    d.connection().transaction([&] {
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, kBenchLocation);
        PaymentMethodRepository(d).create(method(QStringLiteral("pm-cash"), QStringLiteral("cash")));
        PaymentMethodRepository(d).create(method(QStringLiteral("pm-card"), QStringLiteral("electronic")));
        NetworkPrinterRoutingConfigV2 routing;
        NetworkPrinterSlotV1 slot;
        slot.id = QStringLiteral("p1");
        slot.host = QStringLiteral("10.0.0.5");
        slot.port = 9100;
        routing.printers = {slot};
        // One printer has both roles, so a single slot is enough for receipts and for order-number
        // tickets.
        routing.receiptPrinterId = slot.id;
        routing.orderNumberTicketPrinterId = slot.id;
        PrintRoutingSettingEntry settings;
        settings.id = QStringLiteral("default");
        settings.updatedAt = kBenchTime.addDays(-365);
        settings.extendedRoutingJson = routing.encode();
        settings.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
        settings.orderTicketHighlightStyle = QStringLiteral("geen");
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
}

// The file's layout and the way it is filled: a cached copy of another layout is not reused.
QString layoutKey(int finalizations) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const db::TableDef* table : AppDatabase::allSchemaEntities())
        hash.addData(QByteArray::fromStdString(table->createTableSql()));
    for (const HotPathIndex& index : hotPathIndexes())
        hash.addData(QByteArray(index.name) + index.columns);
    // The revision covers what the table and index texts cannot show, such as other amounts or
    // times in the seeded rows. The count is in the hash too, so files of 100 and of 20000
    // finalizations lie side by side in the cache.
    hash.addData(QByteArray::number(AppDatabase::kSchemaVersion) + "/" +
                 QByteArray::number(kBuilderRevision) + "/" + QByteArray::number(finalizations));
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// A folder of this process's own beside `target` to build it in, so that runs at the same time (`make bench`
// beside `make test`) never write one database file; what runs no longer alive left there goes first.
class BuildingFolder {
public:
    // A target "a.sqlite" is built in "a.sqlite.building-4711" for process 4711. Being in the
    // target's own folder keeps both on one file system, which the rename in storeBuiltFile needs.
    explicit BuildingFolder(const QString& target) {
        const QFileInfo info(target);
        const QString prefix = info.fileName() + QStringLiteral(".building");
        const QDir cache = info.absoluteDir();
        const qint64 self = QCoreApplication::applicationPid();
        for (const QString& name :
             cache.entryList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            // Skips the prefix and the dash, so "a.sqlite.building-4711" leaves "4711". A name
            // without a number there belongs to no process and counts as left behind.
            const qint64 pid = name.mid(prefix.size() + 1).toLongLong(&isPid);
            // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means
            // it is gone; a refusal with EPERM means it lives under another user, and its folder
            // stays.
            const bool gone =
                !isPid || (pid != self && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
            if (gone)
                QDir(cache.filePath(name)).removeRecursively();
        }
        _path = cache.filePath(prefix + QLatin1Char('-') + QString::number(self));
        // A folder with this process's own number can only come from an ended process that had the
        // same number. The loop above passes over it, so it is emptied here before the build
        // starts.
        QDir(_path).removeRecursively();
        if (!QDir().mkpath(_path))
            throw std::runtime_error("could not make a folder to build " + target.toStdString());
    }
    // Runs after a failed build as well, so a half-filled database does not stay in the cache
    // folder.
    ~BuildingFolder() { QDir(_path).removeRecursively(); }
    BuildingFolder(const BuildingFolder&) = delete;
    BuildingFolder& operator=(const BuildingFolder&) = delete;
    const QString& path() const { return _path; }

private:
    QString _path;
};

// Puts the built (closed) file in place in one step, also over a copy another run stored meanwhile: a run
// that finds the target reads a whole file.
void storeBuiltFile(const QString& folder, const QString& target) {
    // Only the main database file is moved. The database has to be closed first, because whatever
    // SQLite still kept in a side file would stay behind and go with the building folder.
    const QString built = QDir(folder).filePath(QString::fromLatin1(AppDatabase::kFileName));
    std::error_code error;
    std::filesystem::rename(built.toStdString(), target.toStdString(), error);
    if (error)
        throw std::runtime_error("could not store the benchmark file at " + target.toStdString() + ": " +
                                 error.message());
}

// Finalizes the sales one by one through the real command, so each row is what the program itself
// writes; that is why the build takes long. The result is stored only when every finalization
// succeeded.
QString buildEarlierSalesFile(const QString& target, int finalizations) {
    const BuildingFolder building(target);
    const QString& folder = building.path();
    QElapsedTimer timer;
    timer.start();
    std::fprintf(stderr, "building the earlier-sales file (%d finalizations) ...\n", finalizations);
    {
        // This block ends the database's life before the file is moved. The folder is captured by
        // reference, and `building` outlives the block.
        AppDatabase database([&] { return folder; });
        database.run([](AppDatabase& d) { seedRegisterSetup(d); }).waitForFinished();
        const bool ok = database
                            .run([finalizations](AppDatabase& d) {
                                for (qint64 n = 1; n <= finalizations; ++n) {
                                    // Sales lie 60 seconds apart and end one minute before
                                    // kBenchTime. Of 20000, the first is 1200000 seconds before it
                                    // and the last 60.
                                    const QDateTime at = kBenchTime.addSecs(-60 * (finalizations - n + 1));
                                    const QString orderId = QStringLiteral("earlier-order-%1").arg(n);
                                    seedOpenOrder(d, orderId, at.addSecs(-50));
                                    // Negative numbers give ids such as "sale--1" and "cmd--1",
                                    // which leaves the positive ones free for sales finalized
                                    // later in a copy of the file. The first failure ends the
                                    // whole job.
                                    if (!finalizeOrder(d, orderId, -n, at))
                                        return false;
                                    // With 20000 finalizations the drawer closes 66 times, after
                                    // sales 300 to 19800, and the last 200 sales stay in the
                                    // session that is open then. The close comes 30 seconds after
                                    // a sale, halfway to the next one.
                                    if (n % kSalesPerDay == 0)
                                        CashDrawerLedgerRepository(d).applyZReportCashClose(
                                            QStringLiteral("z-%1").arg(n / kSalesPerDay), kBenchTenant,
                                            kBenchLocation, kBenchDevice, at.addSecs(30), 0, 0, 0);
                                }
                                return true;
                            })
                            .result();
        // Closed before the result is looked at, so the file is released on the failing path too,
        // ahead of the folder's removal.
        database.close().waitForFinished();
        if (!ok)
            throw std::runtime_error("an earlier finalization failed while building the benchmark file");
    }
    storeBuiltFile(folder, target);
    std::fprintf(stderr, "built %s in %.1f s\n", qPrintable(target), timer.elapsed() / 1000.0);
    return target;
}

// ---- the file of one open day after a long history ----

constexpr int kHistoryBuilderRevision = 2;
// The open day's sales follow each other faster than the earlier ones, which are a minute apart.
constexpr int kDaySpacingSeconds = 15;
constexpr qint64 kDaySaleIds = 1000000; // the open day's sales are "sale-1000001" and on

QDateTime historyDayOf(int day) {
    // Day 0 is the open day; earlier day d starts d calendar days before it.
    return openDayStart().addDays(-day);
}

// The rows one real finalization inserted, written again for earlier sale n with its own keys, times,
// receipt number and chain position.
class SaleCopier {
public:
    // `before` holds each table's highest row id from just before the template sale, so every row
    // above it counts as that sale's; nothing else may be written in between. All tables are read
    // here, ahead of the first write, because write() knows a reference in one table by the keys
    // collected from another.
    SaleCopier(sqlite3* db, const std::map<std::string, std::int64_t>& before, qint64 templateTime,
               const std::string& templateSession)
        : _db(db), _templateTime(templateTime), _templateSession(templateSession) {
        for (const auto& [table, maxRowId] : before)
            readTable(table, maxRowId);
    }
    // The values are copies from sqlite3_value_dup, which belong to this object and must be freed
    // one by one. The prepared statements go with the tables, so the copier has to end before the
    // database closes.
    ~SaleCopier() {
        for (auto& table : _tables)
            for (auto& row : table.rows)
                for (sqlite3_value* value : row)
                    sqlite3_value_free(value);
    }
    SaleCopier(const SaleCopier&) = delete;
    SaleCopier& operator=(const SaleCopier&) = delete;

    // Gives the tables with their row counts, such as "orders 1, order_lines 10", for the build's
    // progress output.
    std::string describeRows() const {
        std::string text;
        for (const auto& table : _tables)
            text += (text.empty() ? "" : ", ") + table.name + " " + std::to_string(table.rows.size());
        return text;
    }

    // Earlier sale n (from 1) at `time` with receipt number `receipt`, in the drawer session `session`;
    // `delivered`: its outbox rows were shipped.
    void write(qint64 n, qint64 time, qint64 receipt, const std::string& session, bool delivered) {
        // Every key text of copy 7 gets "-h7" at its end. `n` must therefore differ for each copy
        // in one file, or its keys would clash with those already written.
        const std::string suffix = "-h" + std::to_string(n);
        // One shift for the whole sale keeps the distances between its times: a row written 100
        // seconds before the template's finalization lies 100 seconds before `time` as well.
        const std::int64_t shift = time - _templateTime;
        for (auto& table : _tables) {
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                const auto& row = table.rows[r];
                RawStatement& insert = *table.insert;
                for (std::size_t c = 0; c < row.size(); ++c) {
                    const int index = static_cast<int>(c) + 1;
                    const Column& column = table.columns[c];
                    sqlite3_value* value = row[c];
                    const int type = sqlite3_value_type(value);
                    if (type == SQLITE_TEXT) {
                        const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(value)));
                        // The first test that fits decides. States and the drawer session are
                        // replaced as a whole; then "template-order-2", if it is a key, becomes
                        // "template-order-2-h7" in every column that holds exactly this text. A
                        // key inside a longer text, such as JSON, stays the template's.
                        if (column.name == "sync_status" && delivered)
                            insert.bind(index, std::string("synced"));
                        else if (table.name == "print_journal" && column.name == "status")
                            insert.bind(index, std::string("printed"));
                        else if (text == _templateSession)
                            insert.bind(index, session);
                        else if (_keys.count(text))
                            insert.bind(index, text + suffix);
                        else
                            insert.bindValue(index, value);
                    } else if (type == SQLITE_INTEGER) {
                        const std::int64_t number = sqlite3_value_int64(value);
                        // A null lets SQLite choose the row id. A time moves only when it lies
                        // within 400 days of the template, so a zero in such a column is not
                        // shifted. Times and receipt numbers are tested before the unique index,
                        // since they have their own new value even when they are part of one.
                        if (column.isRowIdKey)
                            check(_db, sqlite3_bind_null(insert.handle(), index), "bind a new row id");
                        else if (column.isTime && std::llabs(number - _templateTime) < 400LL * 86400)
                            insert.bind(index, number + shift);
                        else if (column.name == "receipt_number")
                            insert.bind(index, receipt);
                        else if (column.inUniqueIndex)
                            insert.bind(index, number + n * static_cast<std::int64_t>(table.rows.size()));
                        else
                            insert.bindValue(index, value);
                    } else if (type == SQLITE_NULL && delivered && table.name == "sync_event_outbox" &&
                               column.name == "last_attempt_at") {
                        // The template's outbox row has no attempt yet; a delivered copy needs one
                        // to match its "synced" state, here five seconds after the sale.
                        insert.bind(index, time + 5);
                    } else {
                        insert.bindValue(index, value);
                    }
                }
                insert.runChanging(1);
            }
        }
    }

private:
    struct Column {
        std::string name;
        bool isTime = false;
        bool inUniqueIndex = false;
        bool isRowIdKey = false; // an integer primary key: the copy takes the next row id
    };
    // Exists only for a table in which the template sale inserted rows, so `insert` is set in each
    // one kept. That statement is prepared once and run again for every copied row; `columns` and
    // each row have the same order.
    struct Table {
        std::string name;
        std::vector<Column> columns;
        std::vector<std::vector<sqlite3_value*>> rows;
        std::unique_ptr<RawStatement> insert;
    };

    // The statement must take the table name as parameter 1 and give a name that is not null in
    // its first column. A column that is in several indexes comes back once, because the names go
    // into a set.
    std::set<std::string> namesOf(const std::string& sql, const std::string& table) {
        std::set<std::string> names;
        RawStatement list(_db, sql);
        list.bind(1, table);
        for (;;) {
            const int rc = sqlite3_step(list.handle());
            if (rc == SQLITE_DONE)
                break;
            check(_db, rc, "columns of " + table);
            names.emplace(reinterpret_cast<const char*>(sqlite3_column_text(list.handle(), 0)));
        }
        return names;
    }

    void readTable(const std::string& name, std::int64_t maxRowId) {
        // Key texts (primary key, one-column unique indexes) are made unique per sale, and so is every
        // other column holding one of them (the references); numbers in a unique index move up.
        const std::set<std::string> keys =
            namesOf("SELECT name FROM pragma_table_info(?) WHERE pk > 0", name);
        // A text in an index of several columns is left out here: it may repeat as long as another
        // column differs. The tenant of an index over tenant and number stays as it is, while the
        // number moves up.
        const std::set<std::string> singleUnique =
            namesOf("SELECT i.name FROM pragma_index_list(?) AS l, pragma_index_info(l.name) AS i WHERE "
                    "l.\"unique\" = 1 AND i.name IS NOT NULL AND (SELECT count(*) FROM "
                    "pragma_index_info(l.name)) = 1",
                    name);
        // Also takes indexes of several columns. The null test leaves out index parts that are an
        // expression, for which SQLite gives no column name.
        const std::set<std::string> unique =
            namesOf("SELECT i.name FROM pragma_index_list(?) AS l, pragma_index_info(l.name) AS i WHERE "
                    "l.\"unique\" = 1 AND i.name IS NOT NULL",
                    name);
        Table table;
        table.name = name;
        RawStatement rows(_db, "SELECT * FROM \"" + name + "\" WHERE rowid > ? ORDER BY rowid");
        rows.bind(1, maxRowId);
        for (;;) {
            const int rc = sqlite3_step(rows.handle());
            if (rc == SQLITE_DONE)
                break;
            check(_db, rc, "read rows of " + name);
            const int count = sqlite3_column_count(rows.handle());
            // The columns are described once, from the first row. Whether the key is a row id is
            // read from the type of that row's value, so this can only happen when there is a row.
            if (table.columns.empty()) {
                for (int c = 0; c < count; ++c) {
                    Column column;
                    column.name = sqlite3_column_name(rows.handle(), c);
                    column.isTime =
                        column.name.size() > 3 && column.name.substr(column.name.size() - 3) == "_at";
                    column.inUniqueIndex = unique.count(column.name) > 0;
                    column.isRowIdKey = keys.size() == 1 && keys.count(column.name) > 0 &&
                                        sqlite3_column_type(rows.handle(), c) == SQLITE_INTEGER;
                    table.columns.push_back(column);
                }
            }
            std::vector<sqlite3_value*> row;
            for (int c = 0; c < count; ++c) {
                // SQLite's own column value is valid only until the next step, so each one is
                // duplicated to last as long as the copier. A null pointer means out of memory; an
                // SQL null comes back as a normal value.
                sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(rows.handle(), c));
                if (!value)
                    throw RawSqliteError("out of memory copying a row of " + name);
                row.push_back(value);
                const std::string& column = table.columns[static_cast<std::size_t>(c)].name;
                if (sqlite3_value_type(value) == SQLITE_TEXT &&
                    (keys.count(column) || singleUnique.count(column)))
                    _keys.emplace(reinterpret_cast<const char*>(sqlite3_value_text(value)));
            }
            table.rows.push_back(std::move(row));
        }
        // A table the sale did not touch has nothing to copy and no known columns, so it is not
        // kept.
        if (table.rows.empty())
            return;
        std::string list;
        std::string marks;
        for (const auto& column : table.columns) {
            list += (list.empty() ? "\"" : ", \"") + column.name + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        // Names the columns in the order in which SELECT * gave them, so that value c of a row
        // belongs to parameter c + 1.
        table.insert = std::make_unique<RawStatement>(_db, "INSERT INTO \"" + name + "\" (" + list +
                                                               ") VALUES (" + marks + ")");
        _tables.push_back(std::move(table));
    }

    sqlite3* _db;
    std::int64_t _templateTime;
    std::string _templateSession;
    std::set<std::string> _keys;
    std::vector<Table> _tables;
};

// Takes the first column of the first row. No row at all is an error, while an SQL null gives an
// empty text.
std::string textOf(sqlite3* db, const std::string& sql) {
    RawStatement read(db, sql);
    if (sqlite3_step(read.handle()) != SQLITE_ROW)
        throw RawSqliteError("no row for " + sql);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.handle(), 0));
    return text ? text : "";
}

// Works on the register's own connection, so the raw statements and the repositories share one
// transaction. The order of steps is fixed: two template sales, reading their rows, the Z close,
// the copied days, and last the open day.
void buildHistory(AppDatabase& d, int earlierSales) {
    sqlite3* db = d.connection().handle();
    // Rounds up: 300 sales make one day, 301 make two, and 0 make none. With two days the
    // templates lie on day 3, before the oldest copied one.
    const int days = (earlierSales + kSalesPerDay - 1) / kSalesPerDay;
    // Two real sales on a day before every earlier one; the second one's rows are copied.
    const QDateTime first = historyDayOf(days + 1).addSecs(8 * 3600);
    seedOpenOrder(d, QStringLiteral("template-order-1"), first);
    if (!finalizeOrder(d, QStringLiteral("template-order-1"), -1, first))
        throw std::runtime_error("the first template finalization failed");
    const QDateTime second = first.addSecs(60);
    // Taken after the first sale, so rows that only a first sale in a new file creates are below
    // the mark and are not repeated in each copy.
    const auto before = maxRowIds(db);
    seedOpenOrder(d, QStringLiteral("template-order-2"), second);
    if (!finalizeOrder(d, QStringLiteral("template-order-2"), -2, second))
        throw std::runtime_error("the second template finalization failed");
    const std::string session =
        textOf(db, "SELECT id FROM cash_drawer_sessions WHERE status = 'open' ORDER BY opened_at LIMIT 1");
    // Must read the rows before the Z close below; otherwise the rows of the Z report would count
    // as part of the sale and be copied with each one.
    SaleCopier copier(db, before, second.toSecsSinceEpoch(), session);
    std::fprintf(stderr, "  rows of one earlier sale: %s\n", copier.describeRows().c_str());
    CashDrawerLedgerRepository(d).applyZReportCashClose(QStringLiteral("z-template"), kBenchTenant,
                                                        kBenchLocation, kBenchDevice, second.addSecs(30), 0,
                                                        0, 0);
    // The template's session is closed by now, so the session found open here is the one for the
    // open day.
    const std::string nextSession =
        textOf(db, "SELECT id FROM cash_drawer_sessions WHERE status = 'open' ORDER BY opened_at LIMIT 1");
    if (earlierSales > 0) {
        // All copies go into one transaction, because a commit for each sale would make SQLite
        // write the file out thousands of times.
        d.connection().transaction([&] {
            // Copies the template's session under a new id and new times. Its row must already be
            // closed by the Z report, since the status and the counted amounts are taken over as
            // they are.
            RawStatement day(db,
                             "INSERT INTO cash_drawer_sessions (id, tenant_id, location_id, device_id, "
                             "opened_at, closed_at, opening_balance_cents, closing_counted_balance_cents, "
                             "expected_closing_balance_cents, carry_over_out_cents, status, created_at) "
                             "SELECT ?, tenant_id, location_id, device_id, ?, ?, opening_balance_cents, "
                             "closing_counted_balance_cents, expected_closing_balance_cents, "
                             "carry_over_out_cents, status, ? FROM cash_drawer_sessions WHERE id = ?");
            for (int n = 0; n < earlierSales; ++n) {
                // With 450 sales there are two days: n from 0 to 299 falls on day 2 and n from 300
                // to 449 on day 1, so row ids grow with time.
                const int dayIndex = days - n / kSalesPerDay; // oldest first
                // A day's sales take just under five hours at one a minute, well inside the twelve
                // hours its session lasts. Day 1 closes 20 hours after its start point, four hours
                // before the open day begins.
                const qint64 dayStart = historyDayOf(dayIndex).addSecs(8 * 3600).toSecsSinceEpoch();
                const std::string daySession = session + "-d" + std::to_string(dayIndex);
                // The first sale of a day writes the session that this sale and the following ones
                // refer to. Sale 301 (n = 300) starts a new session and gets receipt number 1
                // again; days with an odd index count as delivered.
                if (n % kSalesPerDay == 0) {
                    day.bind(1, daySession)
                        .bind(2, dayStart)
                        .bind(3, dayStart + 12 * 3600)
                        .bind(4, dayStart)
                        .bind(5, session)
                        .runChanging(1);
                }
                // Each day's Z restarts the receipt numbers.
                copier.write(n + 1, dayStart + 60 * (n % kSalesPerDay), n % kSalesPerDay + 1, daySession,
                             dayIndex % 2 == 1);
            }
        });
    }
    // The open day: the drawer session the Z close opened starts with it, the receipt numbers start again.
    d.connection().execute("UPDATE cash_drawer_sessions SET opened_at = ?, created_at = ? WHERE id = ?",
                           openDayStart(), openDayStart(), QString::fromStdString(nextSession));
    d.connection().execute("UPDATE device_receipt_sequences SET last_sequence = 0");
    for (int n = 1; n <= kDaySales; ++n) {
        // The last sale is 60 seconds before kBenchTime and the others count back from it. The
        // first order is created 605 seconds before its sale, which is 10 seconds after
        // openDayStart, so it lies inside the open session.
        const QDateTime at = kBenchTime.addSecs(-60 - kDaySpacingSeconds * (kDaySales - n));
        const qint64 id = kDaySaleIds + n;
        const QString orderId = QStringLiteral("order-%1").arg(id);
        seedOpenOrder(d, orderId, at.addSecs(-5));
        if (!finalizeOrder(d, orderId, id, at))
            throw std::runtime_error("a finalization of the open day failed");
    }
}

// Follows the same steps as buildEarlierSalesFile, but a failed sale is reported by an exception
// from buildHistory and not by a result.
QString buildHistoryFile(const QString& target, int earlierSales) {
    const BuildingFolder building(target);
    const QString& folder = building.path();
    QElapsedTimer timer;
    timer.start();
    std::fprintf(stderr, "building the history file (%d earlier sales, %d of the open day) ...\n",
                 earlierSales, kDaySales);
    {
        AppDatabase database([&] { return folder; });
        database
            .run([earlierSales](AppDatabase& d) {
                seedRegisterSetup(d);
                buildHistory(d, earlierSales);
            })
            .waitForFinished();
        // Has to finish before the file is moved, which happens after this block.
        database.close().waitForFinished();
    }
    storeBuiltFile(folder, target);
    std::fprintf(stderr, "built %s in %.1f s\n", qPrintable(target), timer.elapsed() / 1000.0);
    return target;
}

} // namespace

// Writes the order, its lines, the edit lock and two payments, all that finalizeOrder expects to
// find. Line and payment ids are made from `orderId`, so an order id can be used once in a
// database. `at` is a moment shortly before the sale: the order starts 600 seconds before it and
// the payments 100.
void seedOpenOrder(AppDatabase& d, const QString& orderId, const QDateTime& at) {
    d.connection().transaction([&] {
        OrderFoundationEntry order;
        order.id = orderId;
        order.tenantId = kBenchTenant;
        order.locationId = kBenchLocation;
        order.orderType = QStringLiteral("direct_sale");
        order.salesChannel = QStringLiteral("pos");
        order.status = QStringLiteral("open");
        order.createdByUserId = kBenchUser;
        order.ownerUserId = kBenchUser;
        order.version = 1;
        order.createdAt = at.addSecs(-600);
        order.updatedAt = order.createdAt;
        OrderFoundationRepository(d).create(order);
        for (int i = 0; i < kOrderLines; ++i) {
            OrderLineEntry line;
            line.id = orderId + QStringLiteral("-l%1").arg(i);
            line.tenantId = kBenchTenant;
            line.locationId = kBenchLocation;
            line.orderId = orderId;
            line.productId = QStringLiteral("p-%1").arg(i);
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Bitterballen");
            line.quantity = 1;
            line.unitPriceCents = 250;
            line.totalCents = 207;
            line.taxRateId = QStringLiteral("tax-21");
            line.taxRatePercentBasisPoints = 2100;
            line.revenueGroupId = QStringLiteral("rg-1");
            line.version = 1;
            line.createdAt = at.addSecs(-500 + i);
            line.updatedAt = line.createdAt;
            OrderLineRepository(d).create(line);
        }
        OrderLockRepository(d).acquire(kBenchTenant, kBenchLocation, orderId, kBenchDevice, kBenchUser,
                                       at.addSecs(-600),
                                       QString::fromLatin1(OrderLockRepository::kActiveEdit));
        // One card and one cash payment of 1250 cents, 2500 together, the same as ten lines at a
        // unit price of 250. A change to the lines or the price needs these amounts changed with
        // it.
        for (int i = 0; i < 2; ++i) {
            PaymentAttemptEntry attempt;
            attempt.id = orderId + QStringLiteral("-a%1").arg(i);
            attempt.orderId = orderId;
            attempt.amountCents = 1250;
            attempt.currency = QStringLiteral("EUR");
            attempt.method = i == 0 ? QStringLiteral("card") : QStringLiteral("cash");
            attempt.paymentMethodId = i == 0 ? QStringLiteral("pm-card") : QStringLiteral("pm-cash");
            attempt.provider = QStringLiteral("manual");
            attempt.status = QStringLiteral("completed");
            attempt.idempotencyKey = attempt.id;
            attempt.createdAt = at.addSecs(-100 + i);
            attempt.updatedAt = attempt.createdAt;
            PaymentAttemptRepository(d).create(attempt);
        }
    });
}

// Puts the command handler and the real executor together anew for each call, so what carries over
// from sale to sale is in the database alone. `n` forms both the command id and the sale id and
// must be new in the file. A refused command gives false and not an exception, so callers have to
// check the result.
bool finalizeOrder(AppDatabase& d, const QString& orderId, qint64 n, const QDateTime& at) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    FiscalJournalService fiscal(d);
    NoStockBooking stock;
    NoPublisher publisher;
    NoSatellite satellite;
    NoHub hub;
    OneTicketService tickets(d);
    FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {&tickets});
    FinalizeSaleCommand command;
    command.metadata = CommandMetadata{QStringLiteral("cmd-%1").arg(n), kBenchDevice, at, kBenchUser, false};
    command.saleId = QStringLiteral("sale-%1").arg(n);
    command.orderId = orderId;
    command.cashierUserId = kBenchUser;
    command.lockDeviceId = kBenchDevice;
    command.lockUserId = kBenchUser;
    command.tipAllowed = true;
    command.recordCashMovements = true;
    return bus.run(command, executor, {.runInTransaction = true}).isSuccess();
}

int earlierFinalizations() {
    return kEarlierFinalizations;
}

// Looks in this process's map first, then for the file on disk, and builds only when both are
// missing. The path leads to the shared cached file: open a copy of it, as copyOfEarlierSalesFile
// makes, since changes to it would reach later runs.
QString earlierSalesFile(int finalizations) {
    static std::map<int, QString> built;
    if (const auto known = built.find(finalizations); known != built.end())
        return known->second;
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("venquil-bench-cache"));
    QDir().mkpath(folder);
    const QString target =
        QDir(folder).filePath(QStringLiteral("earlier-sales-%1.sqlite").arg(layoutKey(finalizations)));
    if (QFile::exists(target))
        std::fprintf(stderr, "using the cached earlier-sales file %s\n", qPrintable(target));
    else
        buildEarlierSalesFile(target, finalizations);
    // Remembered only after the build succeeded, so a call after a failed one tries again.
    return built[finalizations] = target;
}

QString copyOfEarlierSalesFile(QTemporaryDir& into, int finalizations) {
    const QString target = QDir(into.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
    // QFile::copy does not overwrite, so an earlier copy is removed first and each call gives the
    // unchanged file again. No database may be open on `into` at that time.
    QFile::remove(target);
    if (!QFile::copy(earlierSalesFile(finalizations), target))
        throw std::runtime_error("could not copy the benchmark file into " + into.path().toStdString());
    return target;
}

// The open day's sales need 15 seconds each and end 60 seconds before kBenchTime. The further 600
// seconds leave room for the first order, which is opened ten minutes before it is paid.
QDateTime openDayStart() {
    return kBenchTime.addSecs(-60 - kDaySpacingSeconds * kDaySales - 600);
}

QString historyFile(int earlierSales) {
    static std::map<int, QString> built;
    if (const auto known = built.find(earlierSales); known != built.end())
        return known->second;
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("venquil-bench-cache"));
    QDir().mkpath(folder);
    // Keyed by the way it is built, not by the layout: a file of an older layout is upgraded when the
    // working copy opens, as a register's own file is.
    const QString target = QDir(folder).filePath(
        QStringLiteral("history-r%1-%2.sqlite").arg(kHistoryBuilderRevision).arg(earlierSales));
    if (QFile::exists(target))
        std::fprintf(stderr, "using the cached history file %s\n", qPrintable(target));
    else
        buildHistoryFile(target, earlierSales);
    return built[earlierSales] = target;
}

// The same pair of arguments gives the same open database again, with everything earlier callers
// wrote to it. A benchmark that needs an untouched file takes another `copy` number.
AppDatabase& historyRegister(int earlierSales, int copy) {
    // The folder is declared first, so the database would be destroyed before the files under it.
    struct Working {
        QTemporaryDir folder;
        std::unique_ptr<AppDatabase> database;
    };
    static std::map<std::pair<int, int>, Working*> open;
    // A reference into the map, which stays valid when other entries are added. It is filled at
    // the very end, so after an exception it is still null and the next call starts afresh.
    Working*& slot = open[{earlierSales, copy}];
    if (!slot) {
        auto working = std::make_unique<Working>();
        const QString target =
            QDir(working->folder.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
        if (!QFile::copy(historyFile(earlierSales), target))
            throw std::runtime_error("could not copy the history file into " + target.toStdString());
        const QString path = working->folder.path();
        working->database = std::make_unique<AppDatabase>([path] { return path; });
        // Opens the copy now, including any upgrade of an older layout, so that the first measured
        // call does not pay for it.
        working->database->run([](AppDatabase&) {}).waitForFinished();
        slot = &keptToTheEnd(working.release());
    }
    return *slot->database;
}

} // namespace venquil::bench
