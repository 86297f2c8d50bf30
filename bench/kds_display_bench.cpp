// The kitchen display at 10, 300 and 2 000 open tickets.
//
// Model: one more plain ESC/POS ticket read by the intake (KitchenPayloadReader), taken by the kitchen engine
// and drawn into the ticket grid's model (split, frame, card rows), as the page does at each arrival; the
// clock's tick of the grid with nothing changed; a bump of the oldest ticket and its recall drawn into the
// grid; and the raw floor, the bare parse of the same bytes.
//
// Screen: the real kitchen display page (QML) in a window (offscreen, or the X display QT_QPA_PLATFORM=xcb
// gives, e.g. under xvfb-run) over its real service and listener on 127.0.0.1. Counters: the memory over the
// empty display per open ticket, the tickets sent by tills in a process of their own, the CPU share of one
// core at rest (30 s, nothing arriving), the time one more ticket takes to stand in the grid's rows with a
// frame drawn after it, and the memory once every ticket is bumped. The bump taps "ALLES KLAAR" on the first
// card and recalls the ticket, and gives the time until the card is gone (or back) with a frame drawn after
// it. The rush sends 2 000 tickets over 60 s (one connection each) and gives the time to screen (median and
// p99), the last ticket's and how long the senders' connections stayed open.

#include "app/kds/kds_bel.h"
#include "app/kds/kds_card_rows.h"
#include "app/kds/kds_service_provider.h"
#include "app/kds/kds_shell_page_state.h"
#include "app/kds/kds_ticket_grid_model.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/domain/kitchen/kitchen_event.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/intake/escpos_text_ticket_parser.h"
#include "core/kitchen/intake/kitchen_payload_reader.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/kitchen/local_kds_screen_controller.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "platform/secure_key_store.h"
#include "services/kds/kds_service.h"
#include "services/printing/print_event_publisher.h"
#include "support/bench_application.h"
#include "support/qml_screen_harness.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace venquil;

namespace kds_display_bench {

// A plain till ticket, one of a kind by its number: a table, three dishes, one with an option.
QByteArray ticket(int number) {
    return QStringLiteral("Bon %1 Di 30-12-2026 17:22\nTafel %2\n2 Biefstuk\n+ medium\n3 Friet\n1 Salade\n")
        .arg(number, 6, 10, QLatin1Char('0'))
        .arg(1 + number % 60)
        .toUtf8();
}

// ---- the model ----

struct ModelKitchen {
    KitchenEngine engine{[](const QString&) {}};
    LocalKdsScreenController controller{engine};
    KitchenPayloadReader reader{VenquilTicketMapper(), KpPrintMapper()};
    KitchenPayloadSink sink;
    KdsTicketGridModel grid;
    QDateTime now = QDateTime::currentDateTime();
    int next = 1;

    ModelKitchen() {
        sink.log = [](const QString&) {};
        sink.deliver = [this](const KitchenEvent& event) { engine.handleEvent(event); };
    }
    void take(const QByteArray& bytes) {
        reader.process(bytes, QStringLiteral("127.0.0.1:50000"), KitchenIntakeFlags{}, sink);
    }
    bool timeDependent = true;
    void redraw() {
        KdsGridFrame frame;
        frame.now = now;
        // The list the engine publishes, as the page takes it from the stream.
        const KitchenOrderList orders = engine.orderList();
        timeDependent = kdsZichtbaarheidVolgtDeTijd(orders, now);
        frame.visible = kdsSplitOrders(orders, std::nullopt, now).visible;
        frame.controller = &controller;
        grid.setFrame(std::move(frame));
    }
    void fill(int open) {
        for (int i = 0; i < open; ++i)
            take(ticket(next++));
        redraw();
    }
};

void BM_KdsTicketIntoGrid(benchmark::State& state) {
    bench::ensureBenchApplication();
    ModelKitchen kitchen;
    kitchen.fill(static_cast<int>(state.range(0)));
    QSet<QString> known;
    for (const KitchenOrder& order : kitchen.engine.allOrders())
        known.insert(order.kitchenOrderId);
    for (auto _ : state) {
        kitchen.take(ticket(kitchen.next++));
        kitchen.redraw();
        state.PauseTiming();
        // Back to the same number of open tickets: the new one is served.
        for (const KitchenOrder& order : kitchen.engine.allOrders()) {
            if (known.contains(order.kitchenOrderId))
                continue;
            known.insert(order.kitchenOrderId);
            for (const KitchenLine& line : order.lines)
                kitchen.engine.readyLine(order.kitchenOrderId, line.kitchenLineId);
            kitchen.engine.serveOrder(order.kitchenOrderId);
        }
        kitchen.redraw();
        state.ResumeTiming();
    }
    state.counters["open"] = static_cast<double>(kitchen.grid.cardCount());
}
BENCHMARK(BM_KdsTicketIntoGrid)->Arg(10)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

// The clock's tick with nothing changed, as the page takes it a second later: the cards' clocks move, or
// the whole grid is drawn again while a cancellation that is still shown could change which tickets show.
void BM_KdsGridTick(benchmark::State& state) {
    bench::ensureBenchApplication();
    ModelKitchen kitchen;
    kitchen.fill(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kitchen.now = kitchen.now.addSecs(1);
        if (kitchen.timeDependent)
            kitchen.redraw();
        else
            kitchen.grid.setNow(kitchen.now);
    }
    state.counters["open"] = static_cast<double>(kitchen.grid.cardCount());
}
BENCHMARK(BM_KdsGridTick)->Arg(10)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

// A bump of the oldest open ticket ("ALLES KLAAR") drawn into the grid, and its way back ("Terug in
// bereiding"), half a second after the last redraw (the cards' clocks move as they do between two ticks).
void bumpOrRecall(benchmark::State& state, bool bump) {
    bench::ensureBenchApplication();
    ModelKitchen kitchen;
    kitchen.fill(static_cast<int>(state.range(0)));
    const auto bumpOldest = [&] {
        const QString id = kitchen.grid.frame().visible.front().kitchenOrderId;
        kitchen.controller.readyAllLines(id, std::nullopt);
        kitchen.now = kitchen.now.addMSecs(500);
        kitchen.redraw();
        return id;
    };
    const auto recall = [&](const QString& id) {
        kitchen.controller.unbumpOrder(id);
        kitchen.now = kitchen.now.addMSecs(500);
        kitchen.redraw();
    };
    for (auto _ : state) {
        if (bump) {
            const QString id = bumpOldest();
            state.PauseTiming();
            recall(id);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            const QString id = bumpOldest();
            state.ResumeTiming();
            recall(id);
        }
    }
    state.counters["open"] = static_cast<double>(kitchen.grid.cardCount());
}
void BM_KdsBumpIntoGrid(benchmark::State& state) {
    bumpOrRecall(state, true);
}
void BM_KdsRecallIntoGrid(benchmark::State& state) {
    bumpOrRecall(state, false);
}
BENCHMARK(BM_KdsBumpIntoGrid)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KdsRecallIntoGrid)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

// The raw floor: the bare parse of the same bytes.
void BM_KdsTicketParseRaw(benchmark::State& state) {
    int number = 1;
    for (auto _ : state) {
        auto parsed = EscposTextTicketParser::parse(ticket(number++), QStringLiteral("1"));
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_KdsTicketParseRaw)->Unit(benchmark::kMillisecond);

// ---- the screen ----

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The parts of the resident memory, in kB: the anonymous pages, the pages of files mapped (the libraries'
// code and data that the screens touched, which the system may also drop) and the blocks in use of the main
// thread's heap (malloc; the script engine's heap and the workers' heaps are not in it).
struct MemoryParts {
    long rss = 0;
    long anon = 0;
    long file = 0;
    long heapInUse = 0;
};
MemoryParts memoryParts() {
    MemoryParts parts;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const long value = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
            if (line.startsWith("VmRSS:"))
                parts.rss = value;
            else if (line.startsWith("RssAnon:"))
                parts.anon = value;
            else if (line.startsWith("RssFile:"))
                parts.file = value;
        }
    }
    const struct mallinfo2 heap = mallinfo2();
    parts.heapInUse = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    return parts;
}
void printParts(const char* what, int open, const MemoryParts& now, const MemoryParts& empty) {
    const double n = std::max(1, open);
    std::fprintf(
        stderr,
        "open %d, %s: over the empty display %.1f kB a ticket (anonymous %.1f, files %.1f, heap in use "
        "%.1f)\n",
        open, what, static_cast<double>(now.rss - empty.rss) / n,
        static_cast<double>(now.anon - empty.anon) / n, static_cast<double>(now.file - empty.file) / n,
        static_cast<double>(now.heapInUse - empty.heapInUse) / n);
}

// The CPU time of the whole process (all threads) in seconds.
double cpuSeconds() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

const QByteArray& pageSource() {
    static const QByteArray source = "import QtQuick\nimport Venquil.Kds\nItem {\n"
                                     "    required property var theSession\n"
                                     "    KdsShellPage { session: theSession; anchors.fill: parent }\n}\n";
    return source;
}

struct SilentBell final : KdsBelSpeler {
    QCoro::Task<void> speel(QByteArray, int) override { co_return; }
};

// A kitchen display device on the real clock: its database, service (listening on 127.0.0.1 at a free
// port) and session, and the page in a 1280 x 720 window.
struct ScreenDevice {
    testing::TempAppDatabase db;
    QTemporaryDir keyFolder;
    platform::FileSecureKeyStore keys{keyFolder.path()};
    QTemporaryDir captureFolder;
    UuidIdSource ids;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellSession> session;
    std::unique_ptr<testing::QmlScreenHarness> screen;
    // Found once: the page and its grid's rows stay for the screen's life.
    QPointer<KdsShellPageState> pageState;

    ScreenDevice() {
        KdsServiceOptions options;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        options.listenPortOverride = 0;
        options.captureFolder = QDir(captureFolder.path()).filePath(QStringLiteral("kds_captures"));
        options.linkKeyStore = &keys;
        options.ids = &ids;
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions(options);
        kdsBel().setSpeler(std::make_shared<SilentBell>());
        PosShellRootOptions root;
        root.customerApiBaseUrl = QString();
        root.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("kds-1"), QStringLiteral("Keuken 1"),
                                          QStringLiteral("8e2d4c6b-0a1f-4e3d-b5c7-9d1e3f5a7b9c"),
                                          QStringLiteral("5b0c6f2e-1d3a-4c8b-9e7f-2a4b6c8d0e1f"), publisher,
                                          root);
        PosShellSessionOptions sessionOptions;
        sessionOptions.priceListsFile = QString();
        sessionOptions.wireLanReaders = false;
        session = std::make_unique<PosShellSession>(*deps, sessionOptions);
    }
    ~ScreenDevice() {
        screen.reset();
        kdsServiceProvider().reset();
        kdsServiceProvider().setOptions({});
        kdsBel().setSpeler(nullptr);
        db.run([](AppDatabase&) {});
        QCoreApplication::processEvents();
        session.reset();
        deps.reset();
    }
    bool open() {
        screen = std::make_unique<testing::QmlScreenHarness>(QSize(1280, 720));
        if (!screen->loadInline(
                pageSource(), {{QStringLiteral("theSession"), QVariant::fromValue<QObject*>(session.get())}}))
            return false;
        if (!screen->waitFor(
                [&] {
                    pageState = qobject_cast<KdsShellPageState*>(
                        screen->findObject(QStringLiteral("kds-shell-page-state")));
                    return pageState && pageState->isReady();
                },
                20000))
            return false;
        return true;
    }
    KdsShellPageState* page() const { return pageState.data(); }
    int rows() const { return page()->grid().cardRows()->rowCount(); }
    quint16 port() const { return static_cast<quint16>(kdsServiceProvider().current()->listeningPort()); }
};

// A till that writes its ticket and closes once connected; how long its connection stayed open is kept.
struct Till {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QElapsedTimer open;
    qint64 closedAfterMs = -1;
};
void send(Till& till, quint16 port, const QByteArray& bytes) {
    QTcpSocket* socket = till.socket.get();
    till.open.start();
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                     [&till] { till.closedAfterMs = till.open.elapsed(); });
    socket->connectToHost(QHostAddress::LocalHost, port);
}

// Runs the event loop until `rows` rows stand in the grid and a frame was drawn after; the time it took.
qint64 untilShown(ScreenDevice& device, int rows, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (device.rows() < rows && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    device.screen->settle();
    return clock.elapsed();
}

// Sends `count` tickets, 50 at a time, and waits until they are all shown.
void sendTickets(ScreenDevice& device, int& number, int count) {
    const int target = device.rows() + count;
    std::vector<std::unique_ptr<Till>> tills;
    for (int i = 0; i < count; ++i) {
        tills.push_back(std::make_unique<Till>());
        send(*tills.back(), device.port(), ticket(number++));
        if (tills.size() % 50 == 0)
            untilShown(device, target - count + i + 1, 120'000);
    }
    untilShown(device, target, 300'000);
}

// Tills outside the display, as in a kitchen: a child process sends `count` tickets from number `first` on,
// one connection each and one after the other, to 127.0.0.1, so that the senders' sockets and buffers are
// not in the display's memory. The child only makes system calls (the tickets are made before the fork).
pid_t sendFromOutside(quint16 port, int first, int count) {
    std::vector<QByteArray> tickets;
    for (int i = 0; i < count; ++i)
        tickets.push_back(ticket(first + i));
    const pid_t child = fork();
    if (child != 0)
        return child;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const QByteArray& bytes : tickets) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(1);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t written =
                ::write(socket, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (written <= 0)
                _exit(1);
            done += written;
        }
        ::shutdown(socket, SHUT_WR);
        char sink[256];
        while (::read(socket, sink, sizeof sink) > 0) {
        }
        ::close(socket);
    }
    _exit(0);
}

void BM_KdsScreenOpenTickets(benchmark::State& state) {
    bench::ensureBenchApplication();
    const int open = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ScreenDevice device;
        if (!device.open()) {
            state.SkipWithError("the page did not load");
            return;
        }
        device.screen->settle();
        QTest::qWait(1500);
        const long rssEmpty = residentKilobytes();
        const MemoryParts partsEmpty = memoryParts();
        // A rush from tills outside the process, as by hand.
        int number = 1;
        const pid_t tills = sendFromOutside(device.port(), number, open);
        number += open;
        untilShown(device, open, 300'000);
        int tillsStatus = -1;
        waitpid(tills, &tillsStatus, 0);
        if (device.rows() != open || !WIFEXITED(tillsStatus) || WEXITSTATUS(tillsStatus) != 0) {
            state.SkipWithError("the tills' tickets did not all come");
            return;
        }
        // The new tickets' flash (6 s) is over before the display is at rest.
        QTest::qWait(7000);
        device.screen->settle();
        const long rssOpen = residentKilobytes();
        const MemoryParts partsOpen = memoryParts();
        printParts("open", open, partsOpen, partsEmpty);

        // At rest: nothing arrives for 30 seconds.
        int restFrames = 0;
        const QMetaObject::Connection frames = QObject::connect(
            &device.screen->view(), &QQuickWindow::frameSwapped, [&restFrames] { ++restFrames; });
        const double cpuBefore = cpuSeconds();
        QElapsedTimer rest;
        rest.start();
        QTest::qWait(30'000);
        const double restSeconds = static_cast<double>(rest.elapsed()) / 1000.0;
        const double restShare = (cpuSeconds() - cpuBefore) / restSeconds;
        QObject::disconnect(frames);

        std::fprintf(stderr, "open %d: %.1f kB a ticket, at rest %.1f %% of a core, %.1f frames a second\n",
                     open, static_cast<double>(rssOpen - rssEmpty) / open, 100.0 * restShare,
                     restFrames / restSeconds);

        // One more small ticket.
        Till till;
        QElapsedTimer shown;
        shown.start();
        send(till, device.port(), ticket(number++));
        untilShown(device, open + 1, 60'000);
        const qint64 oneMoreMs = shown.elapsed();

        std::fprintf(stderr, "open %d: one more ticket on screen in %lld ms\n", open,
                     static_cast<long long>(oneMoreMs));

        // Every ticket bumped: the memory the cards took is given back.
        KdsScreenController* controller = &kdsServiceProvider().current()->controller();
        const KitchenOrderList toBump = device.page()->visibleOrders();
        for (const KitchenOrder& order : toBump) {
            controller->readyAllLines(order.kitchenOrderId, std::nullopt);
            controller->serveOrder(order.kitchenOrderId);
        }
        device.screen->waitFor([&] { return device.rows() == 0; }, 120'000);
        // The bumps' writes end first: the jobs still waiting in the database's queue (thousands after a
        // quick run of bumps on a loaded machine) are not what the display keeps.
        const QFuture<void> written = device.db.database().drain();
        device.screen->waitFor([&] { return written.isFinished(); }, 300'000);
        // The memory freed goes back 2 s after the last bump.
        QTest::qWait(3000);
        device.screen->settle();
        const long rssBumped = residentKilobytes();
        printParts("bumped", open, memoryParts(), partsEmpty);

        state.SetIterationTime(static_cast<double>(oneMoreMs) / 1000.0);
        state.counters["open"] = open;
        state.counters["kb_per_ticket"] = static_cast<double>(rssOpen - rssEmpty) / open;
        state.counters["rest_cpu_pct"] = 100.0 * restShare;
        state.counters["rest_frames_per_s"] = restFrames / restSeconds;
        state.counters["one_more_ms"] = static_cast<double>(oneMoreMs);
        state.counters["rss_empty_mb"] = static_cast<double>(rssEmpty) / 1024.0;
        state.counters["rss_open_mb"] = static_cast<double>(rssOpen) / 1024.0;
        state.counters["rss_bumped_mb"] = static_cast<double>(rssBumped) / 1024.0;
        state.counters["anon_kb_per_ticket"] = static_cast<double>(partsOpen.anon - partsEmpty.anon) / open;
        state.counters["heap_kb_per_ticket"] =
            static_cast<double>(partsOpen.heapInUse - partsEmpty.heapInUse) / open;
    }
}
BENCHMARK(BM_KdsScreenOpenTickets)
    ->Arg(10)
    ->Arg(35)
    ->Arg(300)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Runs the event loop until the condition holds, then until a frame was drawn after it; the time it took
// (from `clock`'s start).
qint64 untilDrawn(ScreenDevice& device, const std::function<bool()>& condition, const QElapsedTimer& clock,
                  int timeoutMs) {
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    device.screen->settle();
    return clock.elapsed();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A cook taps "ALLES KLAAR" on the first card of the real page, and the ticket comes back by "Terug in
// bereiding": the time from the tap until the card is gone (or back) with a frame drawn after it; the
// median of ten of each.
void BM_KdsScreenBump(benchmark::State& state) {
    bench::ensureBenchApplication();
    const int open = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ScreenDevice device;
        if (!device.open()) {
            state.SkipWithError("the page did not load");
            return;
        }
        device.screen->settle();
        int number = 1;
        sendTickets(device, number, open);
        QTest::qWait(7000);
        device.screen->settle();
        KdsScreenController* controller = &kdsServiceProvider().current()->controller();
        std::vector<double> bumps;
        std::vector<double> recalls;
        for (int i = 0; i < 10; ++i) {
            // Between two ticks of the clock, as a tap comes.
            QTest::qWait(1500);
            const QString id = device.page()->visibleOrders().front().kitchenOrderId;
            QQuickItem* card = device.screen->find(QStringLiteral("kds-order-card-") + id);
            QQuickItem* button = nullptr;
            for (QQuickItem* item : card ? card->findChildren<QQuickItem*>() : QList<QQuickItem*>())
                if (item->objectName() == QLatin1String("kds-kaart-knop"))
                    button = item;
            if (!button) {
                state.SkipWithError("no button on the first card");
                return;
            }
            const QPoint centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QElapsedTimer tapped;
            tapped.start();
            QTest::mouseClick(&device.screen->view(), Qt::LeftButton, Qt::NoModifier, centre);
            bumps.push_back(static_cast<double>(untilDrawn(
                device, [&] { return device.rows() == open - 1; }, tapped, 60'000)));
            QTest::qWait(1500);
            QElapsedTimer recalled;
            recalled.start();
            controller->unbumpOrder(id);
            recalls.push_back(static_cast<double>(untilDrawn(
                device, [&] { return device.rows() == open; }, recalled, 60'000)));
        }
        state.SetIterationTime(median(bumps) / 1000.0);
        state.counters["open"] = open;
        state.counters["bump_ms_median"] = median(bumps);
        state.counters["bump_ms_max"] = *std::max_element(bumps.begin(), bumps.end());
        state.counters["recall_ms_median"] = median(recalls);
        state.counters["recall_ms_max"] = *std::max_element(recalls.begin(), recalls.end());
    }
}
BENCHMARK(BM_KdsScreenBump)
    ->Arg(300)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The cook's tap as the screen sees it, on an X display (`QT_QPA_PLATFORM=xcb xvfb-run -a`): a real
// pointer click through the X server (xdotool) on "ALLES KLAAR" of the first card, until the first frame
// drawn without that card. Two spans: from the moment the click is sent (xdotool started) and from the
// moment the press reaches the program. The median and the largest of ten, the ticket brought back by
// "Terug in bereiding" in between.
void BM_KdsScreenTapToFrame(benchmark::State& state) {
    bench::ensureBenchApplication();
    const int open = static_cast<int>(state.range(0));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display: QT_QPA_PLATFORM=xcb xvfb-run -a venquil_bench");
        return;
    }
    for (auto _ : state) {
        ScreenDevice device;
        if (!device.open()) {
            state.SkipWithError("the page did not load");
            return;
        }
        QQuickWindow& window = device.screen->view();
        window.requestActivate();
        device.screen->settle();
        int number = 1;
        sendTickets(device, number, open);
        QTest::qWait(7000);
        device.screen->settle();
        KdsScreenController* controller = &kdsServiceProvider().current()->controller();
        // The moment the press reaches the window.
        qint64 pressedAt = -1;
        QElapsedTimer clock;
        clock.start();
        struct PressWatch : QObject {
            qint64* at;
            QElapsedTimer* clock;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::MouseButtonPress && *at < 0)
                    *at = clock->elapsed();
                return QObject::eventFilter(object, event);
            }
        } watch;
        watch.at = &pressedAt;
        watch.clock = &clock;
        window.installEventFilter(&watch);
        std::vector<double> fromSent;
        std::vector<double> fromPress;
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(1500);
            const QString id = device.page()->visibleOrders().front().kitchenOrderId;
            QPointer<QQuickItem> card = device.screen->find(QStringLiteral("kds-order-card-") + id);
            QQuickItem* button = nullptr;
            for (QQuickItem* item : card ? card->findChildren<QQuickItem*>() : QList<QQuickItem*>())
                if (item->objectName() == QLatin1String("kds-kaart-knop"))
                    button = item;
            if (!button) {
                state.SkipWithError("no button on the first card");
                return;
            }
            const QPoint centre =
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            // The first frame drawn once the card is gone from the scene.
            qint64 drawnAt = -1;
            const QMetaObject::Connection frames =
                QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
                    if (drawnAt < 0 && pressedAt >= 0 && (!card || !card->isVisible() || !card->window()))
                        drawnAt = clock.elapsed();
                });
            pressedAt = -1;
            const qint64 sentAt = clock.elapsed();
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                     QString::number(window.winId()), QString::number(centre.x()),
                                     QString::number(centre.y()), QStringLiteral("click"),
                                     QStringLiteral("1")});
            while (drawnAt < 0 && clock.elapsed() - sentAt < 60'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QObject::disconnect(frames);
            if (drawnAt < 0) {
                state.SkipWithError("the card did not go");
                return;
            }
            fromSent.push_back(static_cast<double>(drawnAt - sentAt));
            fromPress.push_back(static_cast<double>(drawnAt - pressedAt));
            QTest::qWait(1500);
            controller->unbumpOrder(id);
            untilShown(device, open, 60'000);
        }
        window.removeEventFilter(&watch);
        state.SetIterationTime(median(fromSent) / 1000.0);
        state.counters["open"] = open;
        state.counters["tap_to_frame_ms_median"] = median(fromSent);
        state.counters["tap_to_frame_ms_max"] = *std::max_element(fromSent.begin(), fromSent.end());
        state.counters["press_to_frame_ms_median"] = median(fromPress);
        state.counters["press_to_frame_ms_max"] = *std::max_element(fromPress.begin(), fromPress.end());
    }
}
BENCHMARK(BM_KdsScreenTapToFrame)
    ->Arg(300)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 2 000 tickets over 60 seconds, one connection each, at an even pace.
void BM_KdsScreenRush(benchmark::State& state) {
    bench::ensureBenchApplication();
    const int count = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    for (auto _ : state) {
        ScreenDevice device;
        if (!device.open()) {
            state.SkipWithError("the page did not load");
            return;
        }
        device.screen->settle();
        const long rssEmpty = residentKilobytes();
        std::vector<Till> tills(static_cast<std::size_t>(count));
        std::vector<qint64> sentAt(static_cast<std::size_t>(count), -1);
        std::vector<qint64> shownAt(static_cast<std::size_t>(count), -1);
        int sent = 0;
        int seen = 0;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        // After every frame: the rows that came since, oldest sent first.
        const QMetaObject::Connection frames =
            QObject::connect(&device.screen->view(), &QQuickWindow::frameSwapped, [&] {
                const int rows = std::min(device.rows(), sent);
                for (; seen < rows; ++seen)
                    shownAt[static_cast<std::size_t>(seen)] = clock.elapsed();
            });
        const qint64 limit = 600'000;
        while ((seen < count) && clock.elapsed() < limit) {
            const qint64 due = static_cast<qint64>(sent) * seconds * 1000 / count;
            while (sent < count && clock.elapsed() >= due) {
                sentAt[static_cast<std::size_t>(sent)] = clock.elapsed();
                send(tills[static_cast<std::size_t>(sent)], device.port(), ticket(sent + 1));
                ++sent;
                break;
            }
            device.screen->view().update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        QObject::disconnect(frames);
        const double cpu = cpuSeconds() - cpuBefore;
        const long rssEnd = residentKilobytes();
        std::vector<double> latencies;
        qint64 lastShown = 0;
        qint64 longestOpen = 0;
        for (int i = 0; i < seen; ++i) {
            latencies.push_back(static_cast<double>(shownAt[static_cast<std::size_t>(i)] -
                                                    sentAt[static_cast<std::size_t>(i)]));
            lastShown = std::max(lastShown, shownAt[static_cast<std::size_t>(i)]);
        }
        for (const Till& till : tills)
            longestOpen = std::max(longestOpen, till.closedAfterMs);
        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double q) {
            return latencies.empty() ? 0.0
                                     : latencies[std::min(latencies.size() - 1,
                                                          static_cast<std::size_t>(q * latencies.size()))];
        };
        state.SetIterationTime(static_cast<double>(lastShown) / 1000.0);
        state.counters["shown"] = seen;
        state.counters["to_screen_p50_ms"] = at(0.50);
        state.counters["to_screen_p99_ms"] = at(0.99);
        state.counters["to_screen_max_ms"] = latencies.empty() ? 0.0 : latencies.back();
        state.counters["last_shown_s"] = static_cast<double>(lastShown) / 1000.0;
        state.counters["longest_connection_ms"] = static_cast<double>(longestOpen);
        state.counters["cpu_s"] = cpu;
        state.counters["kb_per_ticket"] = static_cast<double>(rssEnd - rssEmpty) / std::max(1, seen);
    }
}
BENCHMARK(BM_KdsScreenRush)->Args({2000, 60})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace kds_display_bench
