#include "core/database/schema/device_local_stores_tables.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace venquil;

namespace receipt_config_test {

using namespace venquil::testing;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);
// A 1x1 PNG, and a second, different one.
const char* kPngA =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
const char* kPngB =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+A8AAQUBAScY42YAAAAASUVORK5CYII=";

class ReceiptConfigStore : public ::testing::Test {
protected:
    template <typename F> auto withRepo(F body) {
        return db.run([&](AppDatabase& d) {
            ReceiptConfigRepository repo(d, db.folder(), clock);
            return body(repo, d);
        });
    }
    ReceiptConfig load(const QString& locationId = QStringLiteral("loc-1")) {
        return withRepo(
            [&](ReceiptConfigRepository& r, AppDatabase&) { return r.load(locationId, "tenant-1"); });
    }
    void apply(const Json& snapshot) {
        withRepo([&](ReceiptConfigRepository& r, AppDatabase&) { r.upsertFromSnapshot(snapshot); });
    }
    std::optional<schema::LocalReceiptConfigData> row(const QString& locationId = QStringLiteral("loc-1")) {
        return db.run([&](AppDatabase& d) {
            return schema::localReceiptConfigTable().selectOne(d.connection(), "WHERE location_id = ?",
                                                               locationId);
        });
    }
    QString logoPath(const char* kind, const QString& locationId = QStringLiteral("loc-1")) {
        return QDir::toNativeSeparators(
            QDir(db.folder())
                .absoluteFilePath(QStringLiteral("branding/") + locationId + "_" + kind + "_logo.png"));
    }
    static Json base(const char* locationId = "loc-1") {
        return Json{{"locationId", locationId}, {"tenantId", "tenant-1"}};
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempAppDatabase db;
    FixedClock clock{kNow};
};

} // namespace

TEST_F(ReceiptConfigStore, LocationWithoutRowLoadsEmptyAndWritesNothing) {
    EXPECT_EQ(load(), ReceiptConfig::empty("loc-1", "tenant-1"));
    EXPECT_EQ(load().source, QStringLiteral("local"));
    EXPECT_EQ(load().syncStatus, QStringLiteral("pending"));
    EXPECT_FALSE(row());
}

TEST_F(ReceiptConfigStore, DocumentsCarryTheLocationsNamesUntilAConfigurationIsSaved) {
    const auto documents = [&] {
        return withRepo([](ReceiptConfigRepository& r, AppDatabase&) {
            return r.loadForDocuments(QStringLiteral("loc-1"), QStringLiteral("tenant-1"));
        });
    };
    // No names and no configuration: nothing to head a receipt with.
    EXPECT_EQ(documents(), ReceiptConfig::empty("loc-1", "tenant-1"));

    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            QStringLiteral("loc-1"), QStringLiteral("Café De Hoek"), QStringLiteral(" Centrum "));
    });
    EXPECT_EQ(documents().headerLines, (QStringList{"Café De Hoek", "Centrum"}));
    EXPECT_FALSE(documents().updatedAt);
    EXPECT_TRUE(load().headerLines.isEmpty()); // the stored configuration itself stays empty
    EXPECT_FALSE(row());

    // A saved configuration says otherwise, also one without header lines.
    withRepo([](ReceiptConfigRepository& r, AppDatabase&) {
        r.save(ReceiptConfig::empty("loc-1", "tenant-1").copyWith({.footerLines = QStringList{"Tot ziens"}}));
    });
    EXPECT_TRUE(documents().headerLines.isEmpty());
    EXPECT_EQ(documents().footerLines, QStringList{"Tot ziens"});
}

TEST_F(ReceiptConfigStore, SaveRoundTripsAndStoresNoLinesAsNull) {
    auto config = ReceiptConfig::empty("loc-1", "tenant-1")
                      .copyWith({.headerLines = QStringList{"Café De Poort", " "},
                                 .updatedBy = QStringLiteral("user-1")});
    withRepo([&](ReceiptConfigRepository& r, AppDatabase&) { r.save(config); });
    EXPECT_EQ(row()->headerLinesJson, QStringLiteral(R"(["Café De Poort"," "])"));
    EXPECT_FALSE(row()->footerLinesJson);
    auto expected = config.copyWith({.updatedAt = kNow});
    EXPECT_EQ(load(), expected);

    withRepo([&](ReceiptConfigRepository& r, AppDatabase&) {
        r.save(expected.copyWith({.headerLines = QStringList{}}));
    });
    EXPECT_FALSE(row()->headerLinesJson);
    EXPECT_TRUE(load().headerLines.isEmpty());
}

TEST_F(ReceiptConfigStore, StoredColumnsAreReadLeniently) {
    struct Case {
        const char* linesJson;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {R"({"a":"b"})", {}}, {"not json", {}}, {R"([3, "Welkom", ""])", {"Welkom"}}, {"   ", {}}};
    for (const auto& c : cases) {
        db.run([&](AppDatabase& d) {
            d.connection().execute(
                "INSERT OR REPLACE INTO local_receipt_config (location_id, tenant_id, "
                "header_lines_json, header_logo_path) VALUES ('loc-1', 'tenant-1', ?, '   ')",
                QString::fromUtf8(c.linesJson));
        });
        const auto config = load();
        EXPECT_EQ(config.headerLines, c.expected) << c.linesJson;
        EXPECT_FALSE(config.headerLogoPath);
        EXPECT_FALSE(config.hasHeaderLogo());
    }
}

TEST_F(ReceiptConfigStore, CopyWithClearFlagWinsOverPath) {
    const auto config = ReceiptConfig::empty("l", "t").copyWith({.headerLogoPath = QStringLiteral("/a.png")});
    EXPECT_TRUE(config.hasHeaderLogo());
    const auto cleared =
        config.copyWith({.headerLogoPath = QStringLiteral("/b.png"), .clearHeaderLogoPath = true});
    EXPECT_FALSE(cleared.headerLogoPath);
}

TEST_F(ReceiptConfigStore, SnapshotWritesLogoFileAndReplacesIt) {
    auto snapshot = base();
    snapshot["hasHeaderLogo"] = true;
    snapshot["headerLogoData"] = kPngA;
    snapshot["headerLines"] = Json::array({"Regel 1", "", 7, "Regel 2"});
    snapshot["footerLines"] = Json::array();
    snapshot["updatedAt"] = "2024-05-01T10:00:00+02:00";
    snapshot["updatedBy"] = "user-9";
    apply(snapshot);

    const auto stored = row();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->headerLogoPath, logoPath("header"));
    EXPECT_EQ(fileBytes(logoPath("header")), QByteArray::fromBase64(kPngA));
    EXPECT_EQ(stored->headerLinesJson, QStringLiteral(R"(["Regel 1","Regel 2"])"));
    EXPECT_FALSE(stored->footerLinesJson);
    EXPECT_EQ(stored->updatedAt.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(stored->updatedBy, QStringLiteral("user-9"));
    EXPECT_EQ(stored->source, QStringLiteral("hub"));
    EXPECT_EQ(stored->syncStatus, QStringLiteral("synced"));

    snapshot["headerLogoData"] = kPngB;
    snapshot["updatedAt"] = "niet een tijd";
    apply(snapshot);
    EXPECT_EQ(fileBytes(logoPath("header")), QByteArray::fromBase64(kPngB));
    EXPECT_EQ(row()->updatedAt.toUTC(), kNow);
}

TEST_F(ReceiptConfigStore, SnapshotLogoFlagsDecideKeepOrDelete) {
    auto withLogos = base();
    withLogos["headerLogoData"] = kPngA;
    withLogos["footerLogoData"] = kPngA;
    apply(withLogos);
    ASSERT_TRUE(QFileInfo::exists(logoPath("header")));
    ASSERT_TRUE(QFileInfo::exists(logoPath("footer")));

    // Header flag set without data keeps the file; a footer flag given as text counts as no logo.
    auto next = base();
    next["hasHeaderLogo"] = true;
    next["hasFooterLogo"] = "true";
    apply(next);
    EXPECT_EQ(row()->headerLogoPath, logoPath("header"));
    EXPECT_TRUE(QFileInfo::exists(logoPath("header")));
    EXPECT_FALSE(row()->footerLogoPath);
    EXPECT_FALSE(QFileInfo::exists(logoPath("footer")));

    // Absent stored path with the flag set stays absent.
    auto other = base("loc-2");
    other["hasHeaderLogo"] = true;
    apply(other);
    EXPECT_FALSE(row("loc-2")->headerLogoPath);
}

// Whatever bytes a snapshot carries are the file, byte for byte, under the location id exactly as sent.
TEST_F(ReceiptConfigStore, SnapshotLogoBytesAreStoredExactlyAsReceived) {
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(static_cast<char>(b));
    struct Case {
        const char* locationId;
        QByteArray header;
        QByteArray footer;
    };
    const std::vector<Case> cases = {
        {"loc-1", QByteArray::fromBase64(kPngA), QByteArray::fromBase64(kPngB)},
        {"loc-2", QByteArray("hello world"), QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)},
        {"Vestiging Centrum.2", everyByte, QByteArray(1, '\0')},
        {"7f0c9a4e-51d2-4c41-9a8e-2f6d1c3b5a70", QByteArray(70000, '\x7f'), QByteArray("BM")},
        {"café", QByteArray("GIF89a"), QByteArray::fromBase64(kPngA)},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.locationId);
        auto snapshot = base(c.locationId);
        snapshot["hasHeaderLogo"] = true;
        snapshot["hasFooterLogo"] = true;
        snapshot["headerLogoData"] = QString::fromLatin1(c.header.toBase64());
        snapshot["footerLogoData"] = QString::fromLatin1(c.footer.toBase64());
        apply(snapshot);

        const auto stored = row(id);
        ASSERT_TRUE(stored) << c.locationId;
        EXPECT_EQ(stored->headerLogoPath, logoPath("header", id)) << c.locationId;
        EXPECT_EQ(stored->footerLogoPath, logoPath("footer", id)) << c.locationId;
        EXPECT_EQ(fileBytes(logoPath("header", id)), c.header) << c.locationId;
        EXPECT_EQ(fileBytes(logoPath("footer", id)), c.footer) << c.locationId;
        const ReceiptConfig loaded = load(id);
        EXPECT_TRUE(loaded.hasHeaderLogo()) << c.locationId;
        EXPECT_TRUE(loaded.hasFooterLogo()) << c.locationId;
    }
}

TEST_F(ReceiptConfigStore, UndecodableLogoStoresNoPathAndLeavesTheOldFile) {
    auto snapshot = base();
    snapshot["hasHeaderLogo"] = true;
    snapshot["headerLogoData"] = kPngA;
    apply(snapshot);
    ASSERT_EQ(row()->headerLogoPath, logoPath("header"));

    snapshot["headerLogoData"] = "!!! geen base64 !!!";
    apply(snapshot);
    EXPECT_FALSE(row()->headerLogoPath);
    EXPECT_FALSE(load().hasHeaderLogo());
    EXPECT_EQ(fileBytes(logoPath("header")), QByteArray::fromBase64(kPngA));
}

// A flag without data keeps the stored logo, however often it comes; a snapshot without the flag removes
// the logo's file, also when an earlier snapshot with unusable data had already dropped its path.
TEST_F(ReceiptConfigStore, LogoFlagWithoutDataKeepsItAndRemovingItRemovesTheFile) {
    const QString header = logoPath("header", QStringLiteral("L1"));
    auto withLogo = base("L1");
    withLogo["hasHeaderLogo"] = true;
    withLogo["headerLogoData"] = kPngA;
    auto flagOnly = base("L1");
    flagOnly["hasHeaderLogo"] = true;
    auto flagWithEmptyData = flagOnly;
    flagWithEmptyData["headerLogoData"] = "";
    auto flagWithNullData = flagOnly;
    flagWithNullData["headerLogoData"] = nullptr;
    auto flagWithBrokenData = flagOnly;
    flagWithBrokenData["headerLogoData"] = "!!! geen base64 !!!";
    auto removed = base("L1");
    removed["hasHeaderLogo"] = false;

    struct Case {
        const char* name;
        std::vector<Json> keeping; // after the logo arrived; each keeps the file
        std::optional<QString> pathBeforeRemoval;
    };
    const std::vector<Case> cases{
        {"flag without data, three ways", {flagOnly, flagWithEmptyData, flagWithNullData}, header},
        {"data that does not decode drops the path, not the file", {flagWithBrokenData}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply(withLogo);
        ASSERT_EQ(row("L1")->headerLogoPath, header);
        for (const Json& snapshot : c.keeping) {
            apply(snapshot);
            EXPECT_EQ(fileBytes(header), QByteArray::fromBase64(kPngA));
        }
        EXPECT_EQ(row("L1")->headerLogoPath, c.pathBeforeRemoval);
        EXPECT_EQ(load(QStringLiteral("L1")).hasHeaderLogo(), c.pathBeforeRemoval.has_value());

        apply(removed);
        EXPECT_FALSE(row("L1")->headerLogoPath);
        EXPECT_FALSE(QFileInfo::exists(header));
    }
}

TEST_F(ReceiptConfigStore, UnsafeLocationIdNeverReachesTheFileSystem) {
    // A file outside the branding folder that a crafted id or stored path would point at.
    const QString outside = QDir(db.folder()).absoluteFilePath(QStringLiteral("venquil_keep.png"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    auto snapshot = base("../venquil_keep");
    snapshot["headerLogoData"] = kPngA;
    apply(snapshot);
    EXPECT_FALSE(row("../venquil_keep")->headerLogoPath);
    EXPECT_EQ(fileBytes(outside), QByteArray("keep"));

    // A stored path that is not this store's own file is never deleted.
    db.run([&](AppDatabase& d) {
        d.connection().execute("INSERT OR REPLACE INTO local_receipt_config (location_id, tenant_id, "
                               "header_logo_path) VALUES ('loc-1', 'tenant-1', ?)",
                               outside);
    });
    apply(base());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(row()->headerLogoPath);
}

TEST_F(ReceiptConfigStore, SnapshotErrorsChangeNothing) {
    apply(base());
    const auto before = row();
    struct Case {
        Json snapshot;
        bool stateError;
    };
    const std::vector<Case> cases = {
        {Json{{"locationId", ""}, {"tenantId", "tenant-1"}}, true},
        {Json{{"locationId", "loc-1"}}, true},
        {Json{{"locationId", 12}, {"tenantId", "tenant-1"}}, false},
        {Json{{"locationId", "loc-1"}, {"tenantId", "tenant-1"}, {"updatedBy", true}}, false},
        {Json{{"locationId", "loc-1"}, {"tenantId", "tenant-1"}, {"headerLogoData", 5}}, false},
    };
    for (const auto& c : cases) {
        if (c.stateError) {
            try {
                apply(c.snapshot);
                ADD_FAILURE() << c.snapshot.dump();
            } catch (const ReceiptConfigSnapshotError& e) {
                EXPECT_STREQ(e.what(), "receipt_config snapshot mist locationId/tenantId");
            }
        } else {
            EXPECT_THROW(apply(c.snapshot), std::invalid_argument) << c.snapshot.dump();
        }
        EXPECT_EQ(row(), before);
    }
}

} // namespace receipt_config_test
