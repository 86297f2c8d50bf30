// The sales session controller on a register filled with the example shop: session start, products and tabs
// per mode, product taps with the edit lock, shared order creation, the busy counter, search and scanning,
// price lists, the manual grid, invalidation and the outbox figures.

#include "app/pos_shell/pos_shell_controller.h"
#include "support/fake_printer_spooler.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "support/command_fixtures.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_test {

using venquil::testing::Bus;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;
using venquil::testing::TempAppDatabase;

// Handed to the dependency holder as the register's own id. The edit lock test expects this id on
// a lock taken by a tap, and the leftover lock test plants its locks under the same id, so
// changing one use without the others breaks both.
const QString kControllerDevice = QStringLiteral("device-main");
// Default operator of the fixture. Order ownership and the edit lock's user are compared with this
// id, while "user-x" and "user-cashier" stand for other people in the resume test.
const QString kManager = QStringLiteral("user-manager");

// A fixed instant in UTC, so rows and outbox figures do not depend on the clock. The leftover lock
// test takes the current time instead, because its expiry has to lie in the future.
QDateTime fixtureTime() {
    return QDateTime::fromSecsSinceEpoch(1'765'790'000, Qt::UTC);
}

// googletest builds a new fixture for each test, so each one has its own database, holder and
// readers, and a dropped table or changed price cannot leak into the next. The controller is not
// made here: a test first sets the actor, mode or rows it needs and then calls started().
class PosShellControllerTest : public ::testing::Test {
protected:
    // The shop is written before the dependency holder is built over the same database. The counts
    // used further down, such as 20 products and 10 tables, come from this seeding.
    PosShellControllerTest() {
        db.run([](AppDatabase& d) {
            Bus bus(d);
            ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo-seed")),
                                             kSalesTenant, kSalesLocation};
            ProvisionDemoDataCommandExecutor executor(d);
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // Thrown instead of asserted: an ASSERT would merely return from this lambda and let
            // the constructor carry on, after which the tests would report wrong counts and not
            // the real cause.
            if (result.isFailure())
                throw std::runtime_error(result.error().message.toStdString());
        });
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), kControllerDevice, QStringLiteral("Kassa 1"),
                                          kSalesLocation, kSalesTenant, publisher, options);
        // Swapped in before any controller exists, since makeController() passes the whole holder
        // on. A controller made earlier could already have met the other spooler.
        deps->windowsPrinters = std::make_shared<venquil::testing::FakePrinterSpooler>();
    }

    // The outbox scheduler's first tick runs on the worker over the holder's services: let it end before the
    // holder goes.
    ~PosShellControllerTest() override {
        // The controller goes first because it was built over the holder. The wait then handles
        // events, so that results coming back to this thread can be delivered, and gives up after
        // 10 seconds so that a stuck job fails to hang the whole run.
        controller.reset();
        QDeadlineTimer deadline(10'000);
        while (deps->saleFinalizedScheduler->isBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The readers capture the fixture and look at its members when called, not when the controller
    // is made. That is how a test can change actor or price halfway and have a running controller
    // see it; it also means that the controller must not outlive the fixture.
    std::unique_ptr<PosShellController> makeController() {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.productScreenCategoryMode = [this] { return mode; };
        readers.priceContext = [this] { return price; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        return std::make_unique<PosShellController>(*deps, true, readers);
    }

    // Waits until the start has ended, handling events meanwhile, so the state is ready to check
    // on return. A second call builds the new controller before the assignment destroys the old
    // one; a reference from the earlier call is dangling from then on.
    PosShellController& started() {
        controller = makeController();
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // Gives back a copy, which stays valid when the controller replaces its state. An unknown id
    // is reported with ADD_FAILURE because the ASSERT macros cannot be used in a function that
    // returns a value; the test then goes on with a default product.
    static PosProductView product(const PosShellState& state, const QString& id) {
        for (const auto& p : state.products())
            if (p.id == id)
                return p;
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }

    // Asks the database and not the controller's state, so a test can tell an order that was
    // really stored from one that is just shown, and can prove that a refused tap stored none.
    std::vector<OrderFoundationEntry> orders() {
        return db.run([](AppDatabase& d) {
            return OrderFoundationRepository(d).listLatest(kSalesTenant, kSalesLocation);
        });
    }

    // Members are destroyed in reverse order of declaration: controller, holder, publisher, then
    // the database. Keep this order, as each later one is built over an earlier one.
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    // An empty value means that no operator is signed in, which makes a product tap end in an
    // error message.
    std::optional<QString> actor = kManager;
    VenquilPosProductScreenCategoryMode mode = VenquilPosProductScreenCategoryMode::omzetgroepen;
    // The first text is the key by which prices are looked up, the second is the label shown for
    // it.
    PosPriceContextRef price{QStringLiteral("default"), QStringLiteral("Normaal")};
};

// Keeps the order of the list, so a comparison with expected ids checks the sorting as well as the
// content. tabIds() does the same for tabs.
QStringList ids(const QList<PosProductView>& products) {
    QStringList out;
    for (const auto& p : products)
        out.append(p.id);
    return out;
}

QStringList tabIds(const QList<PosProductCategoryView>& tabs) {
    QStringList out;
    for (const auto& t : tabs)
        out.append(t.id);
    return out;
}

TEST_F(PosShellControllerTest, SessionStartLoadsTheShopWithRevenueGroupTabsAndStartsTheOutboxScheduler) {
    const PosShellState& state = started().state();
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // Asserted, not merely expected, because first() on an empty list is undefined.
    ASSERT_EQ(state.products().size(), 20);
    // Revenue groups: sort order 0 for all, so by name.
    EXPECT_EQ(state.products().first().name, QStringLiteral("Bitterballen 8 st"));
    EXPECT_EQ(product(state, "prod-cola").priceCents, 325);
    EXPECT_EQ(product(state, "prod-cola").categoryId, std::optional<QString>("rev-drinks"));
    // The tabs are not in order of id: "rev-misc" stands before "rev-drinks" because the names
    // decide, as they do for the products.
    EXPECT_EQ(tabIds(state.productCategories()),
              QStringList({"rev-alcohol", "rev-misc", "rev-drinks", "rev-food"}));
    // No tab chosen in this mode: every product is in the plain list.
    EXPECT_EQ(state.selectedProductCategoryId(), std::nullopt);
    EXPECT_FALSE(state.useManualProductGrid());
    EXPECT_EQ(state.visibleProducts().size(), 20);
    EXPECT_EQ(state.tables().size(), 10);
    EXPECT_EQ(state.activeOrderId(), std::nullopt);
    EXPECT_TRUE(state.checkoutQuickCashEnabled());
    EXPECT_TRUE(deps->saleFinalizedScheduler->isStarted());
}

// The register closes during the session start: a controller that ends after any of the start's steps
// leaves its remaining steps undone (nothing reaches the gone controller or starts the outbox scheduler).
TEST_F(PosShellControllerTest, AControllerEndedDuringItsStartTouchesNothingAfterwards) {
    // One step is a round trip to the database followed by up to 20 ms of event handling, which
    // gives a suspended start the chance to move on a little.
    const auto step = [this] {
        db.run([](AppDatabase&) {});
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // Round n lets the start advance by at most n steps and then destroys the controller. If a
    // start needs 5 steps, rounds 0 to 4 each cut it off at a different point and round 5 lets it
    // finish and leaves the loop. The limit of 200 turns a start that hangs into a failure.
    for (int steps = 0;; ++steps) {
        ASSERT_LT(steps, 200) << "the start never ended";
        SCOPED_TRACE(steps);
        controller = makeController();
        // A QCoro task runs at once up to its first suspension. Even in round 0, with no steps
        // given, the controller is therefore destroyed with a start already under way.
        QCoro::Task<void> starting = controller->initialize();
        for (int i = 0; i < steps && !starting.isReady(); ++i)
            step();
        if (starting.isReady())
            break; // every step had its turn
        controller.reset();
        // The thirty further steps give jobs that were queued before the destruction time to come
        // back. Without them the check below could pass just because nothing had arrived yet.
        for (int i = 0; i < 30; ++i)
            step();
        // The holder is shared by all rounds, so a single cut-off start that still started the
        // scheduler would show here, in its own round or a later one.
        EXPECT_FALSE(deps->saleFinalizedScheduler->isStarted());
    }
    // The last controller is still alive: the loop was left before the reset.
    EXPECT_FALSE(controller->state().isLoading());
    EXPECT_TRUE(deps->saleFinalizedScheduler->isStarted());
}

TEST_F(PosShellControllerTest, DefaultPaymentMethodsAreSeededOnlyOnTheMasterdataAuthority) {
    // The example shop includes this method; removing it leaves the seeding exactly one method to
    // put back.
    db.run([](AppDatabase& d) {
        schema::paymentMethodsTable().deleteWhere(d.connection(), "\"id\" = ?", QString("card"));
    });
    const auto hasCard = [this] {
        return db.run([](AppDatabase& d) {
            return schema::paymentMethodsTable()
                .selectOne(d.connection(), "WHERE \"id\" = ?", QString("card"))
                .has_value();
        });
    };
    // Collects the entity type of each change passed to the hook, which shows whether the seeding
    // announced what it created.
    QStringList pushed;
    setMasterdataChangeHook(db.database(),
                            [&pushed](const QString& entityType) { pushed.append(entityType); });
    started(); // the holder's guard answers "replica" until the role is known
    EXPECT_FALSE(hasCard());

    // The same controller starts again, now with the guard answering "authority". The role is the
    // one thing that changed since the start that left the method out.
    deps->masterdataGuard->setAuthorityReader([] { return RuntimeMasterdataAuthority::authority; });
    QCoro::waitFor(controller->initialize(true));
    EXPECT_TRUE(hasCard());
    EXPECT_EQ(pushed, QStringList({"payment_method"}));
    // Nothing missing: nothing created, nothing pushed.
    QCoro::waitFor(controller->initialize(true));
    EXPECT_EQ(pushed.size(), 1);
    // The hook holds a reference to the local list, so it is removed before the list goes out of
    // scope. The checks above are EXPECTs, which do not leave the test, so this line is reached
    // even if one fails.
    setMasterdataChangeHook(db.database(), {});
}

TEST_F(PosShellControllerTest, AFailingOperatorSeedingEndsTheStartWithTheErrorAndKeepsTheOldState) {
    PosShellController& c = started();
    // The first start has to succeed, so that there is a filled product list which the failing
    // second start could lose.
    const QList<PosProductView> before = c.state().products();
    // Removing the table makes the operator seeding fail inside a forced start. The error must end
    // up in the state, with the loading flag cleared, and must not escape from the awaited task.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE \"local_users\""); });
    QCoro::waitFor(c.initialize(true));
    EXPECT_FALSE(c.state().isLoading());
    ASSERT_TRUE(c.state().errorMessage().has_value());
    EXPECT_FALSE(c.state().errorMessage()->isEmpty());
    EXPECT_EQ(c.state().products(), before);
}

TEST_F(PosShellControllerTest, ScreenCategoryModeSelectsTheFirstTabAndShowsItsProductsInLinkOrder) {
    // Set before started(), because the start itself builds the tabs and picks the first one. In
    // revenue group mode no tab is picked and all 20 products are listed.
    mode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
    PosShellController& c = started();
    EXPECT_EQ(tabIds(c.state().productCategories()),
              QStringList({"cat-frisdrank", "cat-koffie-thee", "cat-lunch", "cat-snacks", "cat-diversen"}));
    EXPECT_EQ(c.state().selectedProductCategoryId(), std::optional<QString>("cat-frisdrank"));
    EXPECT_EQ(ids(c.state().visibleProducts()),
              QStringList({"prod-cola", "prod-cola-zero", "prod-sinas", "prod-water"}));
    // A product without its own colour takes its tab's.
    EXPECT_EQ(product(c.state(), "prod-cola").accentColorArgb.value_or(0) != 0, true);

    QCoro::waitFor(c.setSelectedProductCategory(QStringLiteral("cat-lunch")));
    EXPECT_EQ(c.state().selectedProductCategoryId(), std::optional<QString>("cat-lunch"));
    EXPECT_EQ(c.state().visibleProducts().first().id, QStringLiteral("prod-tosti"));
}

TEST_F(PosShellControllerTest, AMainTabReturnsToItsLastSubTab) {
    mode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
    // The sub tab gets no product links. That is why its product list is empty when it is chosen,
    // and why the selection can be told apart from that of its parent, which does have products.
    db.run([](AppDatabase& d) {
        schema::ScreenCategory sub;
        sub.id = QStringLiteral("cat-fris-light");
        sub.tenantId = kSalesTenant;
        sub.name = QStringLiteral("Light");
        sub.sortOrder = 15;
        sub.isActive = true;
        sub.parentId = QStringLiteral("cat-frisdrank");
        sub.createdAt = sub.updatedAt = fixtureTime();
        schema::screenCategoriesTable().insert(d.connection(), sub);
    });
    PosShellController& c = started();
    EXPECT_EQ(tabIds(c.state().productCategories()).mid(0, 3),
              QStringList({"cat-frisdrank", "cat-fris-light", "cat-koffie-thee"}));
    // The main tab has products of its own, so it comes first.
    EXPECT_EQ(c.state().selectedProductCategoryId(), std::optional<QString>("cat-frisdrank"));
    QCoro::waitFor(c.setSelectedProductCategory(QStringLiteral("cat-fris-light")));
    EXPECT_TRUE(c.state().visibleProducts().isEmpty());
    // Leaving for another main tab and coming back is the point here: after Light, then lunch, a
    // tap on "cat-frisdrank" lands on "cat-fris-light" and not on the main tab itself.
    QCoro::waitFor(c.setSelectedProductCategory(QStringLiteral("cat-lunch")));
    QCoro::waitFor(c.setSelectedProductCategory(QStringLiteral("cat-frisdrank")));
    EXPECT_EQ(c.state().selectedProductCategoryId(), std::optional<QString>("cat-fris-light"));
    // An empty choice clears the selection without falling back to a remembered or first tab, and
    // all 20 products are listed again.
    QCoro::waitFor(c.setSelectedProductCategory(std::nullopt));
    EXPECT_EQ(c.state().selectedProductCategoryId(), std::nullopt);
    EXPECT_EQ(c.state().visibleProducts().size(), 20);
}

TEST_F(PosShellControllerTest, EveryActiveProductIsOfferedAndScannableBeyondTwoHundred) {
    db.run([](AppDatabase& d) {
        // With the 20 products of the example shop this makes 270, well past two hundred. Prices
        // run from 100 to 349 cents, so the total of 100 after the scan can only be one "bulk-0".
        for (int i = 0; i < 250; ++i) {
            ProductEntry p = venquil::testing::sampleProduct(QStringLiteral("bulk-%1").arg(i),
                                                             QStringLiteral("Bulk %1").arg(i));
            p.taxRateId = QStringLiteral("tax-high");
            p.revenueGroupId = QStringLiteral("rev-misc");
            p.showOnMainGrid = true;
            venquil::testing::seedProduct(d, p);
            venquil::testing::seedPrice(
                d, venquil::testing::samplePrice(QStringLiteral("bulk-price-%1").arg(i), p.id,
                                                 QStringLiteral("default"), 100 + i, true));
        }
        ProductBarcodeEntry code;
        code.id = QStringLiteral("bc-1");
        code.productId = QStringLiteral("bulk-0");
        code.tenantId = kSalesTenant;
        // Stored with capitals, while the scan comes in lower case with spaces around it. The
        // match therefore needs both the trimming and the disregard of case.
        code.barcode = QStringLiteral("871000ABC");
        code.barcodeType = QStringLiteral("ean13");
        code.createdAt = code.updatedAt = fixtureTime();
        ProductBarcodeRepository(d).create(code);
    });
    PosShellController& c = started();
    EXPECT_EQ(c.state().products().size(), 270);

    // A lower-case scan of the oldest product's code rings it up at once and closes the search.
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("  871000abc ")));
    EXPECT_FALSE(c.state().isSearchOpen());
    EXPECT_EQ(c.state().searchQuery(), QString());
    ASSERT_EQ(c.state().lines().size(), 1);
    EXPECT_EQ(c.state().lines().first().productId, std::optional<QString>("bulk-0"));
    EXPECT_EQ(c.state().totalCents(), 100);
}

TEST_F(PosShellControllerTest, SearchListsMatchesExactFirstAndAStockCheckCanRefuseAScan) {
    db.run([](AppDatabase& d) {
        ProductBarcodeEntry code;
        code.id = QStringLiteral("bc-cola");
        code.productId = QStringLiteral("prod-cola");
        code.tenantId = kSalesTenant;
        code.barcode = QStringLiteral("8710001");
        code.barcodeType = QStringLiteral("ean13");
        code.createdAt = code.updatedAt = fixtureTime();
        ProductBarcodeRepository(d).create(code);
    });
    PosShellController& c = started();
    // "koffie" finds one product, "cola" finds two with the exact name ahead of the longer one,
    // and a query of nothing but spaces closes the search.
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("koffie")));
    EXPECT_TRUE(c.state().isSearchOpen());
    EXPECT_EQ(ids(c.state().searchResults()), QStringList({"prod-koffie"}));
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("cola")));
    EXPECT_EQ(ids(c.state().searchResults()), QStringList({"prod-cola", "prod-cola-zero"}));
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("   ")));
    EXPECT_FALSE(c.state().isSearchOpen());

    QStringList asked;
    // The product is taken by value: a coroutine keeps its own copy of such a parameter, whereas a
    // reference could dangle once it is suspended. The answer false refuses the product.
    c.setStockCheck([&asked](PosProductView p) -> QCoro::Task<bool> {
        asked.append(p.id);
        co_return false;
    });
    // The scanned product is put to the check once. The refusal leaves no line and no stored
    // order, so the check has its say before an order is opened, and the search closes as it does
    // after an accepted scan.
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("8710001")));
    EXPECT_EQ(asked, QStringList({"prod-cola"}));
    EXPECT_FALSE(c.state().isSearchOpen());
    EXPECT_TRUE(c.state().lines().isEmpty());
    EXPECT_TRUE(orders().empty());
}

TEST_F(PosShellControllerTest, ATapWithoutOperatorOpensNoOrder) {
    // Cleared before the start, which still loads the products without an operator. The refusal
    // comes at the tap, with a message, an idle state and nothing stored.
    actor.reset();
    PosShellController& c = started();
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    EXPECT_EQ(c.state().feedbackMessage(),
              std::optional<QString>("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>("error"));
    EXPECT_FALSE(c.state().isBusy());
    EXPECT_TRUE(orders().empty());
}

TEST_F(PosShellControllerTest, TapsOpenOneOwnedOrderWithTheEditLockAndConsolidateOnTheBill) {
    PosShellController& c = started();
    const PosProductView cola = product(c.state(), "prod-cola");
    // A quantity of 0 is taken as 1: the first line is checked for 1.0 further down, and the bill
    // shows 1 + 1 = 2.
    QCoro::waitFor(c.addProduct(cola, {.quantity = 0}));
    QCoro::waitFor(c.addProduct(cola));

    const auto stored = orders();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].orderType, QStringLiteral("direct_sale"));
    EXPECT_EQ(stored[0].ownerUserId, std::optional<QString>(kManager));
    EXPECT_EQ(c.state().activeOrderId(), std::optional<QString>(stored[0].id));
    EXPECT_EQ(c.state().activeOrderType(), std::optional<QString>("direct_sale"));
    ASSERT_EQ(c.state().lines().size(), 2);
    EXPECT_EQ(c.state().lines()[0].quantity, 1.0);
    // The newest line is selected; both show as one bill line.
    EXPECT_EQ(c.state().selectedLineId(), std::optional<QString>(c.state().lines()[1].id));
    ASSERT_EQ(c.state().receiptLines().size(), 1);
    EXPECT_EQ(c.state().receiptLines()[0].quantity, 2.0);
    // Two colas at 325 cents each; the line tapped with quantity 0 counts in full.
    EXPECT_EQ(c.state().totalCents(), 650);
    EXPECT_FALSE(c.state().isBusy());
    EXPECT_FALSE(c.state().suppressCommandLoadingIndicator());

    // The lock is read from the database by order id, with the id copied into the job, since the
    // state does not show who holds it or until when.
    const auto lock = db.run([id = stored[0].id](AppDatabase& d) {
        return OrderLockRepository(d).findActiveByOrderId(
            id, QString::fromLatin1(OrderLockRepository::kActiveEdit));
    });
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(lock->lockedByDeviceId, kControllerDevice);
    EXPECT_EQ(lock->lockedByUserId, std::optional<QString>(kManager));
    ASSERT_TRUE(lock->expiresAt.has_value());
    // The lock runs for 1800 seconds, half an hour, counted from the moment it was taken.
    EXPECT_EQ(lock->lockedAt.secsTo(*lock->expiresAt), 1800);
}

TEST_F(PosShellControllerTest, WeightAndOptionsGoOnTheLine) {
    PosShellController& c = started();
    ProductCustomizationSelectionInput extra;
    extra.name = QStringLiteral("Extra kaas");
    extra.priceDeltaCents = 50;
    extra.taxRateId = QStringLiteral("tax-low");
    extra.revenueGroupId = QStringLiteral("rev-food");
    // Both a quantity of 3 and a weight of 0.35 are passed, and the weight wins: the line holds
    // 0.35, not 3 or 1.05. The option becomes a child line with the same 0.35, and the selection
    // stays on the product line although the option line comes after it.
    QCoro::waitFor(c.addProductWithCustomizations({extra}, product(c.state(), "prod-tosti"), 3, 0.35));
    ASSERT_EQ(c.state().lines().size(), 2);
    EXPECT_DOUBLE_EQ(c.state().lines()[0].quantity, 0.35);
    EXPECT_EQ(c.state().lines()[1].parentOrderLineId, std::optional<QString>(c.state().lines()[0].id));
    EXPECT_DOUBLE_EQ(c.state().lines()[1].quantity, 0.35);
    EXPECT_EQ(c.state().selectedLineId(), std::optional<QString>(c.state().lines()[0].id));
}

TEST_F(PosShellControllerTest, ConcurrentFirstTapsShareOneOrderAndStayBusyUntilTheLastEnds) {
    PosShellController& c = started();
    QList<bool> busy;
    // Notes the busy flag at each state change, so the test can judge the whole course of both
    // taps and not just the end.
    QObject::connect(&c, &PosShellController::stateChanged, [&] { busy.append(c.state().isBusy()); });
    const PosProductView cola = product(c.state(), "prod-cola");
    const PosProductView thee = product(c.state(), "prod-thee");
    // Both taps are started before either is waited for, so the second comes in while no order is
    // known yet. Were each to open its own, two orders would be stored.
    auto first = c.addProduct(cola);
    auto second = c.addProduct(thee);
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));

    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(c.state().lines().size(), 2);
    EXPECT_EQ(c.state().totalCents(), 325 + 290);
    // Busy from the first start to the last end: the drop to idle is the very last state.
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_TRUE(busy.first());
    // The first idle entry must also be the last entry. If the end of one tap cleared the flag
    // while the other still ran, an earlier false would turn up; if the flag never dropped,
    // indexOf() would give -1 and the check would fail too.
    const qsizetype firstIdle = busy.indexOf(false);
    EXPECT_EQ(firstIdle, busy.size() - 1);
    EXPECT_FALSE(c.state().isBusy());
}

TEST_F(PosShellControllerTest, AnOrderClosedElsewhereIsReplacedWithANotice) {
    PosShellController& c = started();
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    // Copied, because the next tap replaces the active order in the state.
    const QString first = *c.state().activeOrderId();
    // Completes the order straight in the database, as another register might. The controller's
    // state still shows it as the active sale when the next tap comes.
    db.run([first](AppDatabase& d) {
        OrderFoundationRepository repo(d);
        auto order = *repo.findById(first);
        order.status = QStringLiteral("completed");
        repo.update(order);
    });
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-thee")));
    ASSERT_TRUE(c.state().activeOrderId().has_value());
    EXPECT_NE(*c.state().activeOrderId(), first);
    EXPECT_EQ(c.state().feedbackMessage(),
              std::optional<QString>("Vorige verkoop was al afgesloten. Er is een nieuwe verkoop gestart."));
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>("success"));
    // Just the tea is on the new sale; the cola stays with the completed order.
    ASSERT_EQ(c.state().lines().size(), 1);
    EXPECT_EQ(c.state().lines()[0].productId, std::optional<QString>("prod-thee"));
}

TEST_F(PosShellControllerTest, ARefusedCommandShowsTheOperatorTextAndIsNotBusy) {
    PosShellController& c = started();
    // A view made by hand that was never loaded from the shop, so the refusal has to come from the
    // command and not from the operator check.
    PosProductView ghost;
    ghost.id = QStringLiteral("no-such-product");
    ghost.name = QStringLiteral("Spook");
    QCoro::waitFor(c.addProduct(ghost));
    ASSERT_TRUE(c.state().errorMessage().has_value());
    EXPECT_FALSE(c.state().errorMessage()->isEmpty());
    // The text is meant for the operator: a message that starts with the raw "Bad state" prefix
    // would be an internal error shown as it is.
    EXPECT_FALSE(c.state().errorMessage()->startsWith(QStringLiteral("Bad state")));
    EXPECT_EQ(c.state().feedbackMessage(), c.state().errorMessage());
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>("error"));
    EXPECT_FALSE(c.state().isBusy());
    // The next operation starts without the last one's error.
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    EXPECT_EQ(c.state().errorMessage(), std::nullopt);
}

TEST_F(PosShellControllerTest, ASecondStartResumesTheOperatorsOpenSaleAndReleasesLeftoverLocksOnce) {
    // Plants an order of another user with an edit lock of this register. The lock has 600 seconds
    // left, so if it is gone after a start it was released and did not simply expire.
    const auto leaveLock = [this](const QString& orderId) {
        db.run([orderId](AppDatabase& d) {
            venquil::testing::seedOrder(d, venquil::testing::sampleOrder(orderId, QStringLiteral("user-x"),
                                                                         QStringLiteral("user-x")));
            const QDateTime now = QDateTime::currentDateTimeUtc();
            OrderLockRepository(d).acquire(
                kSalesTenant, kSalesLocation, orderId, kControllerDevice, QStringLiteral("user-x"), now,
                QString::fromLatin1(OrderLockRepository::kActiveEdit), now.addSecs(600));
        });
    };
    const auto locked = [this](const QString& orderId) {
        return db.run([orderId](AppDatabase& d) {
            return OrderLockRepository(d)
                .findActiveByOrderId(orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit))
                .has_value();
        });
    };
    leaveLock(QStringLiteral("left-before-start"));
    {
        // The block ends the life of this reference before the second started() destroys the
        // controller behind it.
        PosShellController& c = started();
        EXPECT_FALSE(locked(QStringLiteral("left-before-start")));
        QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    }
    // Copied before that same replacement, as the id is compared with the resumed sale afterwards.
    const QString sale = *controller->state().activeOrderId();
    leaveLock(QStringLiteral("left-after-start"));

    // A new controller on the same database: the sale is resumed, the release does not run again.
    PosShellController& again = started();
    // Both controllers share one dependency holder, and the release runs for the first of them
    // alone. A lock taken after that may belong to work in progress and has to stay.
    EXPECT_TRUE(locked(QStringLiteral("left-after-start")));
    EXPECT_EQ(again.state().activeOrderId(), std::optional<QString>(sale));
    EXPECT_EQ(again.state().lines().size(), 1);
    EXPECT_EQ(again.state().selectedLineId(), std::optional<QString>(again.state().lines()[0].id));
    EXPECT_EQ(again.state().totalCents(), 325);

    // Another operator finds nothing to resume.
    actor = QStringLiteral("user-cashier");
    // Forced, because a plain start keeps the sale in progress. The new operator has no open sale,
    // so the order, lines, total and selection of the manager must all be cleared from the state.
    QCoro::waitFor(again.initialize(true));
    EXPECT_EQ(again.state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(again.state().lines().isEmpty());
    EXPECT_EQ(again.state().totalCents(), 0);
    EXPECT_EQ(again.state().selectedLineId(), std::nullopt);
}

TEST_F(PosShellControllerTest, ANonForcedStartKeepsASaleInProgress) {
    PosShellController& c = started();
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    // A copy of the whole state, so that the comparison afterwards covers the lines, selection and
    // messages together and not just the order id.
    const PosShellState before = c.state();
    QCoro::waitFor(c.initialize());
    EXPECT_EQ(c.state(), before);
}

TEST_F(PosShellControllerTest, SwitchingThePriceListRepricesTilesAndLabelsTheState) {
    db.run([](AppDatabase& d) {
        // Cola alone gets a member price, 250 against the default 325. "prod-cola-zero" has none
        // and shows the fallback to the default list.
        venquil::testing::seedPrice(d, venquil::testing::samplePrice(QStringLiteral("cola-member"),
                                                                     QStringLiteral("prod-cola"),
                                                                     QStringLiteral("member"), 250, false));
    });
    PosShellController& c = started();
    EXPECT_EQ(c.state().activePosPriceLabel(), QStringLiteral("Normaal"));
    // The search is opened before the switch, so that there is a list of results which has to be
    // repriced along with the tiles.
    QCoro::waitFor(c.setSearchQuery(QStringLiteral("cola")));
    // Changing the reader's value is not enough by itself; the controller is told to look again by
    // the call that follows.
    price = {QStringLiteral("member"), QStringLiteral("Leden / Speciale avond")};
    QCoro::waitFor(c.onPosPriceContextChanged());
    EXPECT_EQ(c.state().activePosPriceTypeKey(), QStringLiteral("member"));
    EXPECT_EQ(c.state().activePosPriceLabel(), QStringLiteral("Leden / Speciale avond"));
    EXPECT_EQ(product(c.state(), "prod-cola").priceCents, 250);
    // Without a member price the default stays.
    EXPECT_EQ(product(c.state(), "prod-cola-zero").priceCents, 325);
    EXPECT_EQ(c.state().searchResults().first().priceCents, 250);
    // The tap is priced under the same list.
    QCoro::waitFor(c.addProduct(product(c.state(), "prod-cola")));
    EXPECT_EQ(c.state().totalCents(), 250);
}

TEST_F(PosShellControllerTest, AManualGridShowsItsSlotsAndFallsBackOverProfiles) {
    mode = VenquilPosProductScreenCategoryMode::eigenSchermcategorieen;
    db.run([](AppDatabase& d) {
        schema::PosProductGridLayout layout;
        layout.id = QStringLiteral("layout-1");
        layout.tenantId = kSalesTenant;
        layout.locationId = kSalesLocation;
        layout.categoryId = QStringLiteral("cat-frisdrank");
        layout.viewportProfile = QStringLiteral("wide_16_9"); // none stored for standard 4:3
        layout.columns = 2;
        layout.rows = 2;
        layout.createdAt = layout.updatedAt = fixtureTime();
        schema::posProductGridLayoutsTable().insert(d.connection(), layout);
        // Rows and columns count from 0, and a slot lands in cell row × columns + column. With two
        // columns, s2 at (0, 1) is cell 1 and s3 at (1, 1) is cell 3.
        const auto slot = [&](const char* id, qint64 row, qint64 column, const char* productId) {
            schema::PosProductGridSlot s;
            s.id = QString::fromLatin1(id);
            s.layoutId = layout.id;
            s.rowIndex = row;
            s.columnIndex = column;
            s.productId = QString::fromLatin1(productId);
            s.createdAt = s.updatedAt = fixtureTime();
            schema::posProductGridSlotsTable().insert(d.connection(), s);
        };
        slot("s1", 0, 0, "prod-sinas");
        slot("s2", 0, 1, "prod-bier"); // on another tab: still shown here
        slot("s3", 1, 1, "missing");
    });
    PosShellController& c = started();
    EXPECT_TRUE(c.state().useManualProductGrid());
    EXPECT_EQ(c.state().manualProductGridColumns(), std::optional<qint64>(2));
    // Two columns by two rows give four cells, filled or not. Cell 2 has no slot, and cell 3 has
    // one whose product does not exist; both come out as empty cells, so the other tiles keep
    // their place.
    ASSERT_EQ(c.state().productGridCells().size(), 4);
    EXPECT_EQ(c.state().productGridCells()[0].product->id, QStringLiteral("prod-sinas"));
    EXPECT_EQ(c.state().productGridCells()[0].displayPriceCents, std::optional<qint64>(315));
    EXPECT_EQ(c.state().productGridCells()[1].product->id, QStringLiteral("prod-bier"));
    EXPECT_TRUE(c.state().productGridCells()[2].isEmpty);
    EXPECT_TRUE(c.state().productGridCells()[3].isEmpty);
    // The manual grid replaces the plain list, so the two are not shown at once.
    EXPECT_TRUE(c.state().visibleProducts().isEmpty());

    // Another tab without a layout shows the plain list.
    QCoro::waitFor(c.setSelectedProductCategory(QStringLiteral("cat-lunch")));
    EXPECT_FALSE(c.state().useManualProductGrid());
    EXPECT_EQ(c.state().manualProductGridColumns(), std::nullopt);
    EXPECT_EQ(c.state().visibleProducts().size(), 4);
}

TEST_F(PosShellControllerTest, InvalidationReloadsTablesAndPassesTheEventOn) {
    PosShellController& c = started();
    // Counts the events that are passed on; the numbers expected below are running totals for the
    // whole test.
    QSignalSpy published(deps->invalidationHub.get(), &LocalInvalidationHub::published);
    QCoro::waitFor(
        c.ingestExternalSurfaceInvalidation({InvalidationTopic::tables, InvalidationTopic::parkedOrders}));
    EXPECT_EQ(c.state().tables().size(), 10);
    EXPECT_EQ(published.size(), 1);
    // Even an empty set of topics is passed on as an event, which brings the total to 2.
    QCoro::waitFor(c.ingestExternalSurfaceInvalidation({}));
    EXPECT_EQ(published.size(), 2);

    // A burst of events while a reload runs: one more reload takes them all, and every caller waits for
    // the reload that carries its topics.
    std::vector<QCoro::Task<void>> burst;
    // The first call starts a reload at once, and the nineteen that come in meanwhile are gathered
    // into one more. Two events were published before, so the total is 2 + 1 + 1 = 4. The topics
    // alternate, so the gathered reload has to carry both kinds.
    for (int i = 0; i < 20; ++i)
        burst.push_back(c.ingestExternalSurfaceInvalidation(
            {i % 2 == 0 ? InvalidationTopic::tables : InvalidationTopic::parkedOrders}));
    // Each task is waited for, as a caller left behind by the gathering would never end and would
    // hang the test here.
    for (QCoro::Task<void>& task : burst)
        QCoro::waitFor(std::move(task));
    EXPECT_EQ(published.size(), 4);
    EXPECT_EQ(c.state().tables().size(), 10);
}

TEST_F(PosShellControllerTest, OutboxFiguresArriveThroughTheHoldersCallback) {
    PosShellController& c = started();
    // Checked first, since the test calls it directly in place of the scheduler.
    ASSERT_TRUE(static_cast<bool>(deps->onSyncOutboxDiagnostics));
    const QDateTime at = fixtureTime();
    // The three values are the number of waiting events, the last error and the time of the last
    // success.
    deps->onSyncOutboxDiagnostics({3, QStringLiteral("HTTP 500"), at});
    EXPECT_EQ(c.state().syncOutboxPendingCount(), 3);
    EXPECT_EQ(c.state().syncOutboxLastErrorSummary(), std::optional<QString>("HTTP 500"));
    // An absent value keeps the one shown.
    deps->onSyncOutboxDiagnostics({0, std::nullopt, std::nullopt});
    // The count has no absent value, so 0 replaces the 3, while the error and the success time
    // keep what the first call brought.
    EXPECT_EQ(c.state().syncOutboxPendingCount(), 0);
    EXPECT_EQ(c.state().syncOutboxLastErrorSummary(), std::optional<QString>("HTTP 500"));
    EXPECT_EQ(c.state().syncOutboxLastSuccessAt(), std::optional<QDateTime>(at));
}

TEST_F(PosShellControllerTest, TheKioskMenuShowsItsCategoriesAndProductsAtKioskPrices) {
    db.run([](AppDatabase& d) {
        KioskScreenRepository kiosk(d);
        // Of the three categories one belongs to this location, one to no location and one to
        // another location. The first two are shown and the third is left out, hence the two
        // categories expected below.
        const QString drinks = kiosk.createCategory(kSalesTenant, kSalesLocation, QStringLiteral("Drinken"));
        const QString food = kiosk.createCategory(kSalesTenant, std::nullopt, QStringLiteral("Eten"));
        kiosk.createCategory(kSalesTenant, QStringLiteral("loc-elders"), QStringLiteral("Elders"));
        ProductRepository products(d);
        auto cola = *products.findById(QStringLiteral("prod-cola"));
        cola.kioskPriceCents = 300;
        products.update(cola);
        // Linked to the category like the others but not active, so it drops out: four links give
        // three products.
        auto sinas = *products.findById(QStringLiteral("prod-sinas"));
        sinas.isActive = false;
        products.update(sinas);
        auto bare =
            venquil::testing::sampleProduct(QStringLiteral("no-price"), QStringLiteral("Zonder prijs"));
        bare.showOnMainGrid = false; // not on the sales grid: shown all the same
        venquil::testing::seedProduct(d, bare);
        // The products are later checked by position, in the order of these links with the
        // inactive one left out.
        for (const char* id : {"prod-cola", "prod-sinas", "prod-water", "no-price"})
            kiosk.linkProduct(drinks, QString::fromLatin1(id));
        kiosk.linkProduct(food, QStringLiteral("prod-tosti"));
    });
    KioskDisplayNotifier kiosk(*deps);
    QCoro::waitFor(kiosk.load());
    const KioskDisplayState& state = kiosk.state();
    EXPECT_TRUE(state.isLoaded);
    ASSERT_EQ(state.categories.size(), 2);
    EXPECT_EQ(state.categories[0].name, QStringLiteral("Drinken"));
    EXPECT_EQ(state.selectedCategoryId, std::optional<QString>(state.categories[0].id));
    ASSERT_EQ(state.products.size(), 3);
    // The kiosk price of 300 goes before the default of 325. A product without a kiosk price uses
    // the default one, and one without either is still shown, at 0.
    EXPECT_EQ(state.products[0].priceCents, 300); // kiosk price
    EXPECT_EQ(state.products[1].priceCents, 295); // default price
    EXPECT_EQ(state.products[2].productId, QStringLiteral("no-price"));
    EXPECT_EQ(state.products[2].priceCents, 0);

    QCoro::waitFor(kiosk.selectCategory(state.categories[1].id));
    ASSERT_EQ(kiosk.state().products.size(), 1);
    EXPECT_EQ(kiosk.state().products[0].name, QStringLiteral("Tosti Ham/Kaas"));
    // Clearing the choice empties the product list; it does not go back to the first category as
    // the first load did.
    QCoro::waitFor(kiosk.selectCategory(std::nullopt));
    EXPECT_EQ(kiosk.state().selectedCategoryId, std::nullopt);
    EXPECT_TRUE(kiosk.state().products.isEmpty());
}

} // namespace pos_shell_controller_test

namespace pos_shell_controller_test {

// The register closes while a sale's step waits for the database worker (a product being added): the
// operation ends with the controller instead of resuming into it, and the jobs it had queued read nothing
// of it (the order's edit lock is written from the values it took).
TEST_F(PosShellControllerTest, AControllerThatGoesWhileAnOperationWaitsEndsTheOperation) {
    // The returned reference is not kept, because the test destroys the controller itself through
    // the fixture's member.
    started();
    const PosProductView cola = product(controller->state(), QStringLiteral("prod-cola"));
    // Empty until the operation has ended, which lets the test tell one that still waits from one
    // that ended with an error.
    std::optional<TaskOutcome<void>> outcome;
    // Waits for the operation and stores how it ended. The captured reference lives in the lambda
    // object and not in the coroutine, so the lambda stands outside the block and outlives the
    // suspended call.
    auto drive = [&outcome](QCoro::Task<void> operation) -> QCoro::Task<void> {
        auto settling = asOutcome(std::move(operation));
        outcome.emplace(co_await settling);
    };
    {
        // Keeps the database worker occupied, so the added product cannot get through before the
        // controller is destroyed. It is declared first in the block and so goes last, after the
        // reset, which is when the queued jobs can run.
        venquil::testing::WorkerHold hold(db.database());
        auto driving = drive(controller->addProduct(cola));
        controller.reset();
    }
    // Handles events while waiting, which the operation needs in order to end, and fails after 10
    // seconds if it never does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10'000));
    // The end has its own kind, OwnerGone, apart from success and from ordinary errors. An
    // operation that had run on to a normal result would fail here.
    EXPECT_TRUE(outcome->holds<OwnerGone>()) << outcome->errorMessage().toStdString();
    // Nothing was added over a controller that was gone.
    for (const OrderFoundationEntry& order : orders())
        EXPECT_EQ(
            db.run([id = order.id](AppDatabase& d) { return OrderLineRepository(d).listByOrder(id).size(); }),
            0u);
}

} // namespace pos_shell_controller_test
