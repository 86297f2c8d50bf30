// A tap on the sales page as the operator makes it, on a catalogue of 300 and of 3 000 articles in "Alle":
// on the page's view models (the product panel's tile tapped until the line stands on the sale and the
// register is free again; "Contant" on the checkout panel until "Afgerekend"), and on the real screen
// (the page in a 1280 × 720 offscreen window: the tile clicked until the line is drawn, "Contant" clicked
// until "Afgerekend" is drawn). A tap's cost should not grow with the catalogue: the two sizes lie close.
// Counter: the product panel's cellsChanged signals per tap (or per sale).

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/checkout/pos_checkout_panel_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/products/pos_product_panel_model.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/printing/print_event_publisher.h"
#include "support/qml_screen_harness.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/bench_application.h"
#include "support/bench_demo_data.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

using namespace venquil;

namespace sales_page_tap_bench {

constexpr int kDemoArticles = 20;

// The example shop (manager PIN 1111) with articles added until "Alle" holds `articles`.
void seedShop(AppDatabase& d, int articles) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    ProvisionDemoDataCommand seed{
        CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), "bench-device"),
        "tenant-1",
        "loc-1",
        false,
        QStringLiteral("1111"),
        QStringLiteral("2222")};
    ProvisionDemoDataCommandExecutor executor(d);
    if (bus.run(seed, executor, {.runInTransaction = true}).isFailure())
        throw std::runtime_error("demo data");
    bench::addBulkArticles(d, articles - kDemoArticles);
}

template <typename F> bool waitUntil(F condition, int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A register with the example shop and `articles` articles, its manager signed in, the sales session
// loaded and a page state over it whose start-up chain does not run.
struct TapRegister {
    testing::TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellSession> session;
    std::unique_ptr<PosShellPageState> page;
    QString productId;

    explicit TapRegister(int articles) {
        bench::ensureBenchApplication();
        db.run([articles](AppDatabase& d) { seedShop(d, articles); });
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), "bench-device", QStringLiteral("Kassa 1"), "loc-1",
                                          "tenant-1", publisher, options);
        deps->windowsPrinters = std::make_shared<bench::NoBenchPrinters>();
        PosShellSessionOptions sessionOptions;
        sessionOptions.priceListsFile = QString();
        session = std::make_unique<PosShellSession>(*deps, sessionOptions);
        const VenquilLoginResult login =
            QCoro::waitFor(session->auth().loginWithPin(QStringLiteral("1111"), std::nullopt));
        if (!std::holds_alternative<VenquilLoginOk>(login))
            throw std::runtime_error("sign-in");
        QCoro::waitFor(session->controller().initialize());
        page = std::make_unique<PosShellPageState>(*session, false);
        // The first article of "Alle" sold by the piece at a fixed price without options: an added one, at
        // the top of the grid.
        for (const PosProductView& product : state().visibleProducts())
            if (product.id.startsWith(QLatin1String("bulk-"))) {
                productId = product.id;
                break;
            }
        settle();
    }

    ~TapRegister() {
        settle();
        page.reset();
        session.reset();
    }

    PosShellController& controller() { return session->controller(); }
    const PosShellState& state() { return session->controller().state(); }
    bool free() { return !state().isBusy() && !state().isLoading(); }

    // Lets queued work end: the state quiet for 100 ms.
    void settle() {
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&controller(), &PosShellController::stateChanged, [&changes] { ++changes; });
        QDeadlineTimer deadline(10000);
        QElapsedTimer quiet;
        quiet.start();
        while (!deadline.hasExpired() && quiet.elapsed() < 100) {
            const int before = changes;
            db.run([](AppDatabase&) {});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (changes != before || !free())
                quiet.restart();
        }
        QObject::disconnect(counting);
    }

    // The sale emptied: its lines removed and the result gone, as after "Afgerekend".
    void clearSale() {
        if (!state().receiptLines().isEmpty() || state().activeOrderId())
            QCoro::waitFor(controller().clearOrder());
        settle();
    }
};

// One register per size for the view models, another per size for the screen.
TapRegister& tapRegister(int articles, bool forScreen = false) {
    // The application first, so that the registers go before it at exit.
    bench::ensureBenchApplication();
    static std::map<std::pair<int, bool>, TapRegister*> registers;
    TapRegister*& slot = registers[{articles, forScreen}];
    if (!slot)
        slot = &bench::keptToTheEnd(new TapRegister(articles));
    return *slot;
}

// The product panel over the page at the size a 1280 × 720 screen gives it.
struct Panel {
    PosProductPanelModel model;
    int cellsChanged = 0;
    explicit Panel(TapRegister& r) {
        model.setGridWidth(760);
        model.setGridHeight(560);
        model.setPage(r.page.get());
        QObject::connect(&model, &PosProductPanelModel::cellsChanged, [this] { ++cellsChanged; });
    }
    int indexOf(const QString& productId) const {
        const QVariantList cells = model.cells();
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i].toMap().value(QStringLiteral("productId")).toString() == productId)
                return i;
        return -1;
    }
};

void BM_SalesPageTap(benchmark::State& state) {
    TapRegister& r = tapRegister(static_cast<int>(state.range(0)));
    r.clearSale();
    Panel panel(r);
    const int index = panel.indexOf(r.productId);
    if (index < 0) {
        state.SkipWithError("no tile");
        return;
    }
    int taps = 0;
    panel.cellsChanged = 0;
    for (auto _ : state) {
        const qsizetype before = r.state().lines().size();
        panel.model.tapCell(index);
        if (!waitUntil([&] { return r.state().lines().size() == before + 1 && r.free(); })) {
            state.SkipWithError("no line");
            break;
        }
        ++taps;
        if (r.state().lines().size() >= 20) {
            state.PauseTiming();
            r.clearSale();
            state.ResumeTiming();
        }
    }
    state.counters["articles"] = static_cast<double>(r.state().products().size());
    state.counters["cellsChanged"] = taps ? double(panel.cellsChanged) / taps : 0.0;
    r.clearSale();
}
BENCHMARK(BM_SalesPageTap)->ArgName("articles")->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_SalesPageCashCheckout(benchmark::State& state) {
    TapRegister& r = tapRegister(static_cast<int>(state.range(0)));
    r.clearSale();
    Panel panel(r);
    PosCheckoutPanelModel checkout;
    checkout.setScreenWidth(1280);
    checkout.setScreenHeight(720);
    checkout.setPageObject(r.page.get());
    const int index = panel.indexOf(r.productId);
    if (index < 0) {
        state.SkipWithError("no tile");
        return;
    }
    int sales = 0;
    int cellsChanged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.model.tapCell(index);
        const bool rungUp = waitUntil([&] { return r.state().lines().size() == 1 && r.free(); });
        r.page->_guardedOpenCheckout();
        const bool open =
            waitUntil([&] { return r.page->checkoutPanelOpen() && r.state().isCheckoutOpen() && r.free(); });
        r.settle();
        const int changedBefore = panel.cellsChanged;
        if (!rungUp || !open) {
            state.SkipWithError("no checkout");
            break;
        }
        state.ResumeTiming();
        // "Contant" with nothing typed: the amount due, paid exactly.
        checkout.chooseMethod(QStringLiteral("cash"), QStringLiteral("manual"), QStringLiteral("cash"));
        if (!waitUntil([&] { return checkout.headerTitle() == QLatin1String("Afgerekend") && r.free(); })) {
            state.SkipWithError("not paid");
            break;
        }
        state.PauseTiming();
        cellsChanged += panel.cellsChanged - changedBefore;
        ++sales;
        r.page->_onCheckoutCloseButton();
        waitUntil([&] { return !r.page->checkoutPanelOpen() && r.state().lines().isEmpty() && r.free(); });
        r.settle();
        state.ResumeTiming();
    }
    state.counters["articles"] = static_cast<double>(r.state().products().size());
    state.counters["cellsChanged"] = sales ? double(cellsChanged) / sales : 0.0;
    r.clearSale();
}
BENCHMARK(BM_SalesPageCashCheckout)->ArgName("articles")->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

const QByteArray& pageSource() {
    static const QByteArray source = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                     "    required property PosShellPageState thePage\n"
                                     "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";
    return source;
}

// The sales page of a register in a 1280 × 720 offscreen window, and the frames it drew.
struct Screen {
    TapRegister& r;
    testing::QmlScreenHarness harness{QSize(1280, 720)};
    int frames = 0;

    explicit Screen(TapRegister& reg) : r(reg) {
        if (!harness.loadInline(pageSource(),
                                {{QStringLiteral("thePage"), QVariant::fromValue(r.page.get())}}))
            throw std::runtime_error(harness.errors().toStdString());
        QObject::connect(&harness.view(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        if (!waitUntil([&] { return harness.isShown(QStringLiteral("pos-sales-layout")); }))
            throw std::runtime_error("no sales layout");
        r.settle();
        harness.settle();
    }

    // The centre of the item in the window, once it is shown there (none when it is not within 20 s).
    std::optional<QPoint> centreOf(const QString& objectName) {
        std::optional<QPoint> centre;
        waitUntil(
            [&] {
                QQuickItem* item = harness.find(objectName);
                if (!item || !harness.isShown(objectName))
                    return false;
                const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
                if (!QRect(QPoint(0, 0), harness.view().size()).contains(at))
                    return false;
                centre = at;
                return true;
            },
            20000);
        return centre;
    }

    // Clicks the point, then runs the event loop until `done` holds and a frame was drawn after.
    template <typename F> bool clickUntilDrawn(QPoint at, F done) {
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, at);
        if (!waitUntil(done))
            return false;
        const int drawn = frames;
        return waitUntil([&] { return frames > drawn; }, 2000);
    }
};

void BM_SalesScreenTap(benchmark::State& state) {
    TapRegister& r = tapRegister(static_cast<int>(state.range(0)), true);
    r.clearSale();
    Screen screen(r);
    const std::optional<QPoint> tile = screen.centreOf(QStringLiteral("add-product-") + r.productId);
    if (!tile) {
        state.SkipWithError("no tile");
        return;
    }
    for (auto _ : state) {
        const qsizetype before = r.state().lines().size();
        if (!screen.clickUntilDrawn(*tile,
                                    [&] { return r.state().lines().size() == before + 1 && r.free(); })) {
            state.SkipWithError("no line");
            break;
        }
        if (r.state().lines().size() >= 20) {
            state.PauseTiming();
            r.clearSale();
            screen.harness.settle();
            state.ResumeTiming();
        }
    }
    state.counters["articles"] = static_cast<double>(r.state().products().size());
    r.clearSale();
}
BENCHMARK(BM_SalesScreenTap)->ArgName("articles")->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_SalesScreenCashCheckout(benchmark::State& state) {
    TapRegister& r = tapRegister(static_cast<int>(state.range(0)), true);
    r.clearSale();
    Screen screen(r);
    const std::optional<QPoint> tile = screen.centreOf(QStringLiteral("add-product-") + r.productId);
    if (!tile) {
        state.SkipWithError("no tile");
        return;
    }
    const QString cash = QStringLiteral("checkout-method-cash");
    for (auto _ : state) {
        state.PauseTiming();
        const bool rungUp =
            screen.clickUntilDrawn(*tile, [&] { return r.state().lines().size() == 1 && r.free(); });
        r.page->_guardedOpenCheckout();
        const bool open = waitUntil([&] { return screen.harness.isShown(cash) && r.free(); });
        screen.harness.settle();
        const std::optional<QPoint> contant = screen.centreOf(cash);
        if (!rungUp || !open || !contant) {
            state.SkipWithError("no checkout");
            break;
        }
        // Found before the click: a search through the window's items costs with every tile.
        QPointer<QQuickItem> title = screen.harness.find(QStringLiteral("checkout-title"));
        state.ResumeTiming();
        if (!screen.clickUntilDrawn(*contant, [&] {
                if (!title)
                    title = screen.harness.find(QStringLiteral("checkout-title"));
                return title && title->property("text").toString() == QLatin1String("Afgerekend") && r.free();
            })) {
            state.SkipWithError("not paid");
            break;
        }
        state.PauseTiming();
        r.page->_onCheckoutCloseButton();
        waitUntil([&] { return !r.page->checkoutPanelOpen() && r.state().lines().isEmpty() && r.free(); });
        r.settle();
        screen.harness.settle();
        state.ResumeTiming();
    }
    state.counters["articles"] = static_cast<double>(r.state().products().size());
    r.clearSale();
}
BENCHMARK(BM_SalesScreenCashCheckout)
    ->ArgName("articles")
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

} // namespace sales_page_tap_bench
