// The bodies the register pushes to the portal, read from a seeded register file and compared key for key
// with golden files, and the rules that shape them: default prices, price-list prices, colours, users'
// empty texts, roles' permissions and an empty product table.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/portal_sync/pushed_catalogue_sections.h"
#include "core/portal_sync/pushed_reference_sections.h"
#include "support/portal_push_seed.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace pushed_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

QString goldenPath(const QString& name) {
    return QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/portal_push/") + name + QStringLiteral(".json");
}

// The body as indented JSON text, keys in the order they were written; written over the golden file
// when VENQUIL_WRITE_GOLDEN is set, for review after a change.
void expectGolden(const Json& body, const QString& name) {
    const std::string text = body.dump(2) + "\n";
    if (qEnvironmentVariableIsSet("VENQUIL_WRITE_GOLDEN")) {
        QFile file(goldenPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }
    QFile file(goldenPath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(text, file.readAll().toStdString()) << name.toStdString();
}

const Json* itemWithId(const Json& items, const char* id) {
    for (const Json& item : items) {
        if (item.value("id", std::string()) == id)
            return &item;
    }
    return nullptr;
}

// Every pushed body by section, in the push order with the kiosk categories last.
std::vector<std::pair<QString, std::function<QByteArray(AppDatabase&)>>> everyBody() {
    return {
        {"tax_rates", &pushedTaxRatesBody},
        {"revenue_groups", &pushedRevenueGroupsBody},
        {"print_categories", &pushedPrintCategoriesBody},
        {"tables", &pushedTablesBody},
        {"articles", &pushedArticlesBody},
        {"modifier_links", &pushedModifierLinksBody},
        {"table_sections", &pushedTableSectionsBody},
        {"users", &pushedUsersBody},
        {"screen_categories", &pushedScreenCategoriesBody},
        {"prompts", &pushedPromptsBody},
        {"roles", &pushedRolesBody},
        {"receipt_config",
         [](AppDatabase& d) {
             return pushedReceiptConfigBody(d, QStringLiteral("loc-1"), QStringLiteral("tenant-1"));
         }},
        {"payment_methods", &pushedPaymentMethodsBody},
        {"kiosk_categories", &pushedKioskCategoriesBody},
    };
}

class PushedSectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.run([](AppDatabase& d) { venquil::testing::seedPortalPushRows(d); });
    }

    // The JSON text as sent.
    QByteArray bytes(std::function<QByteArray(AppDatabase&)> read) {
        return db.run([read](AppDatabase& d) { return read(d); });
    }
    Json body(std::function<QByteArray(AppDatabase&)> read) { return Json::parse(bytes(read).toStdString()); }

    TempAppDatabase db;
};

} // namespace

TEST_F(PushedSectionsTest, EveryBodyMatchesItsGoldenFile) {
    for (const auto& [name, read] : everyBody())
        expectGolden(body(read), name);
}

TEST_F(PushedSectionsTest, ArticlesCarryTheDefaultPriceAndTheNewestPortalListPrices) {
    const Json items = body(&pushedArticlesBody)["items"];
    ASSERT_EQ(items.size(), 3u); // the deleted product is left out
    const Json& koffie = *itemWithId(items, "prod-koffie");
    EXPECT_EQ(koffie["basePriceCents"], 450); // rows 500, 450 (default), 475
    EXPECT_EQ(koffie["taxRateBps"], 2100);
    EXPECT_EQ(koffie["revenueGroupName"], "Dranken");
    EXPECT_EQ(koffie["printCategoryId"], "pc-bar");
    EXPECT_EQ(koffie["printerRoleKeys"], Json::parse(R"(["p2"])"));
    // List A: the newer row; list B: its newest row is deleted, so null; "vip" is no portal list.
    EXPECT_EQ(koffie["extraPrices"],
              Json::parse(R"([{"priceListId":")" + venquil::testing::kPortalListA.toStdString() +
                          R"(","priceCents":320},{"priceListId":")" +
                          venquil::testing::kPortalListB.toStdString() + R"(","priceCents":null}])"));

    const Json& tosti = *itemWithId(items, "prod-tosti");
    EXPECT_EQ(tosti["basePriceCents"], 650);          // no default row: the first row that is not deleted
    EXPECT_TRUE(tosti["taxRateBps"].is_null());       // its rate is deleted
    EXPECT_TRUE(tosti["revenueGroupName"].is_null()); // no group id
    EXPECT_EQ(tosti["extraPrices"][0]["priceCents"], nullptr); // inactive
    EXPECT_TRUE(tosti["printCategoryId"].is_null());
    EXPECT_EQ(tosti["printerRoleKeys"], Json::array());

    const Json& kaas = *itemWithId(items, "prod-kaas");
    EXPECT_EQ(kaas["basePriceCents"], 0);
    EXPECT_TRUE(kaas["revenueGroupName"].is_null()); // its group is deleted
    EXPECT_EQ(kaas["extraPrices"], Json::array());
}

TEST_F(PushedSectionsTest, UsersRolesAndColoursFollowTheirRules) {
    const Json anna = *itemWithId(body(&pushedUsersBody)["items"], "user-anna");
    EXPECT_EQ(anna["role"], "cashier");
    EXPECT_TRUE(anna["pinCode"].is_null());
    EXPECT_TRUE(anna["loginCode"].is_null());
    EXPECT_TRUE(anna["permissionsJson"].is_null());

    const Json roles = body(&pushedRolesBody)["roles"];
    EXPECT_EQ((*itemWithId(roles, "role-leeg"))["permissionsJson"], Json::array());
    EXPECT_EQ((*itemWithId(roles, "role-null"))["permissionsJson"], Json::array());
    EXPECT_EQ((*itemWithId(roles, "manager"))["permissionsJson"],
              Json::parse(R"(["sales.void","7","true"])"));

    const Json groups = body(&pushedRevenueGroupsBody)["items"];
    EXPECT_EQ((*itemWithId(groups, "rg1"))["tabColorHex"], "#1a2b3c");
    EXPECT_EQ((*itemWithId(groups, "rg2"))["tabColorHex"], "#0000ff");
    EXPECT_TRUE((*itemWithId(groups, "rg3"))["tabColorHex"].is_null());

    const std::vector<std::pair<std::optional<qint64>, std::optional<QString>>> colours = {
        {0xFF1A2B3CLL, "#1a2b3c"}, {0x000000FFLL, "#0000ff"}, {0, "#000000"},
        {0x80FFFFFFLL, "#ffffff"}, {-1, "#ffffff"},           {std::nullopt, std::nullopt},
    };
    for (const auto& [argb, hex] : colours)
        EXPECT_EQ(argbToHex(argb), hex);
}

TEST_F(PushedSectionsTest, UndecodablePermissionsFailTheRolesBody) {
    for (const char* stored : {"[\"a\"", R"({"a":1})", "\"tekst\""}) {
        db.run([stored](AppDatabase& d) {
            schema::localPosRolesTable().update(
                d.connection(),
                schema::LocalPosRolesCompanion().set(&schema::LocalPosRole::permissionsJson,
                                                     QString::fromUtf8(stored)),
                "id = ?", QStringLiteral("role-leeg"));
        });
        EXPECT_THROW(body(&pushedRolesBody), PushedSectionError) << stored;
    }
}

TEST_F(PushedSectionsTest, AnEmptyProductTableSendsAnEmptyList) {
    db.run([](AppDatabase& d) { schema::productsTable().deleteWhere(d.connection(), std::string()); });
    EXPECT_EQ(body(&pushedArticlesBody), Json::parse(R"({"items":[]})"));
}

// The exact bytes sent for stored values a writer easily gets wrong, against what the builders that made
// a JSON tree per row and dumped it sent for them: one line per section, "<section> <body>".
TEST_F(PushedSectionsTest, AwkwardStoredValuesGiveTheSameBytes) {
    db.run([](AppDatabase& d) { venquil::testing::seedAwkwardPortalPushValues(d); });
    QByteArray lines;
    for (const auto& [name, read] : everyBody())
        lines += name.toUtf8() + ' ' + bytes(read) + '\n';
    const QString path = QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/portal_push/awkward_bytes.txt");
    if (qEnvironmentVariableIsSet("VENQUIL_WRITE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> expected = file.readAll().split('\n');
    const QList<QByteArray> actual = lines.split('\n');
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString());
}

} // namespace pushed_sections_test
