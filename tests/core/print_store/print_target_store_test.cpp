/*
 * Checks the storage of print targets, each identified by its target id, in a temporary database.
 * Targets arrive either as typed entries or as JSON snapshots, and both ways end in the same
 * table. The tests cover listing order, replacement and deletion, then the rules a snapshot must
 * meet before anything is written. A refused snapshot must raise the right kind of error and leave
 * the table empty.
 */
#include "core/database/app_database.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <string>

#include <QTimeZone>

using namespace venquil;

namespace print_target_store_test {

using venquil::testing::TempAppDatabase;

namespace {

// A fixed base with whole seconds, so entries can be compared exactly after they have been stored.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

// Defaults to a network printer without a spooler name. A spooler target passes an empty host and
// port 0 instead. The update time is the same for every target, so it cannot explain the order of
// a listing.
PrintTargetEntry target(const QString& id, const QString& type,
                        const QString& host = QStringLiteral("10.0.0.5"), qint64 port = 9100,
                        std::optional<QString> spooler = std::nullopt) {
    return {id, type, host, port, std::move(spooler), at(0)};
}

// Keeps the order of the input, so comparing the result checks the sorting as well as the
// contents.
QStringList idsOf(const std::vector<PrintTargetEntry>& targets) {
    QStringList ids;
    for (const auto& t : targets)
        ids << t.targetId;
    return ids;
}

} // namespace

// The targets are inserted out of order on purpose: b__ord goes in first, yet both listings return
// ids in ascending order. A document type without targets gives an empty list and no error.
TEST(PrintStoreTargetTest, UpsertListFindAndDelete) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PrintTargetRepository repo(d);
        repo.upsert(target("vqnet__b__ord", "order_ticket"));
        repo.upsert(target("vqnet__a__rcpt", "receipt", "", 0, QStringLiteral("EPSON TM-T20")));
        repo.upsert(target("vqnet__a__ord", "order_ticket"));
    });
    struct Case {
        QString type;
        QStringList ids;
    };
    const std::vector<Case> cases = {
        {"order_ticket", {"vqnet__a__ord", "vqnet__b__ord"}},
        {"receipt", {"vqnet__a__rcpt"}},
        {"z_report", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(db.run(
                      [&](AppDatabase& d) { return PrintTargetRepository(d).listByDocumentType(c.type); })),
                  c.ids)
            << c.type.toStdString();
    EXPECT_EQ(idsOf(db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); })),
              (QStringList{"vqnet__a__ord", "vqnet__a__rcpt", "vqnet__b__ord"}));

    // Replacing a target replaces every column; no spooler name clears the stored one.
    const PrintTargetEntry replaced{"vqnet__a__rcpt", "receipt", "serial:/dev/ttyS0", 9600,
                                    std::nullopt,     at(60)};
    // The id already exists, so this updates the row. The stored spooler name has to disappear,
    // because the new entry has none.
    db.run([&](AppDatabase& d) { PrintTargetRepository(d).upsert(replaced); });
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintTargetRepository(d).findById("vqnet__a__rcpt"); }),
              replaced);

    db.run([](AppDatabase& d) { PrintTargetRepository(d).deleteById("vqnet__a__rcpt"); });
    EXPECT_FALSE(db.run([](AppDatabase& d) { return PrintTargetRepository(d).findById("vqnet__a__rcpt"); }));
    // Three targets were inserted and the replacement added none, so two remain after one
    // deletion.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll().size(); }), 2u);
}

// A null printer name is stored as no name. The half second in updatedAt is not kept:
// 10:30:00.500Z reads back as 10:30:00 UTC.
TEST(PrintStoreTargetTest, SnapshotUpsert) {
    TempAppDatabase db;
    const Json snapshot = Json::parse(R"({"targetId":"bar","documentType":"order_ticket","host":"10.0.0.9",
        "port":9100,"windowsPrinterName":null,"updatedAt":"2027-01-15T10:30:00.500Z"})");
    db.run([&](AppDatabase& d) { PrintTargetRepository(d).upsertFromSnapshot(snapshot); });
    const QDateTime updated(QDate(2027, 1, 15), QTime(10, 30), QTimeZone::utc());
    EXPECT_EQ(db.run([](AppDatabase& d) { return PrintTargetRepository(d).findById("bar"); }),
              (PrintTargetEntry{"bar", "order_ticket", "10.0.0.9", 9100, std::nullopt, updated}));

    Json named = snapshot;
    named["windowsPrinterName"] = "Keuken";
    named.erase("updatedAt");
    named["updatedAt"] = "2027-01-15T12:00:00Z";
    // Same target id as before, so the stored row is replaced and the name goes from empty to
    // "Keuken".
    db.run([&](AppDatabase& d) { PrintTargetRepository(d).upsertFromSnapshot(named); });
    EXPECT_EQ(
        db.run([](AppDatabase& d) { return PrintTargetRepository(d).findById("bar"); })->windowsPrinterName,
        QStringLiteral("Keuken"));
}

// Each case spoils one key of a valid snapshot, so the error can only come from that key. A
// missing key or a value of the wrong kind or range is a state error; text that cannot be read as
// a time is a format error.
TEST(PrintStoreTargetTest, SnapshotOfTheWrongShapeWritesNothing) {
    const Json base = Json::parse(R"({"targetId":"t1","documentType":"receipt","host":"h","port":9100,
        "updatedAt":"2027-01-15T10:30:00Z"})");
    struct Case {
        const char* name;
        const char* key;
        Json value; // null: the key is left out
        // True when MasterdataSnapshotFormatError is expected, false for
        // MasterdataSnapshotStateError.
        bool formatError;
    };
    // The port cases guard against silent conversion. The number with all 64 bits set would become
    // -1 as a signed value, 9100.5 would be cut to 9100, and 70000 lies above the TCP limit of
    // 65535.
    const std::vector<Case> cases = {
        {"missing target id", "targetId", nullptr, false},
        {"numeric document type", "documentType", 5, false},
        {"missing host", "host", nullptr, false},
        {"port as text", "port", "9100", false},
        {"port with a fraction", "port", 9100.5, false},
        {"port with all 64 bits set", "port", 18446744073709551615ULL, false},
        {"port beyond 64 bits", "port", Json::parse("123456789012345678901234567890"), false},
        {"port beyond the TCP range", "port", 70000, false},
        {"negative port", "port", -1, false},
        {"port as a list", "port", Json::array({9100}), false},
        {"time as an object", "updatedAt", Json{{"at", "2027-01-15T10:30:00Z"}}, false},
        {"missing port", "port", nullptr, false},
        {"spooler name as number", "windowsPrinterName", 1, false},
        {"time as number", "updatedAt", 1700000000, false},
        {"time not ISO 8601", "updatedAt", "gisteren", true},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        Json snapshot = base;
        // Null stands for a missing key in this table, so the key is erased and not set to null.
        if (c.value.is_null())
            snapshot.erase(c.key);
        else
            snapshot[c.key] = c.value;
        try {
            db.run([&](AppDatabase& d) { PrintTargetRepository(d).upsertFromSnapshot(snapshot); });
            // Reached only when the snapshot was accepted. Without this line, a case that raises
            // no error could still pass the check on its error kind.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const MasterdataSnapshotStateError&) {
            EXPECT_FALSE(c.formatError) << c.name;
        } catch (const MasterdataSnapshotFormatError&) {
            EXPECT_TRUE(c.formatError) << c.name;
        }
        // Validation has to be complete before the write, or a partly read target would be left
        // behind.
        EXPECT_TRUE(db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); }).empty())
            << c.name;
    }
}

// A value nested 100 000 levels deep where a text belongs is refused like any other wrong kind.
TEST(PrintStoreTargetTest, DeeplyNestedSnapshotValueIsRefused) {
    Json snapshot = Json::parse(R"({"targetId":"t1","documentType":"receipt","port":9100,
        "updatedAt":"2027-01-15T10:30:00Z"})");
    // The brackets balance, so this is valid JSON and parsing succeeds. The refusal must therefore
    // come from the repository, which has to reject the value by its kind without failing on its
    // depth.
    snapshot["host"] = Json::parse(std::string(100000, '[') + std::string(100000, ']'));
    TempAppDatabase db;
    EXPECT_THROW(db.run([&](AppDatabase& d) { PrintTargetRepository(d).upsertFromSnapshot(snapshot); }),
                 MasterdataSnapshotStateError);
    EXPECT_TRUE(db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); }).empty());
}

} // namespace print_target_store_test
