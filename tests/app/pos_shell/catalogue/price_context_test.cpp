// Price lists: the lists file read and written as text, renaming and syncing, the label of a key, and the
// price a product tile shows under a key.

#include "app/pos_shell/catalogue/price_context.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace price_context_test {

namespace {

// Expected outcome for each input the file reader cannot use, and also what a default-constructed
// state holds. The entries stand in sortOrder order, 0 before 1, so a comparison with a sorted
// result works without rearranging. Changing a name here also means changing the label tables
// further down, which repeat the texts.
const QList<PosPriceLevelConfig> kBuiltIn = {{"default", "Normaal", 0},
                                             {"member", "Leden / Speciale avond", 1}};
// A list id in UUID form, in contrast to the short keys "default" and "member", which count as
// legacy. The label and tile tables spell the same text out as a literal because their key column
// is a const char*, so the copies have to change together.
const QString kPortalList = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a55-0c2d8e7f1a01");

// Builds an active row for product "p-1", the id the tile test gives its product. Validity dates
// stay untouched, so a row does not expire unless a test sets validTo itself. A price of a portal
// list carries its list in priceListId, while "default" and "member" rows are told apart by
// priceType alone.
ProductPriceEntry price(const char* id, const char* type, qint64 cents, bool isDefault = false,
                        std::optional<QString> priceListId = std::nullopt) {
    ProductPriceEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.productId = QStringLiteral("p-1");
    entry.priceType = QString::fromLatin1(type);
    entry.priceCents = cents;
    entry.isDefault = isDefault;
    entry.isActive = true;
    entry.priceListId = priceListId;
    return entry;
}

} // namespace

// The default list is looked up by defaultPriceListId. With no id, or with one that matches no
// list, the built-in lists yield "default", so a stale id still leaves the till with a usable
// list.
TEST(PosPriceLevelsConfig, BuiltInConfigurationAndDefaultList) {
    const PosPriceLevelsConfigState state;
    EXPECT_EQ(state.lists, kBuiltIn);
    EXPECT_EQ(state.defaultPriceListId, std::nullopt);
    EXPECT_EQ(state.defaultList(), kBuiltIn.first());
    EXPECT_TRUE(state.lists[0].isLegacy());
    EXPECT_TRUE(state.lists[1].isLegacy());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the commas inside the braces.
    EXPECT_FALSE((PosPriceLevelConfig{kPortalList, "Happy hour", 2}).isLegacy());

    PosPriceLevelsConfigState named = posPriceLevelsConfigFromSync(QStringLiteral("member"), kBuiltIn);
    EXPECT_EQ(named.defaultList()->id, QStringLiteral("member"));
    // "weg" matches no list id, which stands for a default list that has since disappeared.
    named.defaultPriceListId = QStringLiteral("weg");
    EXPECT_EQ(named.defaultList()->id, QStringLiteral("default"));
    // Syncing an empty set keeps it empty instead of bringing back the built-in lists, as reading
    // a file would. That is the case in which defaultList() has nothing to return, so callers must
    // handle nullopt.
    EXPECT_EQ(posPriceLevelsConfigFromSync(std::nullopt, {}).defaultList(), std::nullopt);
}

// Reading is all or nothing. A missing or null value gets a default, but a value of the wrong type
// discards the whole file, including its default id, and gives the built-in state. Array elements
// that are not objects are skipped, unless that leaves no list at all.
TEST(PosPriceLevelsConfig, ReadsTheCurrentAndTheOlderFileForm) {
    struct Case {
        const char* name;
        const char* text;
        QList<PosPriceLevelConfig> lists;
        std::optional<QString> defaultId;
    };
    // In the first case " b " is trimmed to "b", which is what lets the default id "b" match it,
    // and 1.9 is cut to 1 rather than rounded to 2. In the second, a missing id becomes "default"
    // while a blank one becomes an empty string, and the two lists with sortOrder 0 keep their
    // file order. The older array form uses priceTypeKey and label in place of id and name, and
    // has no place for a default id.
    const std::vector<Case> cases = {
        {"current form, sorted by sortOrder",
         R"({"version":2,"defaultPriceListId":"b","lists":[{"id":" b ","name":" Leden ","sortOrder":5},)"
         R"({"id":"a","name":"Normaal","sortOrder":1.9}]})",
         {{"a", "Normaal", 1}, {"b", "Leden", 5}},
         QStringLiteral("b")},
        {"absent and null values",
         R"({"version":1,"lists":[{"name":"Zonder id"},{"id":"   ","sortOrder":null},7]})",
         {{"default", "Zonder id", 0}, {"", "", 0}},
         std::nullopt},
        {"older array form",
         R"([{"priceTypeKey":"member","label":"Leden","sortOrder":2},{"label":"Basis"}])",
         {{"default", "Basis", 0}, {"member", "Leden", 2}},
         std::nullopt},
        {"empty lists", R"({"version":2,"defaultPriceListId":"x","lists":[]})", kBuiltIn, std::nullopt},
        {"no lists key", R"({"version":2})", kBuiltIn, std::nullopt},
        {"object without version", R"({"lists":[{"id":"a","name":"A","sortOrder":0}]})", kBuiltIn,
         std::nullopt},
        {"lists not an array", R"({"version":2,"lists":{"id":"a"}})", kBuiltIn, std::nullopt},
        {"default id of the wrong type", R"({"version":2,"defaultPriceListId":3,"lists":[{"id":"a"}]})",
         kBuiltIn, std::nullopt},
        {"name of the wrong type", R"({"version":2,"lists":[{"id":"a","name":4}]})", kBuiltIn, std::nullopt},
        {"sort order of the wrong type", R"([{"priceTypeKey":"a","sortOrder":"1"}])", kBuiltIn, std::nullopt},
        {"array without objects", R"([1,"twee"])", kBuiltIn, std::nullopt},
        {"invalid JSON", R"({"version":2,"lists":[)", kBuiltIn, std::nullopt},
        {"empty file", "", kBuiltIn, std::nullopt},
        {"a number", "42", kBuiltIn, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosPriceLevelsConfigState state = posPriceLevelsConfigFromFileText(QByteArray(c.text));
        EXPECT_EQ(state.lists, c.lists);
        EXPECT_EQ(state.defaultPriceListId, c.defaultId);
    }
}

// The writer is compared byte for byte, so key order and compact layout are part of what is fixed
// here. A missing default id is written as an explicit null, not left out.
TEST(PosPriceLevelsConfig, WritesTheCurrentFormThatReadsBackTheSame) {
    const PosPriceLevelsConfigState older =
        posPriceLevelsConfigFromFileText(R"([{"priceTypeKey":"member","label":"Leden","sortOrder":1}])");
    EXPECT_EQ(
        posPriceLevelsConfigToFileText(older),
        QByteArray(
            R"({"version":2,"defaultPriceListId":null,"lists":[{"id":"member","name":"Leden","sortOrder":1}]})"));

    // The lists go in with sort orders 3 and 0 and come out as 0 and 3. Syncing therefore sorts
    // just as reading does, and without that the round trip below would not give an equal state.
    const PosPriceLevelsConfigState synced = posPriceLevelsConfigFromSync(
        kPortalList, {{kPortalList, "Happy hour", 3}, {"default", "Normaal", 0}});
    EXPECT_EQ(synced.lists.first().id, QStringLiteral("default"));
    const QByteArray text = posPriceLevelsConfigToFileText(synced);
    EXPECT_TRUE(text.startsWith(R"({"version":2,"defaultPriceListId":"6f1c2a9e-)"));
    EXPECT_EQ(posPriceLevelsConfigFromFileText(text), synced);
}

TEST(PosPriceLevelsConfig, TheFileOnDisk) {
    QTemporaryDir dir;
    // A fatal check, because the paths below mean nothing without the folder.
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(kPosPriceLevelsConfigFileName));
    // No file yet: the built-in lists.
    EXPECT_EQ(readPosPriceLevelsConfigFile(path), PosPriceLevelsConfigState());

    // An older file is read, and the next write turns it into the current form.
    {
        // The inner block matters: the QFile destructor closes the file and flushes the text to
        // disk before the reader opens the same path.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(R"([{"priceTypeKey":"member","label":"Leden","sortOrder":1}])");
    }
    const PosPriceLevelsConfigState read = readPosPriceLevelsConfigFile(path);
    EXPECT_EQ(read.lists, (QList<PosPriceLevelConfig>{{"member", "Leden", 1}}));
    // The state read from the older form goes through the rename and back to the same path, so
    // this write also has to replace the existing content completely. The exact comparison below
    // would show any leftover of the array form.
    ASSERT_TRUE(writePosPriceLevelsConfigFile(path, posPriceLevelsConfigRenamed(read, {{"member", "VIP"}})));
    QFile current(path);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        current.readAll(),
        QByteArray(
            R"({"version":2,"defaultPriceListId":null,"lists":[{"id":"member","name":"VIP","sortOrder":1}]})"));

    // A folder that cannot take the file: the write reports it, nothing else happens.
    EXPECT_FALSE(writePosPriceLevelsConfigFile(dir.filePath(QStringLiteral("ontbreekt/bestand.json")), read));
}

// A new name is trimmed before use. "  Kassaprijs " becomes "Kassaprijs", the unchanged "member"
// name stays as it was, and the unknown id "onbekend" does not create a list. Sort orders and the
// default id are left alone.
TEST(PosPriceLevelsConfig, RenamingChangesOnlyRealNewNames) {
    const PosPriceLevelsConfigState state = posPriceLevelsConfigFromSync(QStringLiteral("member"), kBuiltIn);
    const PosPriceLevelsConfigState renamed = posPriceLevelsConfigRenamed(
        state, {{"default", "  Kassaprijs "}, {"member", "Leden / Speciale avond"}, {"onbekend", "Weg"}});
    EXPECT_EQ(renamed.lists, (QList<PosPriceLevelConfig>{{"default", "Kassaprijs", 0}, kBuiltIn[1]}));
    EXPECT_EQ(renamed.defaultPriceListId, QStringLiteral("member"));
    // A name of spaces alone is empty after trimming and is ignored, so a list cannot lose its
    // name through a rename.
    EXPECT_EQ(posPriceLevelsConfigRenamed(state, {{"default", "   "}}), state);
}

TEST(PosPriceLevelsConfig, LabelsOfKeys) {
    // Lists whose own names are unusable, after a first list that does have one. This separates
    // the fallbacks: a blank "default" takes the first list's name "Eerste", a blank "member"
    // takes its built-in name, and a key that matches no list gives "Normaal" and not "Eerste".
    const QList<PosPriceLevelConfig> blankNames = {
        {"x", "Eerste", 0}, {"default", "  ", 1}, {"member", "", 2}};
    struct Case {
        QList<PosPriceLevelConfig> lists;
        const char* key;
        const char* label;
    };
    const std::vector<Case> cases = {
        {kBuiltIn, "default", "Normaal"},
        {kBuiltIn, "member", "Leden / Speciale avond"},
        {{{kPortalList, " Happy hour ", 2}}, "6f1c2a9e-4b7d-4c1e-9a55-0c2d8e7f1a01", "Happy hour"},
        {blankNames, "default", "Eerste"},
        {blankNames, "member", "Leden / Speciale avond"},
        {blankNames, "onbekend", "Normaal"},
        {{}, "default", "Normaal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posPriceLevelResolveLabel(c.lists, QString::fromLatin1(c.key)), QString::fromUtf8(c.label))
            << c.key;

    // Without a key the reference is to "default". The function receives just the lists and not
    // the state, so a configured defaultPriceListId plays no part here.
    EXPECT_EQ(posPriceContextRef(std::nullopt, kBuiltIn), (PosPriceContextRef{"default", "Normaal"}));
    EXPECT_EQ(posPriceContextRef(QStringLiteral("member"), kBuiltIn),
              (PosPriceContextRef{"member", "Leden / Speciale avond"}));
}

TEST(PosTilePrice, ThePriceOfTheActiveListWithTheKioskPriceOnAKiosk) {
    // A fixed moment, passed in as an argument, keeps the validity checks independent of the clock
    // of the machine.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:00:00Z"), Qt::ISODate);
    // One row per way of matching: the default row, a row by price type, and a row by list id. The
    // differing amounts show which row was picked.
    const std::vector<ProductPriceEntry> prices = {price("pp-d", "default", 350, true),
                                                   price("pp-m", "member", 300),
                                                   price("pp-l", "list", 275, false, kPortalList)};
    ProductEntry product;
    product.id = QStringLiteral("p-1");

    struct Case {
        const char* key;
        SalesChannel channel;
        std::optional<qint64> kioskPrice;
        qint64 tile;
        const char* priceId;
    };
    // A list id without a row falls back to the default row, 350. On a kiosk the price of 400
    // replaces just the amount on the tile: the resolved row stays "pp-m", so the sale still
    // refers to the member price. At the pos channel the same 400 is ignored and the tile shows
    // 350.
    const std::vector<Case> cases = {
        {"default", SalesChannel::pos, std::nullopt, 350, "pp-d"},
        {"member", SalesChannel::pos, std::nullopt, 300, "pp-m"},
        {"6f1c2a9e-4b7d-4c1e-9a55-0c2d8e7f1a01", SalesChannel::pos, std::nullopt, 275, "pp-l"},
        {"99999999-0000-4000-8000-000000000000", SalesChannel::pos, std::nullopt, 350, "pp-d"},
        {"member", SalesChannel::kiosk, 400, 400, "pp-m"},
        {"member", SalesChannel::kiosk, std::nullopt, 300, "pp-m"},
        {"default", SalesChannel::pos, 400, 350, "pp-d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The product is shared by the cases, so this is assigned even when empty. Otherwise the
        // 400 of one kiosk case would carry over into the next, which expects 300.
        product.kioskPriceCents = c.kioskPrice;
        const std::optional<PosTilePrice> tile =
            posResolveTilePrice(product, prices, QString::fromLatin1(c.key), now, c.channel);
        // Fatal, because the lines after it dereference the optional.
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->tilePriceCents, c.tile);
        EXPECT_EQ(tile->resolved.productPriceId, QString::fromLatin1(c.priceId));
    }

    // No rows, or none valid today: the product is not offered.
    EXPECT_EQ(posResolveTilePrice(product, {}, QStringLiteral("default"), now, SalesChannel::pos),
              std::nullopt);
    // Flagged as the default row, yet one day past its end. The fallback to the default row does
    // not override validity.
    ProductPriceEntry expired = price("pp-old", "default", 100, true);
    expired.validTo = now.addDays(-1);
    EXPECT_EQ(posResolveTilePrice(product, {expired}, QStringLiteral("default"), now, SalesChannel::pos),
              std::nullopt);

    // A missing channel setting counts as the pos channel, so a device has to be marked as a kiosk
    // explicitly to show kiosk prices.
    EXPECT_EQ(posVerkoopKanaal(QStringLiteral("kiosk")), SalesChannel::kiosk);
    EXPECT_EQ(posVerkoopKanaal(QStringLiteral("pos")), SalesChannel::pos);
    EXPECT_EQ(posVerkoopKanaal(std::nullopt), SalesChannel::pos);
}

} // namespace price_context_test
