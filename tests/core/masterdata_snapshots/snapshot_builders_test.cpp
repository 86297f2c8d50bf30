// The version rules, ids and the builders whose content needs more than a plain round trip: product links
// and sort order, prompt channels, layouts with their slots and receipt configurations with their logos.

#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/prompt_snapshots.h"
#include "core/masterdata/snapshots/receipt_config_snapshot.h"
#include "core/masterdata/snapshots/screen_snapshots.h"
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace venquil;

namespace snapshot_builders_test {

using venquil::testing::TempAppDatabase;

namespace {

// Checks how master-data rows become JSON snapshots and how a receiving register stores them. The
// first tests cover the parts that stand alone: versions derived from a moment, the entity id and
// version per type, and which ids may name a file. The SnapshotBuilders tests then build a
// snapshot from an entry, a stored row or the authority database, apply it to a second database
// through the matching repository, and read the result back. The snapshot is all that passes
// between the two sides, so whatever it leaves out must be restored or kept by the receiver.
QDateTime utc(const char* text) {
    // The format takes text with or without milliseconds and with an offset; toUTC() then brings
    // 10:30+01:00 to 09:30 UTC.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

} // namespace

TEST(MasterdataSnapshotVersion, SecondsSinceTheEpochAndOneAtOrBeforeIt) {
    // A moment at or before the epoch gives 1, a later one its whole seconds, cut off and not
    // rounded. So 0.5 s gives 0 and 1.999 s gives 1, and 10:30+01:00 is counted as 09:30 UTC.
    const std::vector<std::pair<const char*, qint64>> cases = {
        {"1970-01-01T00:00:00.000Z", 1},           {"1969-12-31T23:59:59.000Z", 1},
        {"1970-01-01T00:00:00.500Z", 0},           {"1970-01-01T00:00:01.999Z", 1},
        {"2025-03-01T10:30:00+01:00", 1740821400},
    };
    for (const auto& [moment, version] : cases)
        EXPECT_EQ(syntheticVersion(utc(moment)), version) << moment;

    const QDateTime created = utc("2025-03-01T09:00:00Z");
    const QDateTime updated = utc("2025-03-02T09:00:00Z");
    // The change time gives the version when there is one, otherwise the creation time does.
    EXPECT_EQ(promptSnapshotVersie(created, std::nullopt), syntheticVersion(created));
    EXPECT_EQ(promptSnapshotVersie(created, updated), syntheticVersion(updated));
    EXPECT_EQ(snapshotMoment(utc("2025-03-01T10:30:00+01:00")), "2025-03-01T09:30:00.000Z");
}

TEST(MasterdataSnapshotKeyOf, EntityIdsAndVersionsPerType) {
    // The two moments lie a day apart, giving 1740819600 and 1740906000, so a version shows which
    // of them was used.
    const Json moments{{"createdAt", "2025-03-01T09:00:00.000Z"}, {"updatedAt", "2025-03-02T09:00:00.000Z"}};
    const qint64 created = syntheticVersion(utc("2025-03-01T09:00:00Z"));
    const qint64 updated = syntheticVersion(utc("2025-03-02T09:00:00Z"));
    // Works on a copy of the moments, so the cases do not affect each other; a key in extra
    // overrides one of the same name.
    auto with = [&](Json extra) {
        Json s = moments;
        s.update(extra);
        return s;
    };
    struct Case {
        const char* type;
        Json snapshot;
        QString entityId;
        qint64 version;
    };
    // Product and customer bring their own version number, and the other types derive one from a
    // moment. The id is not always under "id": a category link is keyed by its productId, a
    // receipt configuration by its locationId and a printer by its targetId.
    const std::vector<Case> cases = {
        {"product", with({{"id", "prod-1"}, {"version", 12}}), "prod-1", 12},
        {"customer", with({{"id", "cust-1"}, {"version", 3}}), "cust-1", 3},
        {"product_barcode", with({{"id", "bc-1"}}), "bc-1", updated},
        // A section has no version column: its change time gives one, so that an edit is never refused.
        {"floor_section", with({{"id", "sec-1"}}), "sec-1", updated},
        {"product_screen_category_link", with({{"productId", "prod-1"}}), "prod-1", created},
        {"modifier_link", with({{"id", "ml-1"}}), "ml-1", created},
        {"prompt_option", with({{"id", "po-1"}}), "po-1", updated},
        {"prompt_link", Json{{"id", "pl-1"}, {"createdAt", "2025-03-01T09:00:00.000Z"}}, "pl-1", created},
        {"receipt_config", with({{"locationId", "loc-1"}}), "loc-1", updated},
        {"network_printer", with({{"targetId", "target-1"}}), "target-1", updated},
    };
    for (const auto& c : cases) {
        const auto key = masterdataSnapshotKey(QString::fromLatin1(c.type), c.snapshot);
        // The key is optional and is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(key) << c.type;
        EXPECT_EQ(key->entityId, c.entityId) << c.type;
        EXPECT_EQ(key->version, c.version) << c.type;
    }

    // Links hold only their creation time; the moment an edit is recorded gives the newer version.
    const QDateTime edited = utc("2025-04-01T12:00:00Z");
    // The snapshot holds both id and productId, so the same JSON serves both link types although
    // they read different keys.
    for (const char* type : {"product_screen_category_link", "modifier_link"}) {
        const auto key = masterdataSnapshotKey(QString::fromLatin1(type),
                                               with({{"id", "ml-1"}, {"productId", "prod-1"}}), edited);
        EXPECT_EQ(key->version, syntheticVersion(edited)) << type;
        EXPECT_EQ(key->changedAt, edited) << type;
    }

    // An unknown type gives no key, whereas a known type without the version it needs throws.
    // Callers have to handle the two differently.
    EXPECT_FALSE(masterdataSnapshotKey("allergen", with({{"id", "a"}})));
    EXPECT_THROW(masterdataSnapshotKey("product", with({{"id", "prod-1"}})), MasterdataSnapshotStateError);
    EXPECT_EQ(masterdataSnapshotEntityTypes().size(), 21);
    EXPECT_EQ(masterdataSnapshotEntityTypes().front(), "product");
    EXPECT_EQ(masterdataSnapshotEntityTypes().back(), "customer");
}

TEST(MasterdataSafeId, OneFileNameComponentOnEveryPlatform) {
    // Spaces and dots inside a name are accepted, as are letters outside ASCII; fromUtf8 is needed
    // to read the last one correctly.
    for (const char* id :
         {"loc-1", "3f2b9c1e-8a4d-4f7e-9b0a-1c2d3e4f5a6b", "Filiaal_2.oost", "Vestiging Centrum.2", "café"})
        EXPECT_TRUE(isSafeMasterdataId(QString::fromUtf8(id))) << id;
    // Besides path separators and the two dot names, this refuses the empty id, control
    // characters, characters Windows reserves, and a space at either end or a dot at the end,
    // since Windows drops trailing ones and two ids could then name one file.
    for (const char* id : {"", ".", "..", "../loc", "a/b", "a\\b", "C:", "loc\n1", " loc", "loc ", "loc.",
                           "a*b", "a|b", "a\"b"})
        EXPECT_FALSE(isSafeMasterdataId(QString::fromUtf8(id))) << id;
    // Length is limited as well: 129 characters is too long even when each one is allowed.
    EXPECT_FALSE(isSafeMasterdataId(QString(129, u'a')));
}

// Two separate databases stand for the sending and the receiving register, so a value found in the
// receiver must have come through the snapshot or been there before.
class SnapshotBuilders : public ::testing::Test {
protected:
    TempAppDatabase authority;
    TempAppDatabase receiver;
};

TEST_F(SnapshotBuilders, ProductCarriesItsGiftCardLinkAndSortOrderAndClearsARemovedLink) {
    ProductEntry p;
    p.id = "prod-1";
    p.tenantId = "tenant-1";
    p.name = "Kadobon 25";
    p.taxRateId = "tax-0";
    p.revenueGroupId = "rg-1";
    p.productType = "gift_card";
    p.productRole = "normal";
    p.giftCardLinkedProductId = "prod-gift";
    p.isActive = true;
    p.version = 2;
    p.createdAt = utc("2025-03-01T09:00:00Z");
    p.updatedAt = utc("2025-03-02T09:00:00Z");

    // The sort order is passed in separately and is not read from the entry.
    const Json linked = productSnapshot(p, 7);
    EXPECT_EQ(linked["giftCardLinkedProductId"], "prod-gift");
    EXPECT_EQ(linked["sortOrder"], 7);
    // The linked version has to be stored first; otherwise the empty link at the end would not
    // show that an existing one was cleared.
    receiver.run([&](AppDatabase& d) { ProductRepository(d).upsertFromSnapshot(linked); });

    p.giftCardLinkedProductId.reset();
    p.version = 3;
    const Json unlinked = productSnapshot(p, 8);
    // The removed link is sent as an explicit null, and the receiver must write that null over
    // "prod-gift".
    EXPECT_TRUE(unlinked["giftCardLinkedProductId"].is_null());
    const auto stored = receiver.run([&](AppDatabase& d) {
        ProductRepository(d).upsertFromSnapshot(unlinked);
        return schema::productsTable().selectOne(d.connection(), "WHERE id = ?", QStringLiteral("prod-1"));
    });
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->giftCardLinkedProductId);
    EXPECT_EQ(stored->sortOrder, 8);
    EXPECT_EQ(stored->version, 3);
}

TEST(PromptLinkChannels, ListedInChannelOrderOrNullForAll) {
    schema::ProductPromptLink link;
    link.id = "pl-1";
    link.createdAt = utc("2025-03-01T09:00:00Z");
    // The output order is fixed as pos, kiosk, webshop, whatever order is stored. Spaces around a
    // name are trimmed and unknown names dropped, so "webshop, kiosk ,onbekend" gives kiosk and
    // webshop. If no known name remains, the result is null, not an empty array.
    const std::vector<std::pair<std::optional<QString>, Json>> cases = {
        {QStringLiteral("kiosk,pos"), Json::array({"pos", "kiosk"})},
        {QStringLiteral("webshop, kiosk ,onbekend"), Json::array({"kiosk", "webshop"})},
        {QStringLiteral(""), nullptr},
        {QStringLiteral("onbekend"), nullptr},
        {std::nullopt, nullptr},
    };
    for (const auto& [stored, channels] : cases) {
        link.channels = stored;
        EXPECT_EQ(promptLinkSnapshot(link)["channels"], channels) << stored.value_or("<none>").toStdString();
    }
}

TEST_F(SnapshotBuilders, ScreenLayoutTravelsWithItsSlotsInGridOrderAndReplacesTheReceiversSlots) {
    const QDateTime t = utc("2025-03-01T09:00:00Z");
    schema::PosProductGridLayout layout{"lay-1",    "tenant-1", "loc-1", QStringLiteral("sc-1"), std::nullopt,
                                        "standard", 4,          3,       QStringLiteral("Bier"), true,
                                        t,          t};
    // The large number lies above 2147483647, so passing it through a signed 32-bit integer would
    // change it and fail the comparison at the end.
    schema::PosProductGridSlot right{
        "slot-b",     "lay-1",      0, 1, QStringLiteral("prod-2"), 4278190335LL, "sale_product",
        std::nullopt, std::nullopt, t, t};
    schema::PosProductGridSlot left{
        "slot-a", "lay-1", 0, 0, std::nullopt, std::nullopt, "modifier", QStringLiteral("override_price"),
        75,       t,       t};
    schema::PosProductGridSlot below{
        "slot-c",     "lay-1",      1, 0, QStringLiteral("prod-3"), std::nullopt, "sale_product",
        std::nullopt, std::nullopt, t, t};
    const auto snapshot = authority.run([&](AppDatabase& d) {
        schema::posProductGridLayoutsTable().insert(d.connection(), layout);
        // The slots go in out of grid order, so the order checked below cannot come from the order
        // of insertion.
        for (const auto& slot : {below, right, left})
            schema::posProductGridSlotsTable().insert(d.connection(), slot);
        return loadScreenLayoutSnapshot(d, "lay-1");
    });
    ASSERT_TRUE(snapshot);
    std::vector<std::string> order;
    for (const auto& slot : (*snapshot)["slots"])
        order.push_back(slot["id"].get<std::string>());
    // Grid order is by row, then by column: (0,0), (0,1), (1,0).
    EXPECT_EQ(order, (std::vector<std::string>{"slot-a", "slot-b", "slot-c"}));
    // An unset field is left out of the slot, and so is the layout id, since the slots sit inside
    // their layout.
    EXPECT_FALSE((*snapshot)["slots"][0].contains("productId"));
    EXPECT_FALSE((*snapshot)["slots"][0].contains("layoutId"));
    // Given the slots unsorted, the builder must give the same JSON as the load from the database,
    // so it has to order them itself.
    EXPECT_EQ(screenLayoutSnapshot(layout, {right, left, below}), *snapshot);

    const auto received = receiver.run([&](AppDatabase& d) {
        // This old slot sits in the same cell, (0,0), as the incoming slot-a but has another id.
        // An upsert by id alone would leave it in place, so the receiver has to remove the
        // layout's slots that the snapshot does not name.
        schema::PosProductGridSlot stale = left;
        stale.id = "slot-old";
        schema::posProductGridSlotsTable().insert(d.connection(), stale);
        ScreenLayoutApplyRepository(d).upsertFromSnapshot(*snapshot);
        return std::make_pair(
            schema::posProductGridLayoutsTable().selectOne(d.connection(), "WHERE id = ?",
                                                           QStringLiteral("lay-1")),
            schema::posProductGridSlotsTable().select(d.connection(), "ORDER BY row_index, column_index"));
    });
    EXPECT_EQ(received.first, layout);
    // The comparison covers the layout id too, which the receiver must fill in from the
    // surrounding layout.
    EXPECT_EQ(received.second, (std::vector<schema::PosProductGridSlot>{left, right, below}));
    // An id without a layout gives an empty result, not an error.
    EXPECT_FALSE(authority.run([](AppDatabase& d) { return loadScreenLayoutSnapshot(d, "lay-unknown"); }));
}

class ReceiptConfigSnapshot : public SnapshotBuilders {
protected:
    // Returns the absolute path, as stored in a logo path column. EXPECT is used because ASSERT
    // needs a function that returns void, and the file is flushed and closed when it goes out of
    // scope.
    QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
        const QString path = QDir(folder).absoluteFilePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Gives empty bytes when the file cannot be opened, which then fails the comparison with the
    // expected content.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The header lines hold an empty string and a number among the texts and the footer is not
    // JSON at all, so building a snapshot from this row also tests how bad content is filtered:
    // two header lines remain and no footer lines.
    schema::LocalReceiptConfigData row(const QString& locationId) {
        schema::LocalReceiptConfigData r;
        r.locationId = locationId;
        r.tenantId = "tenant-1";
        r.headerLinesJson = "[\"Café de Hoek\",\"\",7,\"Dorpsstraat 1\"]";
        r.footerLinesJson = "geen json";
        r.updatedAt = utc("2025-03-01T09:00:00Z");
        r.updatedBy = "user-1";
        r.source = "local";
        r.syncStatus = "pending";
        return r;
    }
};

TEST_F(ReceiptConfigSnapshot, HeaderLogoTravelsAndAMissingFooterFileKeepsTheReceiversOwn) {
    // The length is given because these are binary bytes: 8 for the signature and 10 for the text.
    const QByteArray logo("\x89PNG\r\n\x1a\nlogo-bytes", 18);
    auto stored = row("loc-1");
    stored.headerLogoPath = writeFile(authority.folder(), "eigen_header.png", logo);
    // No file is ever written at this path, so the row names a footer logo that cannot be read.
    stored.footerLogoPath = QDir(authority.folder()).absoluteFilePath("verdwenen.png");

    const Json snapshot = receiptConfigSnapshot(stored);
    EXPECT_EQ(snapshot["headerLines"], Json::array({"Café de Hoek", "Dorpsstraat 1"}));
    EXPECT_EQ(snapshot["footerLines"], Json::array());
    EXPECT_EQ(snapshot["hasHeaderLogo"], true);
    // The flag follows the stored path, not the file. True without footerLogoData tells the
    // receiver that a logo exists but was not sent, so it must not drop its own.
    EXPECT_EQ(snapshot["hasFooterLogo"], true);
    EXPECT_EQ(snapshot["headerLogoData"], logo.toBase64().toStdString());
    EXPECT_FALSE(snapshot.contains("footerLogoData"));
    EXPECT_EQ(snapshot["updatedAt"], "2025-03-01T09:00:00.000Z");

    const QString ownFooter = writeFile(receiver.folder(), "eigen_footer.png", "footer");
    // The receiver starts with a row that already has its own footer logo, and only the snapshot
    // is applied on top of it.
    const auto received = receiver.run([&](AppDatabase& d) {
        d.connection().execute(
            "INSERT INTO local_receipt_config (location_id, tenant_id, footer_logo_path, "
            "updated_at, source, sync_status) VALUES ('loc-1', 'tenant-1', ?, 0, 'hub', 'synced')",
            ownFooter);
        ReceiptConfigRepository repository(d, receiver.folder());
        repository.upsertFromSnapshot(snapshot);
        return repository.load("loc-1", "tenant-1");
    });
    ASSERT_TRUE(received.headerLogoPath);
    // The bytes are compared, which shows that the base64 text was decoded before it was written.
    EXPECT_EQ(readFile(*received.headerLogoPath), logo);
    EXPECT_EQ(received.footerLogoPath, ownFooter);
    EXPECT_EQ(received.headerLines, (QStringList{"Café de Hoek", "Dorpsstraat 1"}));
    EXPECT_EQ(received.updatedBy, "user-1");

    // Without logo paths the flags are false and no logo data is sent.
    const Json plain = receiptConfigSnapshot(row("loc-2"));
    EXPECT_EQ(plain["hasHeaderLogo"], false);
    EXPECT_FALSE(plain.contains("headerLogoData"));
}

TEST_F(ReceiptConfigSnapshot, ALocationIdThatIsNoSafeIdNeverNamesAFile) {
    // The colon makes the id one that isSafeMasterdataId refuses, as with "C:" above.
    auto stored = row("loc:1");
    stored.headerLogoPath = writeFile(authority.folder(), "header.png", "logo");
    const Json snapshot = receiptConfigSnapshot(stored);
    // The sender still includes the logo, so its absence below must come from the receiver.
    // Without this check the test could pass with nothing to refuse.
    ASSERT_TRUE(snapshot.contains("headerLogoData"));

    const auto received = receiver.run([&](AppDatabase& d) {
        ReceiptConfigRepository repository(d, receiver.folder());
        repository.upsertFromSnapshot(snapshot);
        return repository.load("loc:1", "tenant-1");
    });
    // The lines arrive; no logo is written for it.
    EXPECT_EQ(received.headerLines, (QStringList{"Café de Hoek", "Dorpsstraat 1"}));
    EXPECT_FALSE(received.headerLogoPath);
    // Not even the folder for logos may be created.
    EXPECT_FALSE(QDir(receiver.folder()).exists("branding"));
}

} // namespace snapshot_builders_test
