/*
 * Checks that a PIN is stored only as a hash, and that registers can still prove a typed PIN
 * against it. The first test follows a hash and the proof key kept beside it through setting,
 * sharing, upgrading at sign-in and dropping. The next two run the database upgrade that replaces
 * typed PINs, first on the tables and then on a whole old file with its backup copy. The last one
 * sets PINs through the real commands, makes a checkpoint and searches the raw bytes of what was
 * written. The user row and the key/value entry "hub_pin_hash." plus the user id have to agree,
 * because the kept key belongs to one particular hash.
 */
#include "core/database/app_database.h"
#include "core/database/migration/upgrade_ladder.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema_evolution/schema_files.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/export/export_checkpoint_service.h"
#include "core/export/runtime_database_paths.h"
#include "core/hub/hub_shared_pins.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/id_source.h"
#include "core/settings/pin_hash.h"
#include "core/use_cases/users/eerste_pincode_command.h"
#include "core/use_cases/users/local_pos_user_commands.h"
#include "core/use_cases/users/local_pos_user_update_commands.h"
#include "core/users/users_test_support.h"
#include "support/command_fixtures.h"
#include "support/task_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <zip.h>

#include <optional>
#include <set>
#include <vector>

using namespace venquil;

namespace pins_at_rest_test {

using namespace venquil::testing;

// The proof key a register derives from the typed PIN under the hash the main register hands out.
QByteArray proofKeyFromTyping(const PinHash& handedOut, const QString& pin) {
    // The key is derived under the hash that was handed out, because the same PIN under another
    // salt gives another key and the proof would not match.
    return pinProofKeyOf(derivePinKey(pin, handedOut));
}

// Builds a changelog row whose user states hold just the id and the PIN. Without a previous PIN,
// previousJson stays unset, as for a user who had no earlier state.
schema::MasterdataChangelogData userChange(const QString& id, const QString& userId, const QString& pin,
                                           const std::optional<QString>& previousPin) {
    schema::MasterdataChangelogData row;
    row.id = id;
    row.entityType = QStringLiteral("user");
    row.entityId = userId;
    row.version = 1;
    row.sourceDeviceId = QStringLiteral("hub-main");
    row.source = QStringLiteral("local");
    row.changedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    row.appliedAt = row.changedAt;
    row.snapshotJson = jsonText(Json{{"id", userId.toStdString()}, {"pinCode", pin.toStdString()}});
    if (previousPin)
        row.previousJson =
            jsonText(Json{{"id", userId.toStdString()}, {"pinCode", previousPin->toStdString()}});
    row.status = QStringLiteral("applied");
    return row;
}

// A PIN set on the main register is kept as its hash; the hub hands out that very hash, and checks a
// proof made from the typed PIN with the key it keeps beside it.
TEST(PinsAtRest, TheMainRegisterKeepsTheHashAndChecksProofsWithTheKeptKey) {
    TempAppDatabase db;
    insertUser(db, userRow("anna", "manager", ""));
    db.run([](AppDatabase& d) {
        // storePinVerifier keeps the proof key in the database and returns the hash text, but the
        // user row is not written by it. The caller has to store the returned text, otherwise the
        // row and the kept key do not belong together.
        const QString stored = storePinVerifier(d, QStringLiteral("anna"), QStringLiteral("739146"));
        LocalUserRepository(d).updateById(
            QStringLiteral("anna"), schema::LocalUsersCompanion().set(&schema::LocalUser::pinCode, stored));
        const schema::LocalUser anna = *LocalUserRepository(d).findById(QStringLiteral("anna"));
        EXPECT_TRUE(keptAsHashOf(anna.pinCode, QStringLiteral("739146")));
        // Starts as true so that the check below proves the call has set it to false: the key came
        // from the store and was not derived again.
        bool derived = true;
        const std::optional<HubSharedPin> shared = hubSharedPinOf(d, anna, &derived);
        // An ASSERT inside the lambda leaves just the lambda, which is enough here because all the
        // remaining steps are in it.
        ASSERT_TRUE(shared);
        EXPECT_FALSE(derived);
        EXPECT_EQ(shared->hash.encoded(), anna.pinCode);
        ASSERT_TRUE(shared->derivedKey);
        EXPECT_EQ(pinProofKeyOf(*shared->derivedKey),
                  proofKeyFromTyping(shared->hash, QStringLiteral("739146")));

        // A hash from elsewhere (no kept key) is handed on, but its proofs cannot be checked.
        schema::LocalUser copied = anna;
        // The kept key is looked up by user id. With the id "piet" the same hash text has no entry
        // beside it, so there is a hash to share but no key.
        copied.id = QStringLiteral("piet");
        const std::optional<HubSharedPin> foreign = hubSharedPinOf(d, copied);
        ASSERT_TRUE(foreign);
        EXPECT_FALSE(foreign->derivedKey);

        // An older, weaker hash is made current at the next sign-in, key and all.
        PinHash weak = hashPinWith(QStringLiteral("739146"), newPinSalt(), 1000);
        const QString weakText = weak.encoded();
        const HubSharedPin weakShared{weak, derivePinKey(QStringLiteral("739146"), weak)};
        // Writes the entry in the form the hub reads, the hash text and the key in base64. Both
        // this entry and the user row are replaced, so the starting point is consistent and the
        // upgrade has to renew the two together.
        Json entry = Json::object();
        entry["hash"] = weakText.toStdString();
        entry["key"] = weakShared.derivedKey->toBase64().toStdString();
        PosLocalKvRepository(d).setString(QStringLiteral("hub_pin_hash.anna"), jsonText(entry));
        LocalUserRepository(d).updateById(
            QStringLiteral("anna"), schema::LocalUsersCompanion().set(&schema::LocalUser::pinCode, weakText));
        // The upgrade needs the typed PIN, which is at hand only at sign-in; a new hash cannot be
        // worked out from the old one.
        EXPECT_TRUE(upgradeStoredPinAfterSignIn(d, QStringLiteral("anna"), QStringLiteral("739146")));
        const schema::LocalUser upgraded = *LocalUserRepository(d).findById(QStringLiteral("anna"));
        EXPECT_NE(upgraded.pinCode, weakText);
        EXPECT_TRUE(PinHash::parse(upgraded.pinCode)->isCurrent());
        const std::optional<HubSharedPin> after = hubSharedPinOf(d, upgraded);
        ASSERT_TRUE(after && after->derivedKey);
        // Had the upgrade renewed the hash but left the old key, this comparison would fail, and
        // registers with the right PIN would be turned away.
        EXPECT_EQ(pinProofKeyOf(*after->derivedKey),
                  proofKeyFromTyping(after->hash, QStringLiteral("739146")));

        // Becoming an extra register drops the kept keys (and nothing else); the hash stays.
        PosLocalKvRepository(d).setString(QStringLiteral("hub_pin_hashes_other"), QStringLiteral("x"));
        // The count of 1 is anna's entry. It also shows that asking for the shared PIN of "piet"
        // did not store anything for that id.
        EXPECT_EQ(dropHubProofKeys(d), 1);
        EXPECT_FALSE(hubSharedPinOf(d, upgraded)->derivedKey);
        EXPECT_EQ(PosLocalKvRepository(d).getString(QStringLiteral("hub_pin_hashes_other")),
                  QStringLiteral("x"));
    });
}

// The upgrade step of a database that still keeps PINs as typed: every PIN becomes its hash (one the
// other registers already received stays the same), with its key kept; the changelog's user states lose
// the typed PIN too, and no fast check of a PIN is left in the key/value store.
TEST(PinsAtRest, TheUpgradeStepReplacesTypedPinsEverywhere) {
    TempAppDatabase db;
    insertUser(db, userRow("anna", "manager", "739146"));
    insertUser(db, userRow("piet", "cashier", "582013"));
    // kees starts out with a hash already. Hashing that text once more would produce a value that
    // no typed PIN matches, so the step has to recognise it and leave it alone.
    const QString keesHash = hashPin(QStringLiteral("640275")).encoded();
    insertUser(db, userRow("kees", "cashier", keesHash));
    // Must run before the upgrade, while the row still holds the typed PIN: asking for the shared
    // PIN derives a hash and keeps it, and the upgrade is expected to use that one.
    const QString handedOut = db.run([](AppDatabase& d) {
        // The other registers already received anna's hash (derived and cached from the typed PIN).
        return hubSharedPinOf(d, *LocalUserRepository(d).findById(QStringLiteral("anna")))->hash.encoded();
    });
    db.run([](AppDatabase& d) {
        auto& table = schema::masterdataChangelogTable();
        // The three rows cover different states: anna has a current and a previous PIN, "weg" has
        // no row in the user table, and kees has an empty PIN in the recorded state.
        table.insert(d.connection(), userChange("c1", "anna", "739146", QStringLiteral("105934")));
        table.insert(d.connection(), userChange("c2", "weg", "918273", std::nullopt));
        table.insert(d.connection(), userChange("c3", "kees", "", std::nullopt));
    });

    // Runs just the step from 141 to 142 on the tables filled above.
    db.run([](AppDatabase& d) { runUpgradeLadder(d.connection(), schema::appSchemaTables(), 141, 142); });

    db.run([&](AppDatabase& d) {
        LocalUserRepository users(d);
        const schema::LocalUser anna = *users.findById(QStringLiteral("anna"));
        const schema::LocalUser piet = *users.findById(QStringLiteral("piet"));
        // A fresh hash would carry a new salt and differ from the one handed out, so equality
        // shows the earlier hash was reused.
        EXPECT_EQ(anna.pinCode, handedOut);
        EXPECT_TRUE(keptAsHashOf(piet.pinCode, QStringLiteral("582013")));
        EXPECT_EQ(users.findById(QStringLiteral("kees"))->pinCode, keesHash);
        // kees is left out because that hash was made by hashPin without a database, so no key was
        // kept for it.
        for (const auto& [user, pin] : {std::pair{anna, "739146"}, std::pair{piet, "582013"}}) {
            const std::optional<HubSharedPin> shared = hubSharedPinOf(d, user);
            ASSERT_TRUE(shared && shared->derivedKey) << pin;
            EXPECT_EQ(shared->hash.encoded(), user.pinCode);
            EXPECT_EQ(pinProofKeyOf(*shared->derivedKey),
                      proofKeyFromTyping(shared->hash, QString::fromLatin1(pin)));
            // The entry is read as raw JSON, since the shared PIN object would not show a leftover
            // "check" field.
            const QString kept =
                *PosLocalKvRepository(d).getString(QStringLiteral("hub_pin_hash.") + user.id);
            EXPECT_FALSE(Json::parse(kept.toStdString()).contains("check")) << pin;
        }

        const auto rows = schema::masterdataChangelogTable().select(d.connection(), "ORDER BY id");
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& row : rows) {
            // 105934 occurs solely as anna's previous PIN and 918273 solely in the state of the
            // user who is gone, so the search covers states that no user row could lead to.
            for (const char* pin : {"739146", "105934", "918273"}) {
                EXPECT_FALSE(row.snapshotJson.contains(QLatin1String(pin))) << row.id.toStdString();
                EXPECT_FALSE(row.previousJson.value_or(QString()).contains(QLatin1String(pin)));
            }
        }
        const auto pinOfState = [](const QString& text) {
            return QString::fromStdString(Json::parse(text.toStdString()).value("pinCode", std::string()));
        };
        // The recorded state holds the same PIN as anna's row and has to get the very same hash,
        // or other registers would see a change where there is none.
        EXPECT_EQ(pinOfState(rows[0].snapshotJson), handedOut);
        EXPECT_TRUE(keptAsHashOf(pinOfState(*rows[0].previousJson), QStringLiteral("105934")));
        EXPECT_TRUE(keptAsHashOf(pinOfState(rows[1].snapshotJson), QStringLiteral("918273")));
        // An empty PIN means that none is set and stays empty; a hash of the empty text would look
        // like a real PIN.
        EXPECT_EQ(pinOfState(rows[2].snapshotJson), QString());

        // Handing out the recorded user that is gone gives the hash of its state.
        std::vector<schema::MasterdataChangelogData> out{rows[1]};
        // Changes the rows in place. The state that leaves the hub has "pinHash" in place of
        // "pinCode", with the hash that was already recorded.
        shareUserPinsInRows(d, out);
        const Json handed = Json::parse(out[0].snapshotJson.toStdString());
        EXPECT_FALSE(handed.contains("pinCode"));
        EXPECT_EQ(QString::fromStdString(handed.value("pinHash", std::string())),
                  pinOfState(rows[1].snapshotJson));
    });
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, so a "-wal" file that does not exist simply
    // adds an empty entry to the search.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the version before PINs were hashed, opened by this version: neither the upgraded file, its
// log, nor the copy the upgrade made beforehand holds a typed PIN any more; the copy keeps its version and
// takes the same hashes.
TEST(PinsAtRest, AnUpgradedFileAndItsCopyFromBeforeTheUpgradeHoldNoTypedPin) {
    TempAppDatabase temp;
    {
        // The old file is built on a plain connection before the application database touches this
        // path. The braces close that connection, so the upgrade below finds a finished file.
        sql::Connection c(temp.filePath());
        venquil::testing::buildOldFile(c, kTypedPinsHashedVersion - 1);
        schema::localUsersTable().insert(c, userRow("anna", "manager", "739146"));
        schema::localUsersTable().insert(c, userRow("piet", "cashier", "582013"));
        schema::masterdataChangelogTable().insert(
            c, userChange("c1", "anna", "739146", QStringLiteral("105934")));
    }

    // This first run through the application database is what upgrades the old file, so the PIN it
    // reads is already a hash.
    const QString annaHash = temp.run(
        [](AppDatabase& d) { return LocalUserRepository(d).findById(QStringLiteral("anna"))->pinCode; });
    EXPECT_TRUE(keptAsHashOf(annaHash, QStringLiteral("739146")));

    // The name of the copy carries the version from before the upgrade, the same number that its
    // user_version must still show.
    const QString copyPath = temp.filePath() + QStringLiteral(".v%1.bak").arg(kTypedPinsHashedVersion - 1);
    ASSERT_TRUE(QFileInfo::exists(copyPath));
    {
        sql::Connection copy(copyPath);
        EXPECT_EQ(copy.queryScalar<qint64>("PRAGMA user_version;"), kTypedPinsHashedVersion - 1);
        // The copy has to hold the same hash as the upgraded file. If it were hashed separately,
        // going back to it would bring a hash that no longer fits the one handed to other
        // registers.
        EXPECT_EQ(copy.queryScalar<QString>("SELECT pin_code FROM local_users WHERE id = 'anna'"), annaHash);
    }
    const QDir folder(temp.folder());
    // Searches the raw bytes and not the tables, because a replaced value can stay behind in free
    // pages or in the log after the row itself has changed. Hidden files are included so that no
    // leftover is passed over.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QByteArray bytes = fileBytes(folder.filePath(name));
        for (const char* pin : {"739146", "582013", "105934"})
            EXPECT_FALSE(bytes.contains(pin)) << pin << " in " << name.toStdString();
    }
}

// Every entry of a ZIP, unpacked.
std::vector<std::pair<QString, QByteArray>> zipContents(const QString& path) {
    std::vector<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        // The size is that of the unpacked entry, and zip_fopen_index reads it decompressed.
        // Searching the ZIP bytes alone would not do, as compression hides the digits.
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file)
            continue;
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    // Closes the archive without writing anything back, which fits one opened for reading only.
    zip_discard(archive);
    return entries;
}

// PINs set the way the screens set them (the first-PIN prompt's command, the users page's commands), then a
// checkpoint ("Backup maken"): neither the database file, its WAL, the ZIP (also unpacked), what is left in
// the temporary folder, nor the log holds one of them.
TEST(PinsAtRest, NoFileTheRegisterWritesHoldsAPinSetThroughTheScreens) {
    QTemporaryDir tempRoot;
    // Kept so that the variable can be put back at the end; other tests in the same process depend
    // on it.
    const QByteArray previousTmp = qgetenv("TMPDIR");
    // Set before the database and the export exist, so that temporary files made through this
    // variable end up in a folder that can be searched afterwards.
    qputenv("TMPDIR", tempRoot.path().toLocal8Bit());
    PilotDiag::clearForTests();
    TempAppDatabase db;
    insertUser(db, userRow("user-manager", "manager", ""));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);
    // Runs a command the way the application does, through the handler and in a transaction. The
    // audit ids are built from the command id, so each command needs its own, here c1, c2 and c3.
    const auto run = [&](auto command, auto makeExecutor) {
        return db.run([&](AppDatabase& d) {
            SequenceIdSource ids(QStringLiteral("audit-") + command.metadata.commandId);
            Bus bus(d);
            auto executor = makeExecutor(d, ids);
            return bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess();
        });
    };
    CommandMetadata first{QStringLiteral("c1"), QStringLiteral("device-1"), now, std::nullopt, false};
    EXPECT_TRUE(
        run(StelEerstePincodeInCommand{first, QStringLiteral("user-manager"), QStringLiteral("739146")},
            [](AppDatabase& d, IdSource& ids) { return StelEerstePincodeInCommandExecutor(d, ids); }));
    // The later commands are carried out in the name of the manager who has just received a first
    // PIN.
    CommandMetadata asManager = metadataFor(QStringLiteral("c2"), now);
    asManager.actorUserId = QStringLiteral("user-manager");
    EXPECT_TRUE(run(CreateLocalPosUserCommand{asManager, QStringLiteral("kees"), QStringLiteral("tenant-1"),
                                              QStringLiteral("loc-1"), QStringLiteral("Kees"),
                                              QStringLiteral("manager"), QStringLiteral("582013")},
                    [](AppDatabase& d, IdSource& ids) { return CreateLocalPosUserCommandExecutor(d, ids); }));
    asManager.commandId = QStringLiteral("c3");
    // Replaces the PIN 582013 given at creation by 640275. The old one must be gone as well, so
    // the search at the end looks for both.
    EXPECT_TRUE(run(UpdateLocalPosUserCommand{asManager, QStringLiteral("kees"), QStringLiteral("Kees"),
                                              QStringLiteral("manager"), QStringLiteral("640275"), true},
                    [](AppDatabase& d, IdSource& ids) { return UpdateLocalPosUserCommandExecutor(d, ids); }));
    EXPECT_TRUE(keptAsHashOf(userRows(db).at(0).pinCode, QStringLiteral("640275")));

    // The checkpoint is made after all three PINs were set, so whatever it copies or packs had the
    // chance to include them.
    ExportCheckpointService service(db.database());
    auto exported = runToEnd(service.exportCheckpoint(
        {}, {QStringLiteral("tenant-1"), QStringLiteral("loc-1"), QStringLiteral("device-1"), std::nullopt,
             ExportCheckpointReason::manualSupport, now}));
    ASSERT_TRUE(exported) << exported.errorMessage().toStdString();

    // Collects a name and the bytes of everything to search; the name is just for the failure
    // message. The database and its WAL are read separately because recent changes may be in the
    // WAL alone.
    std::vector<std::pair<QString, QByteArray>> written{
        {db.filePath(), fileBytes(db.filePath())},
        {db.filePath() + "-wal", fileBytes(db.filePath() + "-wal")}};
    const QString checkpoints = RuntimeDatabasePaths::checkpointsDirectory(db.database());
    int zips = 0;
    // The two folders can overlap, as the checkpoints may lie below the temporary root. Canonical
    // paths make a file count once even when it is reached through a symbolic link, which also
    // keeps the ZIP count right.
    std::set<QString> seen;
    for (const QString& folder : {checkpoints, tempRoot.path()}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = QFileInfo(files.next()).canonicalFilePath();
            if (!seen.insert(path).second)
                continue;
            written.emplace_back(path, fileBytes(path));
            if (path.endsWith(QLatin1String(".zip"))) {
                ++zips;
                // The ZIP is searched both as it stands and entry by entry; an unpacked entry is
                // named after the archive, then "!" and its own name.
                for (auto& entry : zipContents(path))
                    written.emplace_back(path + "!" + entry.first, std::move(entry.second));
            }
        }
    }
    // Guards the search itself: if no ZIP were found, the loop below would pass without having
    // looked at an export.
    EXPECT_EQ(zips, 1);
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        written.emplace_back(QStringLiteral("log"), entry.message.toUtf8());
    for (const auto& [name, bytes] : written)
        for (const char* pin : {"739146", "582013", "640275"})
            EXPECT_FALSE(bytes.contains(pin)) << pin << " in " << name.toStdString();
    // qgetenv gives empty bytes for a variable that was not set, so in that case it is removed
    // instead of being left behind as an empty value.
    if (previousTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTmp);
}

} // namespace pins_at_rest_test
