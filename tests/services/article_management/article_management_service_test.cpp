// The article management service on a real database file: a product save writes the product, its prices
// and its barcode with their changelog entries in one transaction; a failing write leaves nothing; kept
// fields stay; a batch of saves writes per row what a save alone writes and undoes a failing row alone; a
// replica writes nothing; the screen-category rules refuse with their texts.

#include "services/backoffice/article_management_service.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/repositories/catalogue/product_repository.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace venquil;

namespace article_management_service_test {

using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

// Wires the service to a temporary database, an authority guard and a distribution service, and
// records the types the change hook reports. The parts hold plain addresses of other members, so
// the declaration order below matters: members are destroyed in reverse, which ends the article
// service before the distribution, and both before the guard, the registry and the database they
// point to.
class ArticleManagementServiceTest : public ::testing::Test {
protected:
    // The guard gets a function that loads `role`, not a copy of its value, so a test can turn the
    // register into a replica halfway by assigning to `role`.
    ArticleManagementServiceTest() : guard([this] { return role.load(); }) {
        MasterdataDistributionParts parts;
        parts.database = &db.database();
        parts.guard = &guard;
        parts.applyRegistry = &registry;
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
        ArticleManagementServiceParts service;
        service.database = &db.database();
        service.guard = &guard;
        service.distribution = distribution.get();
        service.tenantId = QStringLiteral("t1");
        service.locationId = QStringLiteral("l1");
        service.deviceId = QStringLiteral("dev-1");
        articles = std::make_unique<ArticleManagementService>(std::move(service));
        // The hook captures this fixture and takes the lock for each push, so `hooked` must be
        // read or cleared under hookMutex as well.
        setMasterdataChangeHook(db.database(), [this](const QString& type) {
            std::lock_guard lock(hookMutex);
            hooked.push_back(type);
        });
    }
    // Replaces the hook with an empty one while the members still exist. `hooked` and its mutex
    // are declared after `db` and so go first; a hook still set on the database could otherwise be
    // called with both already destroyed.
    ~ArticleManagementServiceTest() override { setMasterdataChangeHook(db.database(), {}); }

    // Reads the first value of any single-number query, also a price or a sort order. A query
    // without a value gives -1, so a missing row cannot pass for an expected 0.
    qint64 count(const std::string& sql) {
        return db.run([sql](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql).value_or(-1); });
    }
    // Rowid order stands for the order of writing, which the tests compare by index.
    std::vector<schema::MasterdataChangelogData> changelog() {
        return db.run([](AppDatabase& d) {
            return schema::masterdataChangelogTable().select(d.connection(), "ORDER BY rowid");
        });
    }
    // A full input without an id, so saving it creates a product. The blanks around the barcode
    // are deliberate: they show where the text is trimmed and where it is kept. The member price,
    // barcode and colour are optionals inside optionals: an unset field means keep what is stored,
    // a set field holding an empty optional means clear it.
    ProductEditInput bier() {
        ProductEditInput input;
        input.name = QStringLiteral("Bier");
        input.priceCents = 350;
        input.memberPriceCents = std::optional<qint64>(300);
        input.barcode = std::optional<QString>(QStringLiteral(" 8710001 "));
        input.revenueGroupId = QStringLiteral("rg-1");
        input.taxRateId = QStringLiteral("tax-21");
        input.accentColorArgb = std::optional<qint64>(0xFF00FF00);
        return input;
    }
    // Runs the task to its end and hands over its value. EXPECT is used because the ASSERT macros
    // only work in functions that return void; a failure is therefore reported here without ending
    // the test.
    template <typename T> T ok(QCoro::Task<T> task) {
        auto outcome = runToEnd(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return std::move(outcome).value();
    }
    void ok(QCoro::Task<void> task) {
        auto outcome = runToEnd(std::move(task));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
    }
    // The counterpart of ok(): the task must fail, and its message goes back to the caller to be
    // compared with the exact text.
    template <typename T> QString refusal(QCoro::Task<T> task) {
        auto outcome = runToEnd(std::move(task));
        EXPECT_FALSE(outcome.ok());
        return outcome.errorMessage();
    }

    // Declared before `guard` and `distribution`, which depend on it directly or through their
    // parts; keep this order when adding a member.
    TempAppDatabase db;
    std::atomic<RuntimeMasterdataAuthority> role{RuntimeMasterdataAuthority::authority};
    RuntimeMasterdataAuthorityGuard guard;
    MasterdataApplyRegistry registry;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    std::unique_ptr<ArticleManagementService> articles;
    std::mutex hookMutex;
    std::vector<QString> hooked;
};

TEST_F(ArticleManagementServiceTest, NewProductWritesItsRowsAndChangesInOneTransaction) {
    const QString id = ok(articles->saveProduct(bier()));
    EXPECT_TRUE(id.startsWith("prod-"));
    const auto product = db.run([id](AppDatabase& d) { return ProductRepository(d).findById(id); });
    ASSERT_TRUE(product);
    EXPECT_EQ(product->version, 1);
    EXPECT_EQ(product->createdAt, product->updatedAt);
    // The sku takes the barcode as typed, blanks included, while the barcode row below holds the
    // trimmed '8710001'.
    EXPECT_EQ(product->sku, " 8710001 ");
    // Two rows: the default price of 350 and the member price of 300.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices WHERE id LIKE 'price-%'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_barcodes WHERE id LIKE 'barcode-%' AND barcode = '8710001' "
                    "AND barcode_type = 'ean13'"),
              1);
    const auto rows = changelog();
    // One product, two prices and one barcode make four entries, with the product ahead of the
    // rows that refer to it.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].entityType, "product");
    EXPECT_EQ(rows[1].entityType, "product_price");
    EXPECT_EQ(rows[2].entityType, "product_price");
    EXPECT_EQ(rows[3].entityType, "product_barcode");
    std::lock_guard lock(hookMutex);
    ASSERT_FALSE(hooked.empty());
    EXPECT_EQ(hooked.front(), "product");
}

TEST_F(ArticleManagementServiceTest, AFailingBarcodeWriteLeavesNothing) {
    // The barcode is the last of the rows a save writes, as the changelog order in the test above
    // shows. Refusing it there means the product and its prices were already written, so the zero
    // counts below prove a rollback and not merely an early stop.
    db.run([](AppDatabase& d) {
        d.connection().exec("CREATE TRIGGER refuse_barcodes BEFORE INSERT ON product_barcodes "
                            "BEGIN SELECT RAISE(ABORT, 'barcode refused'); END");
    });
    const QString message = refusal(articles->saveProduct(bier()));
    // The caller gets a general text; the trigger's own 'barcode refused' does not come through.
    EXPECT_EQ(message, "Unhandled exception while executing command.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices"), 0);
    EXPECT_TRUE(changelog().empty());
}

TEST_F(ArticleManagementServiceTest, KeptFieldsStayAndASharedProductStaysShared) {
    const QString id = ok(articles->saveProduct(bier()));
    // Set directly in the table, past the service, so the version stays 1 and the save below
    // brings it to 2.
    db.run([id](AppDatabase& d) {
        d.connection().execute("UPDATE products SET location_id = NULL WHERE id = ?", id);
    });
    // Leaves the member price, barcode and colour unset, which must keep the stored values; the
    // location is not given either, and must not be filled in with the service's own 'l1'.
    ProductEditInput update;
    update.id = id;
    update.name = QStringLiteral("Bier groot");
    update.priceCents = 450;
    update.revenueGroupId = QStringLiteral("rg-1");
    update.taxRateId = QStringLiteral("tax-21");
    ok(articles->saveProduct(update));
    const auto product = db.run([id](AppDatabase& d) { return ProductRepository(d).findById(id); });
    ASSERT_TRUE(product);
    EXPECT_EQ(product->version, 2);
    EXPECT_FALSE(product->locationId); // still shared
    EXPECT_EQ(product->sku, " 8710001 ");
    EXPECT_EQ(product->accentColorArgb, 0xFF00FF00);
    // Still version 1: a price that was not part of the input is left alone, not written again
    // with the same amount.
    EXPECT_EQ(count("SELECT price_cents FROM product_prices WHERE price_type = 'member' AND is_active = 1 "
                    "AND version = 1"),
              300);
    EXPECT_EQ(count("SELECT price_cents FROM product_prices WHERE price_type = 'default' AND version = 2"),
              450);

    update.memberPriceCents = std::optional<qint64>(); // cleared
    ok(articles->saveProduct(update));
    // Clearing keeps the row but makes it inactive and gives it a deletion time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices WHERE price_type = 'member' AND is_active = 0 "
                    "AND deleted_at IS NOT NULL"),
              1);
}

TEST_F(ArticleManagementServiceTest, ABatchSavesEachRowAsASaveAloneWouldAndUndoesAFailingRowAlone) {
    // Saved before the trigger exists and on its own, to supply both the row that the batch
    // updates and the pattern of one single save.
    const QString alone = ok(articles->saveProduct(bier()));
    db.run([](AppDatabase& d) {
        // The condition limits the refusal to the barcode 'FOUT', so one row of the batch fails in
        // the database while its neighbours can still write theirs.
        d.connection().exec("CREATE TRIGGER refuse_barcode BEFORE INSERT ON product_barcodes "
                            "WHEN NEW.barcode = 'FOUT' BEGIN SELECT RAISE(ABORT, 'barcode refused'); END");
    });
    {
        std::lock_guard lock(hookMutex);
        // Drops the types reported by the first save, so that the last check sees only those of
        // the batch.
        hooked.clear();
    }
    ProductEditInput wijn = bier();
    wijn.name = QStringLiteral("Wijn");
    wijn.barcode = std::optional<QString>(QStringLiteral("8710002"));
    ProductEditInput failing = bier();
    failing.name = QStringLiteral("Kapot");
    failing.barcode = std::optional<QString>(QStringLiteral("FOUT"));
    ProductEditInput update = bier();
    update.id = alone;
    update.name = QStringLiteral("Bier 0.0");
    ProductEditInput refused = bier();
    refused.name = QStringLiteral("Raar");
    // Refused by a rule of the service, unlike 'Kapot', which fails on the database trigger.
    refused.productRole = QStringLiteral("bogus");
    // Refused by its last step, after its product, prices and barcode were written.
    ProductEditInput unlinked = bier();
    unlinked.name = QStringLiteral("Los");
    unlinked.barcode = std::optional<QString>(QStringLiteral("8710003"));
    unlinked.pendingModifierLinks = {
        PendingModifierLink{QStringLiteral("prod-missing"), QStringLiteral("free")}};

    // The batch as a whole succeeds although three of its five rows fail; each failure is told in
    // the outcome at the same index as its input.
    const std::vector<ProductSaveOutcome> outcomes =
        ok(articles->saveProducts({wijn, failing, update, refused, unlinked}));
    ASSERT_EQ(outcomes.size(), 5u);
    ASSERT_TRUE(outcomes[0].productId);
    EXPECT_TRUE(outcomes[0].productId->startsWith("prod-"));
    // A database error gives the general text, whereas the refusals by a rule further down keep
    // their own message.
    EXPECT_EQ(outcomes[1].failure, "Unhandled exception while executing command.");
    EXPECT_EQ(outcomes[2], (ProductSaveOutcome{alone, std::nullopt}));
    EXPECT_EQ(outcomes[3], (ProductSaveOutcome{std::nullopt, QStringLiteral("Onbekende productrol: bogus")}));
    EXPECT_EQ(outcomes[4],
              (ProductSaveOutcome{std::nullopt, QStringLiteral("Condimentproduct niet gevonden.")}));

    // Nothing of the failing rows stays; the others landed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE name IN ('Kapot', 'Raar', 'Los')"), 0);
    // Looks for leftovers by their missing product, since a price or barcode row does not carry
    // the product's name. Rows of 'Los' would show up here if only its product had been undone.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM product_barcodes WHERE product_id NOT IN (SELECT id FROM products)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_prices WHERE product_id NOT IN (SELECT id FROM products)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE name IN ('Wijn', 'Bier 0.0')"), 2);
    // Per row the change records of a save alone, each with its audit row; one command record.
    const auto kinds = [&](const QString& productId) {
        // Collects the entity types recorded for one product, in writing order. Price and barcode
        // entries have ids of their own, so they are found by the product's id, in quotes, inside
        // their snapshot. ?1 occurs twice in the query but is one parameter, bound once.
        return db.run([productId](AppDatabase& d) {
            QStringList types;
            auto rows = d.connection().prepare(
                "SELECT entity_type FROM masterdata_changelog WHERE entity_id = ?1 OR snapshot_json LIKE "
                "'%\"' || ?1 || '\"%' ORDER BY rowid");
            rows.bind(1, productId);
            while (rows.step())
                types << rows.readText(0);
            return types;
        });
    };
    const QStringList oneSave{"product", "product_price", "product_price", "product_barcode"};
    EXPECT_EQ(kinds(*outcomes[0].productId), oneSave);
    // Twice the pattern: once from the first save and once from the update in the batch, which
    // records its prices and barcode again because the input gives them all.
    EXPECT_EQ(kinds(alone), oneSave + oneSave);
    // Three successful saves of four entries each: the first one, 'Wijn' and 'Bier 0.0'. The
    // failing rows add nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM masterdata_changelog"), 12);
    // Pairs each change with the audit row that names the same event and entity. A missing audit
    // row would bring the count below 12, a double one above it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM masterdata_changelog c JOIN audit_events a ON "
                    "json_extract(a.payload_json, '$.eventId') = c.event_id AND "
                    "json_extract(a.payload_json, '$.entityId') = c.entity_id"),
              12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM command_executions WHERE command_id LIKE 'cmd-prod-import-%' "
                    "AND status = 'success'"),
              1);
    std::lock_guard lock(hookMutex);
    // The batch recorded eight changes, yet the hook hears each type once, in the order of first
    // appearance.
    EXPECT_EQ(hooked, (std::vector<QString>{"product", "product_price", "product_barcode"}));
}

TEST_F(ArticleManagementServiceTest, OnAReplicaEveryWriteFailsWithTheAuthorityTextAndWritesNothing) {
    // Saved while still the authority, so that the delete below is tried on a product that exists.
    const QString id = ok(articles->saveProduct(bier()));
    const qint64 changes = static_cast<qint64>(changelog().size());
    role = RuntimeMasterdataAuthority::replica;
    const QString text = QString::fromUtf8(ArticleManagementService::kAuthorityMessage);
    EXPECT_EQ(refusal(articles->saveProduct(bier())), text);
    EXPECT_EQ(refusal(articles->saveProducts({bier()})), text);
    EXPECT_EQ(refusal(articles->softDeleteProduct(id)), text);
    EXPECT_EQ(refusal(articles->saveGroup(GroupEditInput{std::nullopt, "Dranken", true, std::nullopt})),
              text);
    EXPECT_EQ(refusal(articles->saveTax(TaxEditInput{std::nullopt, "Hoog", 2100, true, true})), text);
    // The ids 'p-x', 'g-1' and 'ppl-1' belong to nothing in this database. Getting the authority
    // text anyway shows that the role is checked before any complaint about an unknown id.
    EXPECT_EQ(refusal(articles->linkModifierProduct(false, "p-x", "free", id)), text);
    EXPECT_EQ(refusal(articles->savePromptGroup(
                  PromptGroupEditInput{std::nullopt, "Saus", "multi_choice", 0, 2, false, true})),
              text);
    EXPECT_EQ(refusal(articles->linkPromptGroupToProduct(id, "g-1")), text);
    EXPECT_EQ(refusal(articles->setPromptLinkChannels("ppl-1", {})), text);
    EXPECT_EQ(refusal(articles->createScreenCategory("Bar")), text);
    EXPECT_EQ(refusal(articles->createKioskCategory("Bar")), text);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 1);
    // Adds up five tables in which this test has written nothing before, so a single row in one of
    // them breaks the zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM revenue_groups") + count("SELECT COUNT(*) FROM tax_rates") +
                  count("SELECT COUNT(*) FROM screen_categories") +
                  count("SELECT COUNT(*) FROM kiosk_screen_categories") +
                  count("SELECT COUNT(*) FROM product_prompt_groups"),
              0);
    // Also catches a write that leaves the row counts the same, such as a delete that only marks
    // the product.
    EXPECT_EQ(static_cast<qint64>(changelog().size()), changes);
}

TEST_F(ArticleManagementServiceTest, ScreenCategoriesFollowTheirRulesAndAreRecorded) {
    const QString bar = ok(articles->createScreenCategory(QStringLiteral("Bar")));
    EXPECT_TRUE(bar.startsWith("sc-"));
    // Names are compared without outer blanks and without regard to case; a match returns the
    // existing category's id instead of an error or a second category.
    EXPECT_EQ(ok(articles->createScreenCategory(QStringLiteral("  bar "))), bar);
    const QString keuken = ok(articles->createScreenCategory(QStringLiteral("Keuken")));
    const QString bier = ok(articles->createScreenCategory(QStringLiteral("Bier")));
    EXPECT_EQ(refusal(articles->createScreenCategory(QStringLiteral(" "))), "Naam is verplicht.");
    EXPECT_EQ(refusal(articles->updateScreenCategoryParent(bar, bar)),
              "Een categorie kan niet onder zichzelf vallen.");
    // Puts Bier under Bar, which sets up both refusals below. Categories go one level deep: Keuken
    // cannot go under Bier, itself a subcategory, and Bar cannot go under Keuken while it has Bier
    // below it.
    ok(articles->updateScreenCategoryParent(bier, bar));
    EXPECT_EQ(refusal(articles->updateScreenCategoryParent(keuken, bier)),
              QString::fromUtf8("Kies een hoofdtab; een subcategorie kan zelf geen subcategorieën hebben."));
    EXPECT_EQ(
        refusal(articles->updateScreenCategoryParent(bar, keuken)),
        QString::fromUtf8("Deze categorie heeft zelf subcategorieën en kan niet onder een andere vallen."));
    // An empty parent makes Bier a main tab again.
    ok(articles->updateScreenCategoryParent(bier, std::nullopt));
    // True moves the tab towards the front: Keuken was created second, after Bar, and ends at
    // position 0.
    ok(articles->reorderScreenCategoryTabs(keuken, true));
    EXPECT_EQ(count("SELECT sort_order FROM screen_categories WHERE name = 'Keuken'"), 0);
    ok(articles->reorderScreenCategoryTabs(keuken, true)); // first already: nothing
    EXPECT_EQ(count("SELECT sort_order FROM screen_categories WHERE name = 'Keuken'"), 0);
    // Three creations, two parent changes and one move make six. A lower bound is used, so a move
    // may record more than one tab.
    EXPECT_GE(count("SELECT COUNT(*) FROM masterdata_changelog WHERE entity_type = 'screen_category'"), 6);
}

} // namespace

} // namespace article_management_service_test
