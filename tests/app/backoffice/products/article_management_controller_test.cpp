// The article management controller over the real service and a real database file: loads, failure
// texts, the load generation, the product import (in batches, with progress) and the quiet reload after
// portal pulls.

#include "app/backoffice/products/article_management_controller.h"

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/use_cases/article_management/product_import.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QPromise>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace venquil;

namespace article_management_controller_test {

using venquil::testing::runToEnd;

namespace {

// Runs the event loop until `done` holds (at most 10 s).
template <typename F> bool waitUntil(F done) {
    // The result comes from a last call of the condition, not from the clock, so a condition met
    // just as the ten seconds run out still passes.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Builds the service chain once per test on its own temporary database. Members are destroyed in
// reverse order of declaration, so the controller goes before the service, the service before the
// distribution, and the database last. Keep that order: the later members hold raw pointers or
// references to the earlier ones.
class ArticleManagementControllerTest : public ::testing::Test {
protected:
    // The guard's callback answers authority on every call, so these tests edit as the device that
    // owns the master data.
    ArticleManagementControllerTest() : guard([] { return RuntimeMasterdataAuthority::authority; }) {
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
        controller = std::make_unique<ArticleManagementController>(*articles);
        ArticleManagementService* s = articles.get();
        // Counts the load and passes it on to the real service. A test that installs its own
        // loader replaces this one, and `loads` then stands still.
        controller->setSnapshotLoader([this, s](ArticleSnapshotFlags flags) {
            ++loads;
            return s->loadSnapshot(flags);
        });
    }

    // A void function because ASSERT_TRUE returns from the function it stands in. A failure here
    // is recorded but ends this helper, not the test that called it.
    void run(QCoro::Task<void> task) {
        auto outcome = runToEnd(std::move(task));
        ASSERT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
    }
    // Gives the product id, or nullopt when nothing was saved. An exception that escapes the
    // controller also fails the test, so a test that expects nullopt also proves that the
    // controller caught the error itself.
    std::optional<QString> save(const ProductEditInput& input) {
        auto outcome = runToEnd(controller->saveProduct(input));
        EXPECT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
        return outcome.ok() ? outcome.value() : std::nullopt;
    }
    // A product that saves as it stands, priced 2.50 (250 cents). Tests change a single field,
    // such as the role, to get a row that is refused.
    ProductEditInput product(const QString& name) {
        ProductEditInput input;
        input.name = name;
        input.priceCents = 250;
        input.revenueGroupId = QStringLiteral("rg-1");
        input.taxRateId = QStringLiteral("tax-21");
        return input;
    }

    venquil::testing::TempAppDatabase db;
    RuntimeMasterdataAuthorityGuard guard;
    MasterdataApplyRegistry registry;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    std::unique_ptr<ArticleManagementService> articles;
    std::unique_ptr<ArticleManagementController> controller;
    int loads = 0;
};

TEST_F(ArticleManagementControllerTest, FirstLoadAndAFailingLoadThatKeepsTheRows) {
    // The state counts as loading from construction on, before anyone has called load.
    EXPECT_TRUE(controller->state().isLoading);
    run(controller->load());
    EXPECT_FALSE(controller->state().isLoading);
    EXPECT_TRUE(controller->state().products.empty());
    EXPECT_FALSE(controller->state().errorMessage);

    const std::optional<QString> id = save(product(QStringLiteral("Bier")));
    EXPECT_TRUE(id && id->startsWith("prod-"));
    // No load is called after the save, so the new row shows that saving refreshes the list
    // itself.
    ASSERT_EQ(controller->state().products.size(), 1u);
    // The co_return is not reached, but it makes the lambda a coroutine. The exception is
    // therefore kept in the task and thrown where it is awaited, not out of the loader call.
    controller->setSnapshotLoader([](ArticleSnapshotFlags) -> QCoro::Task<ArticleManagementSnapshot> {
        throw std::runtime_error("disk");
        co_return ArticleManagementSnapshot{};
    });
    // `run` also asserts that no exception comes out: a failed load ends normally and shows in the
    // error text alone.
    run(controller->load());
    EXPECT_EQ(controller->state().errorMessage, "Artikelbeheer laden mislukt.");
    EXPECT_FALSE(controller->state().isLoading);
    EXPECT_EQ(controller->state().products.size(), 1u);
}

TEST_F(ArticleManagementControllerTest, FailureTextsFollowTheirOperation) {
    run(controller->load());
    ProductEditInput bad = product(QStringLiteral("Fout"));
    // A role the service does not know, so the save is refused. The user sees the general text of
    // the operation, not the reason.
    bad.productRole = QStringLiteral("bogus");
    EXPECT_FALSE(save(bad));
    EXPECT_EQ(controller->state().errorMessage, "Opslaan van artikel mislukt.");
    EXPECT_TRUE(save(product(QStringLiteral("Goed"))));
    EXPECT_FALSE(controller->state().errorMessage); // the next change clears it
    // A name of one space counts as empty. Unlike the unknown role, this refusal reaches the user
    // in its own words instead of the operation's general text.
    run(controller->saveTax(TaxEditInput{std::nullopt, QStringLiteral(" "), 2100, true, true}));
    EXPECT_EQ(controller->state().errorMessage, "Naam is verplicht.");
    EXPECT_FALSE(controller->state().isSaving);
    // Without its table the write fails in the database itself, a failure with no text meant for
    // the user, so the general text of the tax operation must appear.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE tax_rates"); });
    run(controller->saveTax(TaxEditInput{QStringLiteral("tax-1"), QStringLiteral("Hoog"), 2100, true, true}));
    EXPECT_EQ(controller->state().errorMessage, "Opslaan van BTW-tarief mislukt.");
    // An ArticleEditError brings its own text: the "Exception: " prefix is cut off and the
    // fallback "x" is not used.
    EXPECT_EQ(ArticleManagementController::failureText(
                  std::make_exception_ptr(ArticleEditError(QStringLiteral("Exception: Te laat"))),
                  QStringLiteral("x")),
              "Te laat");
}

TEST_F(ArticleManagementControllerTest, AnOlderSlowerLoadLoses) {
    // Saved through the fixture's loader, before the counting one below is installed, so the first
    // load of the race really is call 1.
    save(product(QStringLiteral("Bier")));
    // A gate for the older load: its loader waits on this future until the test calls finish,
    // which fixes the order of the two loads without timers.
    auto release = std::make_shared<QPromise<void>>();
    release->start();
    QFuture<void> released = release->future();
    int calls = 0;
    ArticleManagementService* s = articles.get();
    controller->setSnapshotLoader(
        [&calls, s, released](ArticleSnapshotFlags flags) -> QCoro::Task<ArticleManagementSnapshot> {
            const int call = ++calls;
            // Captures live in the closure, not in the coroutine frame. A local copy stays valid
            // across the suspension, whatever happens to the loader meanwhile.
            const QFuture<void> wait = released;
            // The first call waits at the gate and then returns an empty snapshot; the second
            // reads the database and finds one product. Were the late answer applied, the list
            // would drop from one row to none.
            if (call == 1) {
                co_await wait;
                co_return ArticleManagementSnapshot{}; // stale: no products
            }
            auto loading = s->loadSnapshot(flags);
            co_return co_await loading;
        });
    bool olderDone = false;
    // Named, so that the closure outlives the coroutine that refers to it.
    auto olderLoad = [&]() -> QCoro::Task<void> {
        auto loading = controller->load();
        co_await loading;
        olderDone = true;
    };
    // A QCoro task starts running as soon as it is called, so this load is already waiting at the
    // gate when the next line starts the newer one.
    auto older = olderLoad();
    run(controller->load(false));
    EXPECT_EQ(controller->state().products.size(), 1u);
    // Opens the gate after the newer load has finished. `olderDone` is set once the older load has
    // returned, so the checks below see the state after its answer was handled.
    release->finish();
    ASSERT_TRUE(waitUntil([&] { return olderDone; }));
    EXPECT_EQ(controller->state().products.size(), 1u);
    EXPECT_FALSE(controller->state().isLoading);
}

TEST_F(ArticleManagementControllerTest, ImportCountsCreatedUpdatedAndFailuresAndReloadsOnce) {
    // The id makes the difference in an import: a row that carries one updates that article, a row
    // without one creates a new article.
    const QString existing = save(product(QStringLiteral("Cola"))).value_or(QString());
    ProductEditInput update = product(QStringLiteral("Cola zero"));
    update.id = existing;
    ProductEditInput failing = product(QStringLiteral("Raar"));
    failing.productRole = QStringLiteral("bogus");
    // The line number leads the failure text as "Rij 3: ". The copy below has none, and its text
    // starts with the article's name.
    failing.sourceLine = 3;
    ProductEditInput failingWithoutLine = failing;
    failingWithoutLine.sourceLine.reset();
    // The save above has already loaded, so the import's own loads are measured as a difference.
    const int before = loads;
    ImportProductsResult result;
    // The lambda is called on the spot, and its closure lives until the end of this full
    // statement. That is after `run` has driven the coroutine to its end, so the captured
    // references stay valid.
    run([&]() -> QCoro::Task<void> {
        auto importing = controller->importProducts(
            {product(QStringLiteral("Fanta")), update, failing, failingWithoutLine});
        result = co_await importing;
    }());
    EXPECT_EQ(result.createdCount, 1);
    EXPECT_EQ(result.updatedCount, 1);
    // Refused rows do not stop the others, and their texts come in the order of the input with the
    // service's reason included.
    EXPECT_EQ(result.failures,
              (QStringList{"Rij 3: Raar: Onbekende productrol: bogus", "Raar: Onbekende productrol: bogus"}));
    EXPECT_EQ(loads - before, 1);
    EXPECT_FALSE(controller->state().isSaving);
    // Failures of rows are reported in the result alone; the page's error text stays empty.
    EXPECT_FALSE(controller->state().errorMessage);
    // Cola, now renamed to Cola zero, and Fanta; the two refused rows left nothing behind.
    EXPECT_EQ(controller->state().products.size(), 2u);

    run([&]() -> QCoro::Task<void> {
        auto importing = controller->importProducts({});
        result = co_await importing;
    }());
    EXPECT_EQ(result, ImportProductsResult{});
    // An empty import returns an empty result but still reloads, which makes two loads since
    // `before`.
    EXPECT_EQ(loads - before, 2);
}

TEST_F(ArticleManagementControllerTest, AnImportOfSeveralBatchesSavesEachRowAsASaveAloneAndReportsProgress) {
    run(controller->load());
    const QString alone = save(product(QStringLiteral("Alleen"))).value_or(QString());
    // Counts the change records of an article that have a matching audit event, both its own and
    // those whose snapshot names it as productId. A change without an audit event drops out of the
    // join and lowers the count. An unknown name makes the subquery NULL, which matches nothing
    // and gives 0.
    const auto changesOf = [this](const QString& name) {
        return db.run([name](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>(
                    "SELECT COUNT(*) FROM masterdata_changelog c JOIN audit_events a ON "
                    "json_extract(a.payload_json, '$.eventId') = c.event_id WHERE c.entity_id = (SELECT id "
                    "FROM products WHERE name = ?1) OR json_extract(c.snapshot_json, '$.productId') = "
                    "(SELECT "
                    "id FROM products WHERE name = ?1)",
                    name)
                .value_or(-1);
        });
    };
    const qint64 perSave = changesOf(QStringLiteral("Alleen"));
    // With a baseline of zero the comparisons further down would pass even if the import recorded
    // nothing.
    ASSERT_GT(perSave, 0);
    const int batch = static_cast<int>(ArticleManagementController::kImportBatchRows);
    // Two full batches and a short one. Were a batch 100 rows, this gives 210 new rows plus the
    // update, 211 in all, in batches of 100, 100 and 11, with row 150 failing.
    const int rows = 2 * batch + 10;
    // A row in the middle of the second batch fails while it writes.
    const int failing = batch + batch / 2;
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves the transaction
    // open, so the rest of the batch can still be written.
    const std::string trigger =
        "CREATE TRIGGER refuse_one BEFORE INSERT ON products WHEN NEW.name = 'Artikel " +
        std::to_string(failing) + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    db.run([trigger](AppDatabase& d) { d.connection().exec(trigger); });
    std::vector<ProductEditInput> inputs;
    for (int i = 0; i < rows; ++i) {
        ProductEditInput input = product(QStringLiteral("Artikel %1").arg(i));
        input.sourceLine = i + 2;
        inputs.push_back(input);
    }
    ProductEditInput update = product(QStringLiteral("Alleen bijgewerkt"));
    update.id = alone;
    // The update goes last, so the short third batch holds both new rows and a change to an
    // existing article.
    inputs.push_back(update);
    std::vector<std::pair<int, int>> progress;
    const int before = loads;
    ImportProductsResult result;
    run([&]() -> QCoro::Task<void> {
        auto importing = controller->importProducts(
            inputs, [&](int done, int total) { progress.emplace_back(done, total); });
        result = co_await importing;
    }());

    // One of the new rows was refused by the trigger; the update is counted apart.
    EXPECT_EQ(result.createdCount, rows - 1);
    EXPECT_EQ(result.updatedCount, 1);
    // A database error is reported by its general text. The trigger's own word "refused" does not
    // reach the result, whereas an unknown role does get its reason shown.
    EXPECT_EQ(result.failures,
              QStringList{QStringLiteral("Rij %1: Artikel %2: Unhandled exception while executing command.")
                              .arg(failing + 2)
                              .arg(failing)});
    const int total = rows + 1;
    // One report per batch, with a running count of the rows handled. The refused row counts as
    // handled, so the second report is still 2 * batch, and the last one is the total rather than
    // a third full batch.
    EXPECT_EQ(progress,
              (std::vector<std::pair<int, int>>{{batch, total}, {2 * batch, total}, {total, total}}));
    EXPECT_EQ(loads - before, 1);
    EXPECT_FALSE(controller->state().isSaving);
    // Every row that landed has the change records and audit rows of a save alone; one command per batch.
    for (const int i : {0, batch - 1, batch, failing - 1, failing + 1, 2 * batch, rows - 1})
        EXPECT_EQ(changesOf(QStringLiteral("Artikel %1").arg(i)), perSave) << i;
    // The renamed article keeps its id, so the records of its first save and those of the import
    // are counted together.
    EXPECT_EQ(changesOf(QStringLiteral("Alleen bijgewerkt")), 2 * perSave);
    // The refused row has no product and no change records either.
    EXPECT_EQ(changesOf(QStringLiteral("Artikel %1").arg(failing)), 0);
    // Three batches, three successful commands: the second succeeds although one of its rows was
    // refused.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM command_executions WHERE command_id LIKE "
                                 "'cmd-prod-import-%' AND status = 'success'")
            .value_or(-1);
    }),
              3);
    // The import added rows - 1 articles, and the one saved beforehand makes it `rows`; the update
    // adds none.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products").value_or(-1);
    }),
              rows);
}

TEST_F(ArticleManagementControllerTest, TheSameFileImportedTwiceFindsItsArticlesByRecordNumber) {
    // The file names its group and tax rate by text, so "Eten" and a 21 percent rate must exist
    // before the check.
    run(controller->saveGroup(GroupEditInput{std::nullopt, QStringLiteral("Eten"), true, std::nullopt}));
    TaxEditInput tax;
    tax.name = QStringLiteral("Hoog");
    // The rate is in hundredths of a percent: 2100 stands for the 21 in the file's btw column.
    tax.rateBps = 2100;
    run(controller->saveTax(tax));
    // An article that already holds record number 3 keeps it; the row with that number finds it.
    const QString held = save(product(QStringLiteral("Koffie"))).value_or(QString());
    // Written straight into the table, so the article holds its number without having come from an
    // import.
    db.run([held](AppDatabase& d) {
        d.connection().execute("UPDATE products SET record_nr = 3 WHERE id = ?1", held);
    });
    const std::optional<ProductImportFile> file =
        readProductImportFile(QByteArrayLiteral("naam,recordnr,omzetgroep,prijs,btw\n"
                                                "Soep,1,Eten,4.50,21\n"
                                                "Brood,2,Eten,3.00,21\n"
                                                "Koffie groot,3,Eten,2.80,21\n"
                                                "Thee,,Eten,2.50,21\n"))
            .file;
    ASSERT_TRUE(file);
    const ProductImportMapping mapping = guessProductImportMapping(file->rows.front());
    // Checks the file anew on each call, against the articles as they are by then, and imports
    // what that check found. The statuses therefore change from one pass to the next although the
    // file stays the same.
    const auto importOnce = [&](bool overwrite) {
        std::vector<ProductImportRow> rows;
        ImportProductsResult result;
        run([&]() -> QCoro::Task<void> {
            auto checking = articles->checkProductImport(*file, mapping);
            rows = co_await checking;
            auto importing = controller->importProducts(productImportInputs(rows, overwrite));
            result = co_await importing;
        }());
        std::vector<ImportRowStatus> statuses;
        for (const ProductImportRow& row : rows)
            statuses.push_back(row.rijStatus);
        return std::pair{statuses, result};
    };
    // Keyed by name, so two articles of the same name would show as one entry. That is why the
    // second pass is checked with a count of the rows.
    const auto recordNumbers = [this] {
        return db.run([](AppDatabase& d) {
            std::map<QString, qint64> numbers;
            auto rows = d.connection().prepare("SELECT name, record_nr FROM products");
            while (rows.step())
                numbers[rows.readText(0)] = rows.readInt64(1);
            return numbers;
        });
    };
    using S = ImportRowStatus;
    const auto [firstStatuses, first] = importOnce(true);
    // Number 3 is already held by Koffie, so "Koffie groot" is matched by number in spite of its
    // other name, and the update renames that article.
    EXPECT_EQ(firstStatuses, (std::vector<S>{S::nieuw, S::nieuw, S::bestaatAl, S::nieuw}));
    EXPECT_EQ(first.createdCount, 3);
    EXPECT_EQ(first.updatedCount, 1);
    // Thee came without a record number and reads back as 0; importing it did not assign one.
    const std::map<QString, qint64> afterFirst{{QStringLiteral("Soep"), 1},
                                               {QStringLiteral("Brood"), 2},
                                               {QStringLiteral("Koffie groot"), 3},
                                               {QStringLiteral("Thee"), 0}};
    EXPECT_EQ(recordNumbers(), afterFirst);

    // Again: the numbered rows update their articles; only the row without a number is new once more.
    const auto [secondStatuses, second] = importOnce(true);
    EXPECT_EQ(secondStatuses, (std::vector<S>{S::bestaatAl, S::bestaatAl, S::bestaatAl, S::nieuw}));
    EXPECT_EQ(second.createdCount, 1);
    EXPECT_EQ(second.updatedCount, 3);
    // Four articles after the first pass (Koffie and three new ones), plus a second Thee.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products").value_or(-1);
    }),
              5);
    // Skipping the existing ones imports only the unnumbered row.
    const auto [thirdStatuses, third] = importOnce(false);
    // With overwrite off the three matched rows are left out of the inputs, so neither a create
    // nor an update comes from them.
    EXPECT_EQ(third.createdCount, 1);
    EXPECT_EQ(third.updatedCount, 0);
}

TEST_F(ArticleManagementControllerTest, PortalPullsOfItsSectionsReloadQuietly) {
    run(controller->load());
    const int before = loads;
    // Neither of these sections leads to a reload, so the count must not move.
    controller->onPortalSyncCompleted(
        {QStringLiteral("screen_categories"), QStringLiteral("modifier_links")});
    EXPECT_EQ(loads, before);
    controller->onPortalSyncCompleted({QStringLiteral("prompts")});
    // Checked without running the event loop: the loader is called before onPortalSyncCompleted
    // returns.
    EXPECT_EQ(loads, before + 1);
    // The reload has just begun, yet the state does not show it as loading; that is what makes it
    // quiet for the page.
    EXPECT_FALSE(controller->state().isLoading);
    ASSERT_TRUE(waitUntil([this] { return !controller->state().isLoading; }));
}

TEST_F(ArticleManagementControllerTest, FiltersAndSearchTextsArePerTab) {
    run(controller->load());
    controller->setActiveFilterForCurrentTab(ArticleActiveFilter::beide);
    // The filter set on the opening tab reaches the products flag and leaves the groups flag
    // alone.
    EXPECT_TRUE(controller->snapshotFlags().includeInactiveProducts);
    EXPECT_FALSE(controller->snapshotFlags().includeInactiveGroups);
    controller->selectTab(ArticleManagementTab::btw);
    // The text belongs to the tab selected at this moment. It is still there after switching away,
    // and the groups tab, where nothing was typed, stays empty.
    controller->setSearchQueryForCurrentTab(QStringLiteral("hoog"));
    controller->selectTab(ArticleManagementTab::artikelen);
    EXPECT_EQ(controller->state().searchQueryFor(ArticleManagementTab::btw), "hoog");
    EXPECT_EQ(controller->state().searchQueryFor(ArticleManagementTab::groepen), "");
    EXPECT_EQ(articleManagementTabKey(ArticleManagementTab::popupOpties), "popup-opties");
    EXPECT_EQ(articleManagementTabLabel(ArticleManagementTab::printCategorieen),
              QString::fromUtf8("Printcategorieën"));
    // Lets loading finish before the fixture takes down the controller and the database.
    ASSERT_TRUE(waitUntil([this] { return !controller->state().isLoading; }));
}

} // namespace

} // namespace article_management_controller_test
