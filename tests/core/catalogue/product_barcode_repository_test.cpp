/*
 * Runs the barcode repository against a temporary database and checks what listing, create, update
 * and snapshot import leave in the table. The builders make entries and snapshot JSON with fixed
 * values, so a test changes just the fields it is about. The fixture wraps the repository calls in
 * db.run, and rows() reads the table directly, which lets a test tell a soft-deleted row from one
 * that is gone. Update and snapshot import differ on purpose in these tests: update keeps the
 * stored creation time, while a snapshot replaces it.
 */
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace venquil;

namespace product_barcode_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// Gives noon UTC on a day in May 2024, so a larger day is a later moment; day has to be from 1 to
// 31 or the QDate is invalid.
QDateTime at(int day) {
    return QDateTime(QDate(2024, 5, day), QTime(12, 0), Qt::UTC);
}

// Leaves deletedAt unset, so the entry counts as live until a test sets it. Product, tenant and
// type are the same for every call, which means two calls with the same code and location collide
// on the unique index.
ProductBarcodeEntry barcode(const QString& id, const QString& code, bool primary = false,
                            const std::optional<QString>& location = std::nullopt) {
    ProductBarcodeEntry e;
    e.id = id;
    e.productId = QStringLiteral("prod-1");
    e.tenantId = QStringLiteral("t1");
    e.locationId = location;
    e.barcode = code;
    e.barcodeType = QStringLiteral("ean13");
    e.isPrimary = primary;
    e.version = 1;
    e.createdAt = at(1);
    e.updatedAt = at(1);
    return e;
}

// Has no deletedAt key, and its createdAt and updatedAt equal at(1) and at(2), which the tests use
// as expected values.
Json snapshot() {
    return Json{{"id", "barcode-1"},
                {"tenantId", "t1"},
                {"locationId", "l1"},
                {"productId", "prod-1"},
                {"barcode", "8710000000001"},
                {"barcodeType", "ean13"},
                {"isPrimary", true},
                {"createdAt", "2024-05-01T12:00:00Z"},
                {"updatedAt", "2024-05-02T12:00:00Z"}};
}

// GoogleTest builds a new fixture object for each test, so db starts without barcodes and the row
// counts below are exact.
class ProductBarcodeRepositoryTest : public ::testing::Test {
protected:
    void create(const ProductBarcodeEntry& e) {
        db.run([e](AppDatabase& d) { ProductBarcodeRepository(d).create(e); });
    }
    std::vector<ProductBarcodeEntry> list(const QString& productId = QStringLiteral("prod-1")) {
        return db.run(
            [productId](AppDatabase& d) { return ProductBarcodeRepository(d).listActive(productId); });
    }
    void apply(const Json& s) {
        db.run([s](AppDatabase& d) { ProductBarcodeRepository(d).upsertFromSnapshot(s); });
    }
    // Reads without a filter and without the repository, so soft-deleted rows and rows of other
    // products or tenants are counted too.
    std::vector<schema::ProductBarcode> rows() {
        return db.run([](AppDatabase& d) { return schema::productBarcodesTable().select(d.connection()); });
    }
    TempAppDatabase db;
};

TEST_F(ProductBarcodeRepositoryTest, ListsTenLiveCodesPrimaryFirstOfEveryLocation) {
    // Codes run against the insertion order: i = 0 gets code-11 and i = 11 gets code-00. The
    // primaries are i = 3 (code-08) and i = 7 (code-04). Odd i get their own location and even i
    // get none, so a filter on location would shorten the list.
    for (int i = 0; i < 12; ++i)
        create(barcode(QStringLiteral("b%1").arg(i),
                       QStringLiteral("code-%1").arg(11 - i, 2, 10, QLatin1Char('0')), i == 3 || i == 7,
                       i % 2 ? std::optional<QString>(QStringLiteral("l%1").arg(i)) : std::nullopt));
    // Both "aaa" and the other product's "000" sort before "code-", so either would show up near
    // the front of the list if its filter failed.
    auto deleted = barcode(QStringLiteral("gone"), QStringLiteral("aaa"));
    deleted.deletedAt = at(2);
    create(deleted);
    create([] {
        auto other = barcode(QStringLiteral("other"), QStringLiteral("000"));
        other.productId = QStringLiteral("prod-2");
        return other;
    }());

    QStringList codes;
    for (const auto& e : list()) {
        codes << e.barcode;
        EXPECT_EQ(e.version, 1);
    }
    // The two primaries come first in code order, then the rest in code order. With ten places,
    // the eight lowest others fit and code-10 and code-11 fall off.
    EXPECT_EQ(codes, (QStringList{"code-04", "code-08", "code-00", "code-01", "code-02", "code-03", "code-05",
                                  "code-06", "code-07", "code-09"}));
}

TEST_F(ProductBarcodeRepositoryTest, UpdateKeepsCreationTimeAndDropsVersion) {
    create(barcode(QStringLiteral("b1"), QStringLiteral("111"), true));
    auto changed = barcode(QStringLiteral("b1"), QStringLiteral("222"), true, QStringLiteral("l1"));
    // Version 5 and creation day 9 are bait: the checks below expect version 1 and day 1, while
    // code, location and updatedAt do take the new values.
    changed.version = 5;
    changed.createdAt = at(9);
    changed.updatedAt = at(3);
    db.run([changed](AppDatabase& d) { ProductBarcodeRepository(d).update(changed); });
    const auto listed = list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].barcode, QStringLiteral("222"));
    EXPECT_EQ(listed[0].locationId, QStringLiteral("l1"));
    EXPECT_EQ(listed[0].createdAt, at(1));
    EXPECT_EQ(listed[0].updatedAt, at(3));
    EXPECT_EQ(listed[0].version, 1);

    // Soft delete through update; an unknown id is no error.
    changed.deletedAt = at(4);
    db.run([changed](AppDatabase& d) { ProductBarcodeRepository(d).update(changed); });
    EXPECT_TRUE(list().empty());
    db.run([](AppDatabase& d) {
        ProductBarcodeRepository(d).update(barcode(QStringLiteral("x"), QStringLiteral("9")));
    });
    // One row proves two things: the soft-deleted b1 is still stored, and updating the unknown id
    // x did not insert it.
    EXPECT_EQ(rows().size(), 1u);
}

// The row storedRow promises is the one a read gives back: moments with a fraction of a second or in
// another time zone, with and without a location, deleted or not.
TEST_F(ProductBarcodeRepositoryTest, StoredRowIsTheRowReadBack) {
    const QDateTime fraction(QDate(2024, 5, 3), QTime(9, 15, 30, 789), Qt::UTC);
    // The zone is 7200 seconds ahead of UTC, so this moment is 21:59:59.001 UTC. The row
    // comparison fails if storedRow and the real write treat the offset or the milliseconds
    // differently.
    const QDateTime zoned(QDate(2024, 5, 4), QTime(23, 59, 59, 1), QTimeZone(7200));
    ProductBarcodeEntry plain = barcode(QStringLiteral("b1"), QStringLiteral("8710000000001"), true);
    plain.createdAt = fraction;
    plain.updatedAt = zoned;
    ProductBarcodeEntry located =
        barcode(QStringLiteral("b2"), QStringLiteral("8710000000002"), false, QStringLiteral("l1"));
    located.updatedAt = fraction;
    located.deletedAt = zoned;
    for (const ProductBarcodeEntry& entry : {plain, located}) {
        SCOPED_TRACE(entry.id.toStdString());
        create(entry);
        const auto stored = db.run([id = entry.id](AppDatabase& d) {
            return schema::productBarcodesTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
        });
        ASSERT_TRUE(stored);
        // Compares whole rows, so a column added to the table has to be filled the same way by
        // storedRow and by create.
        EXPECT_EQ(ProductBarcodeRepository::storedRow(entry), *stored);
    }
}

TEST_F(ProductBarcodeRepositoryTest, LiveCodeIsUniquePerTenantAndLocation) {
    // This row has no location. The first rejected insert passes an engaged optional holding a
    // null QString, the second passes no location at all, and both must collide with it.
    create(barcode(QStringLiteral("b1"), QStringLiteral("123")));
    // NULL and '' are the same location.
    EXPECT_THROW(create(barcode(QStringLiteral("b2"), QStringLiteral("123"), false, QString())),
                 sql::SqlError);
    EXPECT_THROW(create(barcode(QStringLiteral("b2"), QStringLiteral("123"))), sql::SqlError);
    // Another location or another tenant may hold the same code.
    create(barcode(QStringLiteral("b3"), QStringLiteral("123"), false, QStringLiteral("l1")));
    auto otherTenant = barcode(QStringLiteral("b4"), QStringLiteral("123"));
    otherTenant.tenantId = QStringLiteral("t2");
    create(otherTenant);
    // After a soft delete the code may be used again.
    auto deleted = barcode(QStringLiteral("b1"), QStringLiteral("123"));
    deleted.deletedAt = at(2);
    db.run([deleted](AppDatabase& d) { ProductBarcodeRepository(d).update(deleted); });
    create(barcode(QStringLiteral("b2"), QStringLiteral("123")));
    // The four rows are the deleted b1, b3 at l1, b4 of tenant t2 and the new b2. The two rejected
    // inserts left nothing.
    EXPECT_EQ(rows().size(), 4u);
    // Code 456 is free, so this failure comes from the id b2 being taken already.
    EXPECT_THROW(create(barcode(QStringLiteral("b2"), QStringLiteral("456"))), sql::SqlError);
}

TEST_F(ProductBarcodeRepositoryTest, DuplicatesWrittenBeforeTheIndexDoNotBlockTheStore) {
    // Another writer stored the same live code twice before the unique index existed.
    db.run([](AppDatabase& d) {
        // The index has to go first, because with it in place the insert of x2 would be refused.
        d.connection().execute("DROP INDEX idx_product_barcodes_active_unique");
        for (const char* id : {"x1", "x2"}) {
            auto row = barcode(QString::fromLatin1(id), QStringLiteral("dup"));
            // Inserts through the table object to act as a writer other than the repository. The
            // row takes ten values in column order and has no place for the entry's version, which
            // is why reads report version 1.
            schema::productBarcodesTable().insert(
                d.connection(), schema::ProductBarcode{row.id, row.tenantId, row.locationId, row.productId,
                                                       row.barcode, row.barcodeType, row.isPrimary,
                                                       row.createdAt, row.updatedAt, row.deletedAt});
        }
    });
    create(barcode(QStringLiteral("b1"), QStringLiteral("123")));
    // Counts x1, x2 and b1: the list returns both duplicates and does not merge them by code.
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(ProductBarcodeRepositoryTest, SnapshotWritesAllColumns) {
    // The stored row differs from the snapshot in code, primary flag, location, creation time and
    // deletion, so a column that the import skipped would keep an old value and fail the
    // comparison.
    create([] {
        auto e = barcode(QStringLiteral("barcode-1"), QStringLiteral("old"), false, QStringLiteral("l9"));
        e.deletedAt = at(9);
        e.createdAt = at(9);
        return e;
    }());
    Json s = snapshot();
    // With the key gone the stored l9 must become NULL. The absent deletedAt works the same way,
    // so the import brings the deleted row back to life.
    s.erase("locationId");
    apply(s);
    // The second import checks that repeating a snapshot neither adds a row nor fails on the
    // unique index against its own row.
    apply(s);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    const schema::ProductBarcode expected{QStringLiteral("barcode-1"),
                                          QStringLiteral("t1"),
                                          std::nullopt,
                                          QStringLiteral("prod-1"),
                                          QStringLiteral("8710000000001"),
                                          QStringLiteral("ean13"),
                                          true,
                                          at(1),
                                          at(2),
                                          std::nullopt};
    EXPECT_EQ(stored[0], expected);
}

TEST_F(ProductBarcodeRepositoryTest, SnapshotErrorsWriteNothing) {
    // Pairs a broken snapshot with the full error text. A removed key is reported as null, and the
    // type named in the message shows whether null would have been accepted: "String?" for
    // deletedAt, plain "bool" for isPrimary.
    const std::vector<std::pair<Json, const char*>> cases = {
        {[] {
             Json s = snapshot();
             s.erase("isPrimary");
             return s;
         }(),
         R"(masterdata snapshot field "isPrimary" expected bool, got null (null))"},
        {[] {
             Json s = snapshot();
             s["barcode"] = 8710000000001;
             return s;
         }(),
         R"(masterdata snapshot field "barcode" expected String, got int (8710000000001))"},
        {[] {
             Json s = snapshot();
             s["deletedAt"] = 5;
             return s;
         }(),
         R"(masterdata snapshot field "deletedAt" expected ISO 8601 String?, got int (5))"},
    };
    for (const auto& [s, message] : cases) {
        try {
            apply(s);
            // Reached only when apply did not throw; without it a snapshot that was wrongly
            // accepted would pass this loop unnoticed.
            ADD_FAILURE() << message;
        } catch (const MasterdataSnapshotStateError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
    EXPECT_TRUE(rows().empty());

    // A snapshot that would duplicate a live code fails with the constraint error.
    apply(snapshot());
    // Same tenant, location and code under a new id. The import may replace a row with the same
    // id, but it must not swallow a clash on the code.
    Json duplicate = snapshot();
    duplicate["id"] = "barcode-2";
    EXPECT_THROW(apply(duplicate), sql::SqlError);
    EXPECT_EQ(rows().size(), 1u);
}

} // namespace

} // namespace product_barcode_repository_test
