// The runtime checkpoint on real register databases and real ZIP files: the archive and its sidecar, the
// snapshot files and the database copy (also while sales are written), the manifest's read rules, the
// 24-hour guard, the audited command, the installation reset and the checks and replacement of a restore.

#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/statement.h"
#include "core/export/checkpoint_guard.h"
#include "core/export/checkpoint_restore.h"
#include "core/export/checkpoint_zip.h"
#include "core/export/export_checkpoint_service.h"
#include "core/export/runtime_database_paths.h"
#include "core/export/sqlite_online_backup.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/maintenance/export_checkpoint_commands.h"
#include "core/use_cases/maintenance/go_live_reset_command.h"
#include "support/generic_rows.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <variant>

namespace checkpoint_export_test {

using namespace venquil;
using venquil::testing::insertGenericRow;
using venquil::testing::rowCount;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// Has a fraction of a second on purpose: file names use the stamp 20260518T090507 without it,
// while the manifest keeps the 250 milliseconds.
const QDateTime kAt = QDateTime(QDate(2026, 5, 18), QTime(9, 5, 7, 250), Qt::UTC);

// Only the time and the device vary between requests. The time given here, not the clock,
// determines the file name and the time in the manifest.
ExportCheckpointRequest requestAt(const QDateTime& at, const QString& device = QStringLiteral("device-1")) {
    return {QStringLiteral("tenant-1"),
            QStringLiteral("loc-1"),
            device,
            QStringLiteral("ABC123"),
            ExportCheckpointReason::manualSupport,
            at};
}

// Lists the names in archive order, folders included. An archive that cannot be opened gives an
// empty list, so callers must check for entries they expect and not just for unwanted ones.
QStringList zipEntries(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    QStringList names;
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    // Closes the archive without writing anything back; it was opened for reading only.
    zip_discard(archive);
    return names;
}

// The bytes of the first entry whose name ends in `suffix`; empty when there is none.
QByteArray zipEntryBytes(const QString& path, const QString& suffix) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    QByteArray bytes;
    if (!archive)
        return bytes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        // Matching on the end of the name is needed because the top folder inside the archive has
        // a suffix that differs per export.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !QString::fromUtf8(stat.name).endsWith(suffix))
            continue;
        // The size is that of the unpacked content, so the buffer holds the entry after a single
        // read.
        bytes.resize(static_cast<qsizetype>(stat.size));
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        break;
    }
    zip_discard(archive);
    return bytes;
}

// A failed open is reported but does not stop the function; parsing the empty bytes then throws,
// which ends the test.
Json readJsonFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constBegin(), bytes.constEnd());
}

// Points the temporary folder at a folder of this test, so that a check for left work folders sees only
// this test's (parallel runs use the same stamps).
class ScopedTempRoot {
public:
    // The folder is a member declared before the saved value, so it is created in the usual
    // temporary place before TMPDIR is pointed at it. From then on temporary folders of this
    // process land inside it.
    ScopedTempRoot() : _previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", _root.path().toLocal8Bit()); }
    ~ScopedTempRoot() {
        // The variable is restored before the members are destroyed, so nothing new can be placed
        // in the folder while it is being removed. An empty old value is treated as a variable
        // that was not set.
        if (_previous.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", _previous);
    }
    // Counts folders only, so a lock file that remained beside a work folder would not show here.
    QStringList workFolders() const {
        return QDir(_root.path()).entryList({QStringLiteral("venquil_checkpoint_*")}, QDir::Dirs);
    }
    // Work folders and their lock files.
    QStringList workEntries() const {
        return QDir(_root.path())
            .entryList({QStringLiteral("venquil_checkpoint_*")}, QDir::AllEntries | QDir::Hidden);
    }

private:
    // Must stay above the saved value: members are initialised in this order, and the folder has
    // to exist before its path is put into the environment.
    QTemporaryDir _root;
    QByteArray _previous;
};

// Gives each test a register database and a temporary folder of its own, with helpers to fill
// tables and run an export to its end. The derived fixtures add the audited command, the
// installation reset and the restore on top of it.
class CheckpointTest : public ::testing::Test {
protected:
    // The ids are the prefix and a number: r0, r1 and so on. Seeding the same table twice in one
    // test needs another prefix, or the second round would use the same ids again.
    void seed(const QString& table, int rows, const QString& prefix = QStringLiteral("r")) {
        db.run([&](AppDatabase& d) {
            for (int i = 0; i < rows; ++i)
                insertGenericRow(d, table, prefix + QString::number(i));
        });
    }
    // Runs the export to its end before returning, calling the progress function along the way. A
    // failed export is reported as a test failure and gives an empty result, so the checks that
    // follow fail as well instead of reading an absent value.
    ExportCheckpointResult exportAt(const QDateTime& at, ExportProgress progress = {}) {
        ExportCheckpointService service(db.database());
        auto outcome = runToEnd(service.exportCheckpoint(std::move(progress), requestAt(at)));
        EXPECT_TRUE(outcome) << (outcome ? "" : outcome.errorMessage().toStdString());
        return outcome ? outcome.value() : ExportCheckpointResult{};
    }
    QString checkpoints() { return RuntimeDatabasePaths::checkpointsDirectory(db.database()); }

    // Declared before the database, so that TMPDIR already points to the test's own folder when
    // the database is made and is restored only after the database has gone.
    ScopedTempRoot tempRoot;
    TempAppDatabase db;
};

TEST_F(CheckpointTest, ArchiveSidecarSnapshotsAndDatabaseCopy) {
    seed(QStringLiteral("sales"), 3);
    seed(QStringLiteral("orders"), 2);
    // Records each progress call in order; the fraction may be absent, which differs from a
    // fraction of 0.
    std::vector<std::pair<QString, std::optional<double>>> steps;
    const ExportCheckpointResult result =
        exportAt(kAt, [&](const QString& step, std::optional<double> fraction) {
            steps.emplace_back(step, fraction);
        });

    const QString zipPath =
        QDir(checkpoints()).filePath(QStringLiteral("venquil-checkpoint-20260518T090507.zip"));
    ASSERT_TRUE(QFile::exists(zipPath));
    EXPECT_EQ(result.manifest.exportFileName, QStringLiteral("venquil-checkpoint-20260518T090507.zip"));
    EXPECT_EQ(result.manifest.exportRelativePath,
              QStringLiteral("venquil_checkpoints") + QDir::separator() + result.manifest.exportFileName);

    // The sidecar has the real size and digest; the copy inside has 0 and "".
    const Json sidecar = readJsonFile(zipPath + QStringLiteral(".manifest.json"));
    // The digest is taken afresh from the finished file. The manifest inside cannot contain it,
    // since writing it there would change the very bytes it describes.
    const ZipFileDigest digest = digestOfFile(zipPath);
    EXPECT_EQ(sidecar.at("zipBytes").get<qint64>(), QFileInfo(zipPath).size());
    EXPECT_EQ(QString::fromStdString(sidecar.at("zipSha256").get<std::string>()), digest.sha256);
    // SHA-256 has 32 bytes, written as 64 hexadecimal characters.
    EXPECT_EQ(digest.sha256.size(), 64);
    const QByteArray inside = readCheckpointManifestEntry(zipPath);
    const Json innerJson = Json::parse(inside.constBegin(), inside.constEnd());
    EXPECT_EQ(innerJson.at("zipBytes"), 0);
    EXPECT_EQ(innerJson.at("zipSha256"), "");
    EXPECT_EQ(innerJson.at("exportedAtUtc"), "2026-05-18T09:05:07.250Z");
    EXPECT_EQ(innerJson.at("exportType"), "runtime_checkpoint_v1");
    EXPECT_EQ(innerJson.at("databaseSchemaVersion"), AppDatabase::kSchemaVersion);
    EXPECT_EQ(innerJson.at("deviceCode"), "ABC123");
    std::vector<std::string> keys;
    for (const auto& item : innerJson.items())
        keys.push_back(item.key());
    // The keys are compared as a list, so their order in the manifest is fixed as well as their
    // names.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "schemaVersion", "exportType", "reason", "exportedAtUtc", "tenantId", "locationId",
                        "deviceId", "deviceCode", "appVersion", "appBuildNumber", "venquilEnv",
                        "databaseSchemaVersion", "databaseFileName", "snapshotTables", "snapshotRowCounts",
                        "zipBytes", "zipSha256", "exportFileName", "exportRelativePath"}));
    EXPECT_EQ(innerJson.at("snapshotRowCounts").at("sales"), 3);
    EXPECT_EQ(innerJson.at("snapshotRowCounts").at("orders"), 2);
    // A table without rows is still listed, with 0, so it can be told apart from a table that was
    // not exported.
    EXPECT_EQ(innerJson.at("snapshotRowCounts").at("payment_attempts"), 0);

    // One top folder; 14 snapshot files; the database copy without -wal/-shm.
    const QStringList entries = zipEntries(zipPath);
    QString top;
    int snapshotFiles = 0;
    for (const QString& entry : entries) {
        // Everything before the first slash. All entries must share it, so that unpacking the
        // archive gives a single folder.
        const QString first = entry.section(QLatin1Char('/'), 0, 0);
        if (top.isEmpty())
            top = first;
        EXPECT_EQ(first, top);
        if (entry.contains(QLatin1String("/snapshots/")) && entry.endsWith(QLatin1String(".json")))
            ++snapshotFiles;
        // The copy has to be complete in its one file; a journal file beside it would mean that
        // part of the data is stored elsewhere.
        EXPECT_FALSE(entry.endsWith(QLatin1String("-wal")) || entry.endsWith(QLatin1String("-shm")));
    }
    // Only the start is compared, because the name of the work folder ends in characters that
    // differ each time.
    EXPECT_TRUE(top.startsWith(QStringLiteral("venquil_checkpoint_20260518T090507"))) << top.toStdString();
    EXPECT_EQ(snapshotFiles, 14);
    EXPECT_TRUE(entries.contains(top + QStringLiteral("/database/venquil_runtime.sqlite")));

    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copy.sqlite"));
    // Takes the copy out of the archive and opens it as a database of its own, which shows that it
    // is readable without the register it came from.
    extractCheckpointDatabaseEntry(zipPath, QStringLiteral("venquil_runtime.sqlite"), copy, 1LL << 30);
    SqliteFileConnection opened(copy, false);
    EXPECT_EQ(opened.queryText("PRAGMA integrity_check;"), QStringLiteral("ok"));
    EXPECT_EQ(opened.queryText("SELECT COUNT(*) FROM sales;"), QStringLiteral("3"));

    // Progress: 14 table steps at i/16, packing at 0.875, checking without a fraction.
    ASSERT_EQ(steps.size(), 16u);
    EXPECT_EQ(steps.front(), (std::pair<QString, std::optional<double>>{
                                 QStringLiteral("Gegevens verzamelen (orders)"), 0.0}));
    EXPECT_EQ(steps[13], (std::pair<QString, std::optional<double>>{
                             QStringLiteral("Gegevens verzamelen (payment_attempts)"), 13.0 / 16}));
    EXPECT_EQ(steps[14],
              (std::pair<QString, std::optional<double>>{QStringLiteral("Backup inpakken"), 0.875}));
    EXPECT_EQ(steps[15], (std::pair<QString, std::optional<double>>{QStringLiteral("Backup controleren"),
                                                                    std::nullopt}));

    // No work folder stays behind.
    EXPECT_TRUE(tempRoot.workFolders().isEmpty());
}

// Until the ZIP is whole no file carries its name, nor the sidecar's; afterwards the folder holds exactly the
// two.
TEST_F(CheckpointTest, TheZipTakesItsNameOnlyWhenWhole) {
    seed(QStringLiteral("sales"), 3);
    const QString zipPath =
        QDir(checkpoints()).filePath(QStringLiteral("venquil-checkpoint-20260518T090507.zip"));
    std::map<QString, std::pair<bool, bool>> seen; // step: the ZIP's name, the sidecar's name exists
    // The progress function runs during the export, so it can look at the folder at that very
    // moment. The map holds the state at the last call of each step.
    exportAt(kAt, [&](const QString& step, std::optional<double>) {
        seen[step] = {QFileInfo::exists(zipPath),
                      QFileInfo::exists(zipPath + QStringLiteral(".manifest.json"))};
    });

    for (const QString& step : {QStringLiteral("Gegevens verzamelen (orders)"),
                                QStringLiteral("Backup inpakken"), QStringLiteral("Backup controleren")}) {
        SCOPED_TRACE(step.toStdString());
        // Without this check a renamed step would make the lookups below throw instead of saying
        // which step was not seen.
        ASSERT_TRUE(seen.count(step));
        EXPECT_FALSE(seen.at(step).first);
        EXPECT_FALSE(seen.at(step).second);
    }
    EXPECT_TRUE(isWholeZip(zipPath));
    // Hidden files are listed too, so an unfinished file under any other name would also make this
    // fail.
    EXPECT_EQ(QDir(checkpoints()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("venquil-checkpoint-20260518T090507.zip"),
                           QStringLiteral("venquil-checkpoint-20260518T090507.zip.manifest.json")}));
}

// The program's end asks a running export to stop, at any of its stages: it fails as stopped and removes its
// work folder with its lock, its parts and the unfinished ZIP, and is no longer running. A later export of
// the same register runs as usual.
TEST_F(CheckpointTest, AStoppedExportEndsAndRemovesWhatItWrote) {
    // More than two chunks of sales, so that a stop requested at the start of that table arrives
    // while there are still rows to write.
    seed(QStringLiteral("sales"), 2 * ExportCheckpointService::kRowsPerChunk + 5);
    seed(QStringLiteral("audit_events"), 10);
    for (const QString& at :
         {QStringLiteral("Gegevens verzamelen (orders)"), QStringLiteral("Gegevens verzamelen (sales)"),
          QStringLiteral("Gegevens verzamelen (audit_events)"), QStringLiteral("Backup inpakken")}) {
        SCOPED_TRACE(at.toStdString());
        // The service is new in every round, but the questions whether an export runs and the
        // request to stop go by the database. That lets the end of the program stop an export
        // without having its service object.
        ExportCheckpointService service(db.database());
        bool runningWhenAsked = false;
        const auto stopped = runToEnd(service.exportCheckpoint(
            [&](const QString& step, std::optional<double>) {
                if (step != at)
                    return;
                // Asked from within the export itself, where it must report running; after the end
                // it must not, or a later export would find the register still busy.
                runningWhenAsked = ExportCheckpointService::isRunning(db.database());
                ExportCheckpointService::stopRunning(db.database());
            },
            requestAt(kAt)));

        EXPECT_TRUE(runningWhenAsked);
        // Checks for the specific outcome of a stop. Any other failure would also leave no files,
        // but would be no proof that the stop was honoured.
        EXPECT_TRUE(stopped.holds<CheckpointExportStopped>()) << stopped.errorMessage().toStdString();
        EXPECT_FALSE(ExportCheckpointService::isRunning(db.database()));
        EXPECT_EQ(QDir(checkpoints()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        EXPECT_EQ(tempRoot.workEntries(), QStringList());
    }

    // The same moment as the stopped rounds. The name has no number behind it, so none of them
    // kept the name occupied.
    const ExportCheckpointResult result = exportAt(kAt);
    EXPECT_EQ(result.manifest.exportFileName, QStringLiteral("venquil-checkpoint-20260518T090507.zip"));
    EXPECT_EQ(tempRoot.workEntries(), QStringList());
}

// Names go by whole seconds, so exports in the same second need a number to tell them apart. No
// export may overwrite an earlier one or take a name that is already on disk.
TEST_F(CheckpointTest, CheckpointsWithinOneSecondKeepEachOther) {
    seed(QStringLiteral("sales"), 1);
    const ExportCheckpointResult first = exportAt(kAt);
    seed(QStringLiteral("sales"), 1, QStringLiteral("later"));
    // 250 + 500 milliseconds is still within second 07, so the stamp is the same and the name gets
    // "-2".
    const ExportCheckpointResult second = exportAt(kAt.addMSecs(500));
    // A leftover ZIP without a sidecar (a failed packing) also holds its name.
    QFile stray(QDir(checkpoints()).filePath(QStringLiteral("venquil-checkpoint-20260518T090507-3.zip")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // Here "-2" is taken by a checkpoint and "-3" by the stray file, so the next free number is 4.
    const ExportCheckpointResult third = exportAt(kAt);

    EXPECT_EQ(first.manifest.exportFileName, QStringLiteral("venquil-checkpoint-20260518T090507.zip"));
    EXPECT_EQ(second.manifest.exportFileName, QStringLiteral("venquil-checkpoint-20260518T090507-2.zip"));
    EXPECT_EQ(third.manifest.exportFileName, QStringLiteral("venquil-checkpoint-20260518T090507-4.zip"));
    EXPECT_EQ(second.manifest.exportRelativePath,
              QStringLiteral("venquil_checkpoints") + QDir::separator() + second.manifest.exportFileName);
    // Each sidecar still describes its own ZIP, and the ZIP's inner manifest carries its own name.
    for (const ExportCheckpointResult* result : {&first, &second, &third}) {
        // Checked after all three exports have finished, which would show a later one having
        // replaced the ZIP or the sidecar of an earlier one.
        const QString zipPath = QDir(checkpoints()).filePath(result->manifest.exportFileName);
        const Json sidecar = readJsonFile(zipPath + QStringLiteral(".manifest.json"));
        EXPECT_EQ(sidecar.at("zipBytes").get<qint64>(), QFileInfo(zipPath).size());
        EXPECT_EQ(QString::fromStdString(sidecar.at("zipSha256").get<std::string>()),
                  digestOfFile(zipPath).sha256);
        const QByteArray inside = readCheckpointManifestEntry(zipPath);
        EXPECT_EQ(
            QString::fromStdString(Json::parse(inside.constBegin(), inside.constEnd()).at("exportFileName")),
            result->manifest.exportFileName);
    }
    // The counts are a list of pairs, searched by table name. -1 means that the table is not in
    // the list at all, unlike 0 for an empty table.
    const auto salesRows = [](const ExportCheckpointResult& result) {
        for (const auto& [table, rows] : result.manifest.snapshotRowCounts)
            if (table == QLatin1String("sales"))
                return rows;
        return qint64(-1);
    };
    // The first result has the one sale from before it, the second also has the one added in
    // between.
    EXPECT_EQ(salesRows(first), 1);
    EXPECT_EQ(salesRows(second), 2);
}

TEST_F(CheckpointTest, SnapshotFilesHoldEveryRowAcrossChunksAndTheCopyStaysSoundWhileSalesGoOn) {
    // Two full chunks and 7 rows more: the last chunk is only partly filled, and rows lost or
    // repeated at a chunk boundary would change the count.
    const int rows = ExportCheckpointService::kRowsPerChunk * 2 + 7;
    const int documents = ExportCheckpointService::kRowsPerChunk * 3;
    db.run([&](AppDatabase& d) {
        // One transaction for all the rows; a commit for each insert would make the preparation
        // far slower.
        d.connection().transaction([&] {
            for (int i = 0; i < rows; ++i)
                insertGenericRow(d, QStringLiteral("audit_events"), QStringLiteral("a%1").arg(i));
            for (int i = 0; i < documents; ++i)
                insertGenericRow(d, QStringLiteral("print_documents"), QStringLiteral("d%1").arg(i));
        });
    });
    // A writer adds sales and removes the oldest print documents while the export runs.
    int written = 0;
    QTimer writer;
    // The timer fires only while the event loop of this thread runs, which here is during the
    // export. The later check that something was written guards against a run in which the export
    // met no changes.
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // The number is copied into the job, so that each job keeps its own id even if the counter
        // moves on before the job runs.
        const int n = written++;
        db.database().run([n](AppDatabase& d) {
            insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("w%1").arg(n));
            // Removes the three lowest rowids, the rows an export in rowid order reads first. An
            // export that went through the table by counting rows to skip would then pass over
            // some that are still there.
            d.connection().exec(QStringLiteral("DELETE FROM print_documents WHERE rowid IN "
                                               "(SELECT rowid FROM print_documents ORDER BY rowid LIMIT 3)")
                                    .toStdString());
        });
    });
    writer.start(2);
    const ExportCheckpointResult result = exportAt(kAt.addSecs(60));
    writer.stop();
    db.run([](AppDatabase&) {});
    EXPECT_GT(written, 0);

    const QString zipPath = QDir(checkpoints()).filePath(result.manifest.exportFileName);
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copy.sqlite"));
    extractCheckpointDatabaseEntry(zipPath, QStringLiteral("venquil_runtime.sqlite"), copy, 1LL << 30);
    SqliteFileConnection opened(copy, false);
    EXPECT_EQ(opened.queryText("PRAGMA integrity_check;"), QStringLiteral("ok"));
    // The database copy may hold more audit rows than were seeded, so this sets a minimum; the
    // snapshot below is held to the exact number.
    EXPECT_GE(opened.queryText("SELECT COUNT(*) FROM audit_events;").toInt(), rows);

    // The audit snapshot, read back from the archive, has every row once.
    const QByteArray bytes = zipEntryBytes(zipPath, QStringLiteral("/snapshots/audit_events.json"));
    ASSERT_FALSE(bytes.isEmpty());
    const Json snapshot = Json::parse(bytes.constBegin(), bytes.constEnd());
    EXPECT_EQ(snapshot.at("table"), "audit_events");
    EXPECT_EQ(snapshot.at("rowCount"), rows);
    EXPECT_EQ(snapshot.at("rows").size(), static_cast<size_t>(rows));
    // Rows come in the order of insertion, so the first one inserted is at the front.
    EXPECT_EQ(snapshot.at("rows").front().at("id"), "a0");
    EXPECT_EQ(snapshot.begin().key(), "table");

    // The tables that changed meanwhile count the rows they hold, each once, and the manifest agrees.
    for (const char* table : {"sales", "print_documents"}) {
        // The final numbers depend on how the writer and the export alternate, so no fixed count
        // can be expected. The file must instead agree with itself and with the manifest.
        const QByteArray changed =
            zipEntryBytes(zipPath, QStringLiteral("/snapshots/%1.json").arg(QLatin1String(table)));
        const Json file = Json::parse(changed.constBegin(), changed.constEnd());
        // A set drops repeated ids, so its size equals the number of rows only if no row was
        // exported twice.
        std::set<std::string> ids;
        for (const Json& row : file.at("rows"))
            ids.insert(row.at("id").get<std::string>());
        EXPECT_EQ(file.at("rowCount"), file.at("rows").size()) << table;
        EXPECT_EQ(ids.size(), file.at("rows").size()) << table;
        EXPECT_EQ(result.manifest.toJson().at("snapshotRowCounts").at(table), file.at("rowCount")) << table;
    }
}

TEST(CheckpointSnapshotFileTest, AHeadThatCountedOtherRowsIsWrittenAgainOverTheSameRows) {
    using namespace checkpoint_service_detail;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orders.json"));
    const QByteArray rows = R"({"id":"a","n":1},{"id":"b","n":null})";
    // The head claims 12345 rows while two follow, as when the table changed after the head was
    // written.
    const QByteArray written = tableFileHead(QStringLiteral("orders"), 12345) + rows + "]}";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    // The size of the old head says where the rows begin. The new number has one digit instead of
    // five, so the head becomes four bytes shorter and the rows have to move forward with it; a
    // plain overwrite would leave rubbish between them.
    rewriteTableHead(path, tableFileHead(QStringLiteral("orders"), 12345).size(), QStringLiteral("orders"),
                     2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              R"({"table":"orders","rowCount":2,"rows":[)" + rows.toStdString() + "]}");
    // The rewriting may not leave a helper file beside the snapshot, as everything in that folder
    // goes into the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("orders.json")});
}

// The snapshot must be the same, byte for byte, as what building JSON objects row by row would
// give.
TEST_F(CheckpointTest, ASnapshotHoldsEachValueAsTheRowsJsonObjectWouldWriteIt) {
    // Every kind of value SQLite may hold, also where the column is meant for another: texts with quotes,
    // control characters, non-ASCII and bytes that are no UTF-8, a leading byte-order mark, reals, blobs,
    // nulls and 64-bit extremes. The file holds exactly what a JSON object of each row dumps.
    db.run([](AppDatabase& d) {
        // Written with plain SQL, since these values do not fit the types the columns are meant
        // for. SQLite lets a column hold values of other types and may convert them according to
        // the column's declared type.
        d.connection().exec(
            "INSERT INTO audit_events (id, type, occurred_at, actor_id, payload_json) VALUES "
            "('q\"uote\\s', 'tab\t' || char(1) || 'nl\n', 9223372036854775807, NULL, 'Eetcaf\u00e9 \u20ac "
            "\U0001F600'),"
            "(CAST(X'C328FF' AS TEXT), CAST(X'EFBBBF6869' AS TEXT), -9223372036854775808, 0.1, 1e300),"
            "('b', X'00FF10', 2.5, -0.0, '{\"a\":[1,2]}')");
    });
    const ExportCheckpointResult result = exportAt(kAt.addSecs(90));
    const QString zipPath = QDir(checkpoints()).filePath(result.manifest.exportFileName);
    const QByteArray bytes = zipEntryBytes(zipPath, QStringLiteral("/snapshots/audit_events.json"));

    // The expected text is built from the stored rows rather than from the literals above, because
    // SQLite may have converted a value on insertion. Reading in rowid order matches the order of
    // the snapshot.
    const std::string expected = db.run([](AppDatabase& d) {
        sql::Statement rows = d.connection().prepare("SELECT * FROM audit_events ORDER BY rowid");
        Json list = Json::array();
        while (rows.step()) {
            Json row = Json::object();
            for (int c = 0; c < rows.columnCount(); ++c) {
                const sql::SqlValue value = rows.readValue(c);
                // Looking up a new name creates the field with null. A NULL value matches none of
                // the branches below and so stays null, while its column still appears in the row.
                Json& field = row[rows.columnName(c).toStdString()];
                if (const auto* integer = std::get_if<qint64>(&value))
                    field = *integer;
                else if (const auto* real = std::get_if<double>(&value))
                    field = *real;
                else if (const auto* text = std::get_if<QString>(&value))
                    field = text->toStdString();
                else if (const auto* blob = std::get_if<QByteArray>(&value))
                    field = blob->toBase64().toStdString();
            }
            list.push_back(row);
        }
        Json file = Json::object();
        file["table"] = "audit_events";
        file["rowCount"] = 3;
        file["rows"] = list;
        return file.dump();
    });
    // Compares text and not parsed JSON, so the order of the keys, the escapes and the way numbers
    // are written must be equal too.
    EXPECT_EQ(bytes.toStdString(), expected);
}

// A folder over the size from which its files are deflated in parts and joined: a database file, two
// snapshot files and a manifest.
struct PackFolder {
    // Must be declared first: the two paths below are initialised from it.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("venquil_checkpoint_x"));
    QString zipPath = dir.filePath(QStringLiteral("pack.zip"));
    // What was written, by name in the archive, so that it can be compared directly with what is
    // read back.
    std::map<QString, QByteArray> contents;

    // The sizes add up to about 9.5 MiB. The manifest has only 300 bytes, so a very small file is
    // packed together with large ones.
    PackFolder() {
        QDir().mkpath(folder + QStringLiteral("/database"));
        QDir().mkpath(folder + QStringLiteral("/snapshots"));
        write(QStringLiteral("database/venquil_runtime.sqlite"), 6 * 1024 * 1024, 1);
        write(QStringLiteral("snapshots/orders.json"), 2 * 1024 * 1024, 2);
        write(QStringLiteral("snapshots/sales.json"), 1536 * 1024, 3);
        write(QStringLiteral("manifest.json"), 300, 4);
    }
    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    // Fills a file with text that is the same in every run, and remembers it under its archive
    // name. The seed makes the files differ, so a mix-up of two entries would show.
    void write(const QString& name, qsizetype size, int seed) {
        QByteArray bytes;
        bytes.reserve(size);
        // Writes numbers separated by commas, with a line end after every thirteenth. With seed 1
        // the text starts with 1, a line end, 7920 and a comma. The last number may run past the
        // size, so the text is cut to length afterwards.
        for (qsizetype i = 0; bytes.size() < size; ++i)
            bytes.append(QByteArray::number((i * 7919 + seed) % 100003)).append(i % 13 == 0 ? '\n' : ',');
        bytes.truncate(size);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        contents[QStringLiteral("venquil_checkpoint_x/") + name] = bytes;
    }
    // Every entry comes back whole, deflated, in the folder's order, with its time; no part file is left.
    void expectSoundArchive(const ZipFileDigest& digest) const {
        EXPECT_EQ(digest.bytes, QFileInfo(zipPath).size());
        // Part archives are written beside the ZIP, so a part that was not cleaned up would appear
        // in this list.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pack.zip")});
        int error = 0;
        // The extra flag makes libzip check the archive's structure more strictly on opening,
        // which matters for an archive joined from separately made parts.
        zip_t* archive = zip_open(zipPath.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        ASSERT_NE(archive, nullptr) << error;
        std::map<QString, QByteArray> read;
        QStringList order;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t stat;
            ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
            const QString name = QString::fromUtf8(stat.name);
            order.append(name);
            // An entry ending in a slash is a folder. It has no content to compare but does count
            // for the order.
            if (name.endsWith(QLatin1Char('/')))
                continue;
            EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << name.toStdString();
            // The archive keeps times to two seconds.
            EXPECT_LE(std::abs(static_cast<qint64>(stat.mtime) -
                               QFileInfo(dir.filePath(name)).lastModified().toSecsSinceEpoch()),
                      2)
                << name.toStdString();
            QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            ASSERT_NE(file, nullptr);
            // The read must return the full size; a shorter result would mean that the entry is
            // damaged or its recorded size is wrong.
            EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
            zip_fclose(file);
            read[name] = bytes;
        }
        zip_discard(archive);
        // Compares all the files in one go, so a missing or an extra entry fails just as a changed
        // byte does.
        EXPECT_EQ(read, contents);
        EXPECT_EQ(order.front(), QStringLiteral("venquil_checkpoint_x/"));
        EXPECT_EQ(order.size(), 7); // the top folder, two folders, four files
    }
};

TEST(CheckpointZipTest, ALargeFolderIsPackedOnTwoThreadsIntoOneSoundArchive) {
    PackFolder pack;
    // The digest comes from the packing itself, so the size it reports is checked against the file
    // on disk.
    pack.expectSoundArchive(packFolderAndHash(pack.folder, pack.zipPath));
}

TEST(CheckpointZipTest, FilesDeflatedBeforehandJoinTheArchiveAsTheyWereDeflated) {
    // The database on one lane, the snapshots one by one on the other, the manifest at packing time.
    PackFolder pack;
    {
        // The prepacker owns the part archives and must outlive the packing that takes them in.
        // The extra scope makes it go before the folder is checked for files left behind.
        ZipPrepacker prepacker(pack.zipPath);
        // The first argument is the lane. Files on one lane are handled in the order given, and
        // the two lanes work beside each other, so the large database does not hold up the
        // snapshots.
        prepacker.deflate(0, {pack.path(QStringLiteral("database/venquil_runtime.sqlite"))});
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/orders.json"))});
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/sales.json"))});
        // Waits for both lanes. Packing before this is refused, as the test with the waiting lane
        // shows.
        prepacker.finish();
        packFolderAndHash(pack.folder, pack.zipPath, &prepacker);
        EXPECT_TRUE(QFileInfo::exists(pack.zipPath + QStringLiteral(".pre3"))); // until the prepacker goes
    }
    pack.expectSoundArchive(digestOfFile(pack.zipPath));
}

TEST(CheckpointZipTest, PackingWaitsForALaneThatIsStillWritingIntoTheFolder) {
    // The database copy is written on its lane, with a journal beside it for a while, and is held there
    // until the other files are complete: the folder may only be listed once the lane is done.
    PackFolder pack;
    const QString database = pack.path(QStringLiteral("database/venquil_runtime.sqlite"));
    const QByteArray copy =
        pack.contents.at(QStringLiteral("venquil_checkpoint_x/database/venquil_runtime.sqlite"));
    // Removed so that the lane has to make the file itself, as it does with the copy of a real
    // database.
    ASSERT_TRUE(QFile::remove(database));
    // Two signals fix the order of events without relying on timing: one says that the lane has
    // made the journal, the other lets it go on.
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        ZipPrepacker prepacker(pack.zipPath);
        // This function runs on the lane before the file is deflated, so the file need not exist
        // yet when it is handed over.
        prepacker.deflate(0, {database}, [&](const std::atomic<bool>& cancelled) {
            QFile journal(database + QStringLiteral("-journal"));
            if (journal.open(QIODevice::WriteOnly))
                journal.write("journal");
            journal.close();
            started.set_value();
            // The wait also ends on cancellation. If the test stops early and the prepacker goes
            // away before the release, the lane does not wait for a signal that never comes.
            while (!cancelled &&
                   released.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            }
            QFile file(database);
            if (file.open(QIODevice::WriteOnly))
                file.write(copy);
            file.close();
            // The journal is gone before the lane is done. Listed any earlier, it would have
            // become an eighth entry in the archive, where seven are expected.
            QFile::remove(journal.fileName());
        });
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/orders.json"))});
        // Makes sure the journal exists before packing is tried, so the attempt below falls in the
        // period it is meant to test. The limit keeps a lane that never starts from blocking the
        // test.
        ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        // Calling this before finish is an error in the order of calls, hence a logic_error and
        // not a failure of the files. The attempt must do no harm: the same packing succeeds
        // further on.
        EXPECT_THROW(packFolderAndHash(pack.folder, pack.zipPath, &prepacker), std::logic_error);
        release.set_value();
        prepacker.finish();
        packFolderAndHash(pack.folder, pack.zipPath, &prepacker);
    }
    pack.expectSoundArchive(digestOfFile(pack.zipPath));
}

TEST(CheckpointZipTest, APrepackerThatFailsOrGoesLeavesNoPartBehind) {
    PackFolder pack;
    {
        // A file that went before its turn: the failure comes out of finish.
        ZipPrepacker prepacker(pack.zipPath);
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/gone.json"))});
        // Comes after the failing file on the same lane. Whatever became of it, no part of it may
        // be left.
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/orders.json"))});
        EXPECT_THROW(prepacker.finish(), std::runtime_error);
    }
    {
        // Going away while the database is still being deflated cancels it.
        ZipPrepacker prepacker(pack.zipPath);
        // There is no call of finish: leaving the scope alone must end the work and remove the
        // part.
        prepacker.deflate(0, {pack.path(QStringLiteral("database/venquil_runtime.sqlite"))});
    }
    // No archive was packed in this test, so the folder must have no files at all.
    EXPECT_TRUE(QDir(pack.dir.path()).entryList(QDir::Files).isEmpty());
}

// A stop ends the packing and the deflating beforehand; neither leaves an archive or a part behind.
TEST(CheckpointZipTest, AStoppedPackingLeavesNoArchiveOrPartBehind) {
    PackFolder pack;
    // Shared, so that the flag lives as long as anyone who may still look at it, the prepacker's
    // lanes as well as the test.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        // The stop comes while the database copy is being made on its lane.
        ZipPrepacker prepacker(pack.zipPath, stop);
        // The lane sets the flag itself, so the stop is certain to come after the work began and
        // before the file is deflated.
        prepacker.deflate(0, {pack.path(QStringLiteral("database/venquil_runtime.sqlite"))},
                          [&](const std::atomic<bool>&) { *stop = true; });
        prepacker.deflate(1, {pack.path(QStringLiteral("snapshots/orders.json"))});
        EXPECT_THROW(prepacker.finish(), std::runtime_error);
    }
    // The flag is still set, so packing without a prepacker has to end on it as well, and so does
    // taking a digest just below. Each of them looks at the flag by itself.
    EXPECT_THROW(packFolderAndHash(pack.folder, pack.zipPath, nullptr, stop.get()), std::runtime_error);
    EXPECT_THROW(digestOfFile(pack.path(QStringLiteral("snapshots/orders.json")), stop.get()),
                 std::runtime_error);
    EXPECT_TRUE(QDir(pack.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Returns nothing, because ASSERT macros can only be used in a function without a return value.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Sets back the access and the modification time of a file or folder, so that a test can have an
// old one without waiting.
void ageBy(const QString& path, int seconds) {
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    const struct timeval times[2] = {{static_cast<time_t>(then.toSecsSinceEpoch()), 0},
                                     {static_cast<time_t>(then.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// At start the leftovers of interrupted exports go, matched by the names this export writes: unfinished
// ZIPs and sidecars, part archives, an empty file under a checkpoint's name, libzip's temporary files and
// work folders whose export no longer runs. Whole checkpoints, a running export's work folder, a folder that
// may just have been made, other files and links stay.
TEST(CheckpointLeftoversTest, RemovesOnlyWhatInterruptedExportsLeft) {
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("venquil_checkpoints")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("tmp")));
    const QDir checkpoints(dir.filePath(QStringLiteral("venquil_checkpoints")));
    const QDir temporary(dir.filePath(QStringLiteral("tmp")));

    PackFolder pack;
    // Makes one sound archive, whose bytes are used below for every file that must be recognised
    // as whole.
    packFolderAndHash(pack.folder, pack.zipPath);
    QFile zip(pack.zipPath);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray whole = zip.readAll();

    // The names cover the shapes an interrupted export may leave: with and without a number behind
    // the stamp, parts of either kind, and the random endings of temporary files.
    const QStringList gone = {
        QStringLiteral("venquil-checkpoint-20260518T090507.zip"), // empty, no sidecar
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial"),
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial.pre2"),
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial.part1"),
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial.Ab12Cd"),
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.partial.pre1.x1Y2z3"),
        QStringLiteral("venquil-checkpoint-20260518T090508.zip.manifest.json.partial"),
        QStringLiteral("venquil-checkpoint-20260518T090509-2.zip.pre13"),
        QStringLiteral("venquil-checkpoint-20260518T090509-2.zip.part2"),
        QStringLiteral("venquil-checkpoint-20260518T090509-2.zip.pre1.Qw3rTy"),
        QStringLiteral("venquil-checkpoint-20260518T090510.zip.Zx9Cv8"), // libzip's, unfinished
    };
    // Only the first file is empty. The others begin like a ZIP but are not complete, so the
    // beginning of a file is not enough to take it for a checkpoint.
    for (const QString& name : gone)
        writeBytes(checkpoints.filePath(name),
                   name.endsWith(QLatin1String("090507.zip")) ? QByteArray() : QByteArray("PK\x03\x04part"));
    // These either are whole or have a name that does not fit the export's pattern exactly, such
    // as one without a stamp or with more behind ".partial". A cleanup that matched only the start
    // of a name would delete the owner's files.
    const QStringList kept = {
        QStringLiteral("venquil-checkpoint-20260101T000000.zip"),
        QStringLiteral("venquil-checkpoint-20260101T000000.zip.manifest.json"),
        QStringLiteral("venquil-checkpoint-20260101T000001.zip"),        // whole, without a sidecar
        QStringLiteral("venquil-checkpoint-20260101T000002.zip.kopie1"), // a whole copy of the owner's
        QStringLiteral("venquil-checkpoint-foo.zip.partial"),
        QStringLiteral("venquil-checkpoint-20260101T000003.zip.partial.txt.bak~"),
        QStringLiteral("notes.txt"),
    };
    for (const QString& name : kept)
        writeBytes(checkpoints.filePath(name),
                   name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".txt"))
                       ? QByteArray("{}")
                       : whole);
    // A folder under the name of a leftover file. The cleanup looks for files there and must not
    // remove a folder with its contents.
    ASSERT_TRUE(checkpoints.mkdir(QStringLiteral("venquil-checkpoint-20260518T090511.zip.partial")));

    // Work folders, made as the export makes them.
    const auto workFolder = [&] {
        // The six letters X are replaced by random characters, which gives each folder a name of
        // its own with the same stamp.
        QTemporaryDir work(temporary.filePath(QStringLiteral("venquil_checkpoint_20260518T090507XXXXXX")));
        // Without this the folder would be deleted on return, before the cleanup could be tested
        // on it.
        work.setAutoRemove(false);
        writeBytes(QDir(work.path()).filePath(QStringLiteral("manifest.json")), "{}");
        return work.path();
    };
    const QString abandoned = workFolder();
    // Age alone does not decide: this folder and the next are equally old, and only the lock on
    // the next one tells them apart.
    ageBy(abandoned, 3600);
    const QString running = workFolder();
    ageBy(running, 3600);
    // The lock lies beside the folder, under the folder's name with ".lock" behind it. Holding it
    // here stands for an export that is still running.
    QLockFile held(running + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    // Has no lock but was only just made. An export may have created its folder and not yet taken
    // the lock, so a folder this young must stay.
    const QString fresh = workFolder();
    ASSERT_TRUE(temporary.mkpath(QStringLiteral("venquil_checkpoint_other")));
    QTemporaryDir elsewhere;
    writeBytes(QDir(elsewhere.path()).filePath(QStringLiteral("keep.txt")), "keep");
    // The name fits a work folder, but it is a link to a folder elsewhere. Following it would
    // delete files that no export made.
    const QString link = temporary.filePath(QStringLiteral("venquil_checkpoint_20260518T090507LiNkEd"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    // The number returned covers the 11 files and the one abandoned folder, 12 together.
    EXPECT_EQ(ExportCheckpointService::removeLeftovers(checkpoints.path(), temporary.path()),
              gone.size() + 1);

    for (const QString& name : gone)
        EXPECT_FALSE(QFileInfo::exists(checkpoints.filePath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(checkpoints.filePath(name))) << name.toStdString();
    EXPECT_TRUE(
        QFileInfo(checkpoints.filePath(QStringLiteral("venquil-checkpoint-20260518T090511.zip.partial")))
            .isDir());
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    // A lock file without its folder may not remain either, but it is not counted separately.
    EXPECT_FALSE(QFileInfo::exists(abandoned + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(QDir(running).filePath(QStringLiteral("manifest.json"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(fresh).filePath(QStringLiteral("manifest.json"))));
    EXPECT_TRUE(QFileInfo(temporary.filePath(QStringLiteral("venquil_checkpoint_other"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("keep.txt"))));

    // Once its export has ended, the running one's folder goes too; missing folders are no failure.
    held.unlock();
    // The result is 1 and not 2: the folder whose lock was released goes, while the recent one is
    // still too young.
    EXPECT_EQ(ExportCheckpointService::removeLeftovers(checkpoints.path(), temporary.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(running));
    // An empty path and a folder that does not exist both count as nothing to clean.
    EXPECT_EQ(ExportCheckpointService::removeLeftovers(QString(), dir.filePath(QStringLiteral("none"))), 0);
}

TEST(CheckpointManifestTest, ReadRules) {
    ExportCheckpointManifest written;
    written.exportType = QStringLiteral("runtime_checkpoint_v1");
    written.exportedAtUtc = kAt;
    // The microseconds are kept apart because QDateTime goes no further than milliseconds.
    // Together, 250 and 123 are written as .250123; in the export test, without them, the time
    // ends in .250.
    written.exportedAtMicros = 123;
    written.snapshotRowCounts = {{QStringLiteral("orders"), 4}};
    written.deviceCode = QStringLiteral("X");
    const Json json = written.toJson();
    EXPECT_EQ(json.at("exportedAtUtc"), "2026-05-18T09:05:07.250123Z");
    // Writing and reading back must give an equal manifest, including the microseconds that are
    // split off again.
    EXPECT_EQ(ExportCheckpointManifest::fromJson(json), written);

    // Defaults for what is missing; truncated numbers.
    const auto loose = ExportCheckpointManifest::fromJson(
        Json::parse(R"({"exportedAtUtc":"2026-05-18T09:05:07Z","zipBytes":12.9,"snapshotTables":["a",3]})"));
    // The fraction is dropped, not rounded: 12.9 becomes 12. A number in the list of tables is
    // likewise accepted and turned into text.
    EXPECT_EQ(loose.zipBytes, 12);
    EXPECT_EQ(loose.databaseSchemaVersion, 0);
    EXPECT_EQ(loose.snapshotTables, (QStringList{QStringLiteral("a"), QStringLiteral("3")}));
    EXPECT_EQ(loose.totalRows(), 0);
    EXPECT_FALSE(loose.deviceCode);

    // Missing fields get defaults, but a field that is present with the wrong type is refused. The
    // time is the exception that may not be missing, since the age of a checkpoint depends on it.
    for (const char* bad : {R"({})", R"({"exportedAtUtc":"gisteren"})",
                            R"({"exportedAtUtc":"2026-05-18T09:05:07Z","zipBytes":"12"})",
                            R"({"exportedAtUtc":"2026-05-18T09:05:07Z","deviceCode":5})",
                            R"({"exportedAtUtc":"2026-05-18T09:05:07Z","snapshotRowCounts":{"a":"1"}})"})
        EXPECT_THROW(ExportCheckpointManifest::fromJson(Json::parse(bad)), std::invalid_argument) << bad;
}

TEST(CheckpointGuardTest, NewestSidecarOfThisDeviceWithinTwentyFourHours) {
    QTemporaryDir dir;
    // The guard counts in microseconds, so the milliseconds are multiplied by 1000.
    const qint64 now = kAt.toMSecsSinceEpoch() * 1000;
    auto write = [&](const QString& name, const QString& device, qint64 micros) {
        ExportCheckpointManifest m;
        m.deviceId = device;
        // Splits the time into whole milliseconds and a remainder below 1000. For a time 5
        // microseconds before now the milliseconds are one lower and the remainder is 995.
        const qint64 ms = micros / 1000;
        m.exportedAtUtc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        m.exportedAtMicros = static_cast<int>(micros - ms * 1000);
        // The manifest carries the name of its own sidecar here, so that the result tells which
        // file the guard chose.
        m.exportFileName = name;
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(m.toJson().dump()));
    };
    const qint64 day = CheckpointGuard::kMaxAgeMicros;
    // One microsecond older than allowed and the only file so far, so nothing may be found.
    write(QStringLiteral("old.zip.manifest.json"), QStringLiteral("device-1"), now - day - 1);
    EXPECT_FALSE(CheckpointGuard::findValidCheckpoint(dir.path(), QStringLiteral("device-1"), now));
    // Exactly as old as allowed, which still counts. The two files after it are newer but must be
    // passed over: one is of another device and one has the wrong ending.
    write(QStringLiteral("edge.zip.manifest.json"), QStringLiteral("device-1"), now - day);
    write(QStringLiteral("other.zip.manifest.json"), QStringLiteral("device-2"), now);
    write(QStringLiteral("wrong-suffix.json"), QStringLiteral("device-1"), now);
    {
        QFile junk(dir.filePath(QStringLiteral("junk.zip.manifest.json")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // Valid JSON but not a manifest. Such a file must be skipped and may not make the search
        // fail.
        junk.write("[1,2]");
    }
    auto found = CheckpointGuard::findValidCheckpoint(dir.path(), QStringLiteral("device-1"), now);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->exportFileName, QStringLiteral("edge.zip.manifest.json"));
    // Now two files qualify and the newer one has to win.
    write(QStringLiteral("new.zip.manifest.json"), QStringLiteral("device-1"), now - 5);
    found = CheckpointGuard::findValidCheckpoint(dir.path(), QStringLiteral("device-1"), now);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->exportFileName, QStringLiteral("new.zip.manifest.json"));
}

// Adds the export as a command, which reports its outcome as a result and records it in the audit
// trail.
class CheckpointCommandTest : public CheckpointTest {
protected:
    CommandResult<ExportCheckpointResult> runCommand(const QString& id) {
        ExportRuntimeCheckpointCommandExecutor executor(db.database(), UuidIdSource::instance());
        ExportRuntimeCheckpointCommand command{CommandMetadata{id, QStringLiteral("device-1"),
                                                               kAt.addSecs(3600), QStringLiteral("user-1"),
                                                               false},
                                               QStringLiteral("tenant-1"),
                                               QStringLiteral("loc-1"),
                                               QStringLiteral("device-1"),
                                               std::nullopt,
                                               ExportCheckpointReason::preInstallationReset};
        // There are two levels of failure: the task itself may fail, which no test expects and
        // which is reported at once, or it may end normally with a failed command result, which
        // the caller checks.
        auto outcome = runToEnd(executor.execute(command));
        if (!outcome) {
            ADD_FAILURE() << outcome.errorMessage().toStdString();
            return CommandResult<ExportCheckpointResult>::failure(CommandError{});
        }
        return outcome.value();
    }
    // Gives the payloads of one type of event in the order in which they were written.
    std::vector<Json> auditPayloads(const char* type) {
        return db.run([type](AppDatabase& d) {
            std::vector<Json> payloads;
            sql::Statement s =
                d.connection().prepare("SELECT payload_json FROM audit_events WHERE type = ? ORDER BY rowid");
            s.bindAll(QString::fromLatin1(type));
            while (s.step())
                payloads.push_back(Json::parse(s.readText(0).toStdString()));
            return payloads;
        });
    }
};

TEST_F(CheckpointCommandTest, SuccessAndFailureAreAudited) {
    const auto ok = runCommand(QStringLiteral("cmd-1"));
    ASSERT_TRUE(ok.isSuccess());
    const auto completed = auditPayloads("operator.checkpoint_export_completed");
    ASSERT_EQ(completed.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& item : completed[0].items())
        keys.push_back(item.key());
    // Fixes the names and the order of the fields in the payload, as other events and readers may
    // rely on them.
    EXPECT_EQ(keys, (std::vector<std::string>{"commandId", "tenantId", "locationId", "deviceId", "reason",
                                              "source", "exportFileName", "exportRelativePath", "zipBytes",
                                              "zipSha256", "snapshotRowCounts"}));
    EXPECT_EQ(completed[0].at("reason"), "pre_installation_reset");
    EXPECT_EQ(completed[0].at("zipBytes"), ok.value().manifest.zipBytes);

    // A snapshot table that cannot be read makes the export fail before packing.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE payment_attempts;"); });
    const auto failed = runCommand(QStringLiteral("cmd-2"));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().code, QStringLiteral("export.checkpoint_failed"));
    // The user sees a general text. The cause itself goes into the audit event, under "error".
    EXPECT_EQ(failed.error().message,
              QStringLiteral("Checkpoint-export mislukt. Probeer opnieuw of neem contact op met support."));
    const auto failures = auditPayloads("operator.checkpoint_export_failed");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].at("source"), "drawer_support_details");
    EXPECT_TRUE(failures[0].contains("error"));
    EXPECT_TRUE(tempRoot.workFolders().isEmpty());
    // The name it held is free again: only the first checkpoint and its sidecar are there.
    EXPECT_EQ(QDir(checkpoints()).entryList(QDir::Files),
              (QStringList{ok.value().manifest.exportFileName,
                           ok.value().manifest.exportFileName + QStringLiteral(".manifest.json")}));
}

// Adds the reset on top of the command fixture, whose reading of audit events it uses.
class GoLiveResetTest : public CheckpointCommandTest {
protected:
    CommandResult<GoLiveResetResult> reset(const QString& id) {
        GoLiveResetCommand command{CommandMetadata{id, QStringLiteral("device-1"), kAt.addSecs(3600),
                                                   QStringLiteral("user-1"), false},
                                   QStringLiteral("tenant-1"),
                                   QStringLiteral("loc-1"),
                                   QStringLiteral("device-1"),
                                   std::nullopt,
                                   ExportCheckpointManifest{},
                                   std::nullopt};
        return db.run([command](AppDatabase& d) {
            RuntimeTransactionRepository transactions(d);
            CommandIdempotencyRepository idempotency(d);
            RuntimeCommandHandler handler(transactions, idempotency);
            GoLiveResetCommandExecutor executor(d, UuidIdSource::instance());
            // The handler opens no transaction around this command. On failure the deletions must
            // be undone while the event about the failure stays, which one transaction around
            // everything would not allow.
            return handler.run(command, executor, {.runInTransaction = false});
        });
    }
    // Tables that must survive a reset, each given one row so that its loss would be noticed.
    const QStringList kept{QStringLiteral("gift_cards"), QStringLiteral("customers"),
                           QStringLiteral("local_users"), QStringLiteral("device_receipt_sequences")};
};

TEST_F(GoLiveResetTest, EmptiesExactlyTheRuntimeTablesAndKeepsTheRest) {
    for (const char* table : GoLiveResetCommandExecutor::kTables)
        seed(QString::fromLatin1(table), 2);
    // Gives both journal rows the type "z", which is why the result reports 2 earlier reports of
    // that kind.
    db.run([](AppDatabase& d) { d.connection().exec("UPDATE report_journal SET report_type = 'z'"); });
    for (const QString& table : kept)
        seed(table, 1);
    const auto result = reset(QStringLiteral("reset-1"));
    ASSERT_TRUE(result.isSuccess());
    // Two rows in each of 22 tables make the total of 44. A table added to the list changes both
    // numbers.
    EXPECT_EQ(result.value().rowsRemovedPerTable.size(), 22u);
    EXPECT_EQ(result.value().totalRowsRemoved(), 44);
    EXPECT_EQ(result.value().priorZReportCount, 2);
    db.run([&](AppDatabase& d) {
        for (const char* table : GoLiveResetCommandExecutor::kTables)
            EXPECT_EQ(rowCount(d, QString::fromLatin1(table)), 0) << table;
        for (const QString& table : kept)
            EXPECT_EQ(rowCount(d, table), 1) << table.toStdString();
    });
    const auto events = auditPayloads("operator.installation_reset_completed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("hadPriorZReports"), true);
    // A note that was not given is written as null, so the field is always there in the payload.
    EXPECT_EQ(events[0].at("installNote"), nullptr);
    EXPECT_EQ(events[0].at("rowsRemovedPerTable").size(), 22u);
    EXPECT_EQ(events[0].at("scope"), "device_local");

    // Nothing left: every count 0, still audited.
    const auto again = reset(QStringLiteral("reset-2"));
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value().totalRowsRemoved(), 0);
    EXPECT_EQ(auditPayloads("operator.installation_reset_completed").size(), 2u);
}

TEST_F(GoLiveResetTest, AFailureDeletesNothing) {
    for (const char* table : GoLiveResetCommandExecutor::kTables)
        seed(QString::fromLatin1(table), 1);
    // The last table of the list cannot be emptied: everything before it is rolled back.
    db.run([](AppDatabase& d) {
        // Makes SQLite abort each deletion from this table. With the table last in the list, the
        // others have already been emptied when the error comes, so the check below really tests
        // the rollback.
        d.connection().exec("CREATE TRIGGER keep_mail BEFORE DELETE ON email_delivery_journal BEGIN "
                            "SELECT RAISE(ABORT, 'kept'); END;");
    });
    const auto result = reset(QStringLiteral("reset-1"));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, QStringLiteral("go_live_reset.failed"));
    EXPECT_EQ(result.error().message,
              QStringLiteral("Installatie reset mislukt. Geen data is gewist. Neem contact op met support."));
    db.run([](AppDatabase& d) {
        for (const char* table : GoLiveResetCommandExecutor::kTables)
            EXPECT_EQ(rowCount(d, QString::fromLatin1(table)), 1) << table;
    });
    // The failure is recorded once and no completed event may exist, since the trail would
    // otherwise claim a reset that did not happen.
    EXPECT_TRUE(auditPayloads("operator.installation_reset_completed").empty());
    EXPECT_EQ(auditPayloads("operator.installation_reset_failed").size(), 1u);
}

// ---- Restore ----

class RestoreTest : public CheckpointTest {
protected:
    // A ZIP of `files` (relative path → content) under the top folder "top".
    QString craftZip(const std::vector<std::pair<QString, QByteArray>>& files) {
        const QString folder = scratch.filePath(QStringLiteral("top"));
        // The folder is used again for every archive. Without removing it first, files from an
        // earlier one would end up in the next.
        QDir(folder).removeRecursively();
        for (const auto& [path, content] : files) {
            const QString full = QDir(folder).filePath(path);
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The counter gives each archive its own name, so one test can use several side by side.
        const QString zip = scratch.filePath(QStringLiteral("crafted%1.zip").arg(++crafted));
        packFolderAndHash(folder, zip);
        return zip;
    }
    // A manifest that passes the checks unless an argument spoils it. The tenant and the database
    // name are fixed; the type, the schema version and the location can be varied.
    static QByteArray manifestWith(const char* type, qint64 schema = 140, const char* location = "loc-1") {
        ExportCheckpointManifest m;
        m.exportType = QString::fromLatin1(type);
        m.exportedAtUtc = kAt;
        m.tenantId = QStringLiteral("tenant-1");
        m.locationId = QString::fromLatin1(location);
        m.databaseSchemaVersion = schema;
        m.databaseFileName = QStringLiteral("venquil_runtime.sqlite");
        return QByteArray::fromStdString(m.toJson().dump());
    }
    // Returns the text of the exception, or an empty text if nothing was thrown, which then fails
    // the comparison with the expected message.
    static QString refusal(const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QTemporaryDir scratch;
    int crafted = 0;
};

TEST_F(RestoreTest, ChecksRefuseBadBackupsWithTheirTexts) {
    const QByteArray good = manifestWith("runtime_checkpoint_v1");
    EXPECT_EQ(refusal([&] {
                  // The manifest lies two folders below the top one, where it is not looked for,
                  // although its content is good.
                  CheckpointRestore::readAndCheck(craftZip({{QStringLiteral("a/b/manifest.json"), good}}));
              }),
              QStringLiteral("manifest.json niet gevonden in het ZIP-bestand"));
    EXPECT_EQ(refusal([&] {
                  CheckpointRestore::readAndCheck(
                      craftZip({{QStringLiteral("manifest.json"), manifestWith("other")}}));
              }),
              QStringLiteral("Onbekend exporttype: other"));
    EXPECT_EQ(
        refusal([&] {
            // Reading alone accepts this manifest; whether it belongs to this register is a
            // separate step that needs the register's own tenant and location.
            const auto m = CheckpointRestore::readAndCheck(craftZip(
                {{QStringLiteral("manifest.json"), manifestWith("runtime_checkpoint_v1", 140, "loc-9")}}));
            CheckpointRestore::checkBelongsHere(m, QStringLiteral("tenant-1"), QStringLiteral("loc-1"));
        }),
        QStringLiteral("Deze backup hoort bij een andere organisatie of vestiging."));
    EXPECT_TRUE(refusal([&] {
                    QFile f(scratch.filePath(QStringLiteral("no.zip")));
                    f.open(QIODevice::WriteOnly);
                    f.write("nope");
                    f.close();
                    CheckpointRestore::readAndCheck(scratch.filePath(QStringLiteral("no.zip")));
                }).startsWith(QStringLiteral("Het bestand is geen leesbaar ZIP-bestand")));
    // A manifest at the top is accepted; a damaged database entry is refused and leaves no file.
    const QString damaged =
        craftZip({{QStringLiteral("manifest.json"), good},
                  {QStringLiteral("database/venquil_runtime.sqlite"), QByteArray(8192, 'x')}});
    // This succeeds although the database is damaged, because reading looks at the manifest and
    // leaves the database to the extraction.
    const auto manifest = CheckpointRestore::readAndCheck(damaged);
    const QString target = scratch.filePath(QStringLiteral("check.sqlite"));
    EXPECT_EQ(refusal([&] { CheckpointRestore::extractAndVerify(damaged, manifest, target); }),
              QStringLiteral("De database in de backup is beschadigd (integriteitscontrole mislukt)."));
    // A file that failed the check may not stay behind, where a later step could take it for a
    // verified one.
    EXPECT_FALSE(QFile::exists(target));
    const QString noDatabase = craftZip({{QStringLiteral("manifest.json"), good}});
    EXPECT_EQ(refusal([&] { CheckpointRestore::extractAndVerify(noDatabase, manifest, target); }),
              QStringLiteral("venquil_runtime.sqlite niet gevonden in de backup (database/ map ontbreekt)."));
}

TEST_F(RestoreTest, SidecarMismatchIsRefusedAndAGoodCheckpointComesBack) {
    seed(QStringLiteral("sales"), 2);
    const ExportCheckpointResult result = exportAt(kAt);
    const QString zipPath = QDir(checkpoints()).filePath(result.manifest.exportFileName);
    // Made after the checkpoint, so these three rows must disappear when it is restored.
    seed(QStringLiteral("sales"), 3, QStringLiteral("later"));

    // A changed ZIP no longer matches its sidecar.
    const QString copy = scratch.filePath(result.manifest.exportFileName);
    // The copy keeps its name, and its sidecar is copied with it, so that the two still belong
    // together and only the content can cause the refusal.
    ASSERT_TRUE(QFile::copy(zipPath, copy));
    ASSERT_TRUE(
        QFile::copy(zipPath + QStringLiteral(".manifest.json"), copy + QStringLiteral(".manifest.json")));
    {
        QFile grow(copy);
        ASSERT_TRUE(grow.open(QIODevice::Append));
        // A single byte more is enough: both the size and the digest now differ from the sidecar.
        grow.write("x");
    }
    EXPECT_EQ(refusal([&] { CheckpointRestore::readAndCheck(copy); }),
              QStringLiteral("het bestand komt niet overeen met zijn manifest (grootte of SHA-256)."));

    const auto manifest = CheckpointRestore::readAndCheck(zipPath);
    // The checked copy is written beside the register's database under another name, so the
    // register stays untouched until the content is replaced.
    const QString verified = db.filePath() + QStringLiteral(".restore-check");
    CheckpointRestore::extractAndVerify(zipPath, manifest, verified);
    db.run([&](AppDatabase& d) {
        // All five rows are still present here, which shows that the extraction and its checks did
        // not change the register.
        EXPECT_EQ(rowCount(d, QStringLiteral("sales")), 5);
        // Replaces the content through the open database, so the very next query on it already
        // sees the two sales of the checkpoint.
        CheckpointRestore::replaceDatabaseContent(d, verified);
        EXPECT_EQ(rowCount(d, QStringLiteral("sales")), 2);
    });
    // Opening the file again shows that the restored content is on disk and not just visible to
    // the connection that put it there.
    db.reopen();
    db.run([](AppDatabase& d) { EXPECT_EQ(rowCount(d, QStringLiteral("sales")), 2); });
}

} // namespace checkpoint_export_test
