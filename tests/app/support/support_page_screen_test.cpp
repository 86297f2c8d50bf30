// The support page inside the real sales page body of the example shop (real register database, the
// demonstration register: no portal registration): chips, readiness, the technical rows, the chain card
// for an empty, an intact and a tampered journal, the host import and the mode choice for a manager and a
// cashier. Probes run against recorded system answers; nothing leaves the machine.

#include "app/sales/sales_page_fixture.h"
#include "app/support/support_page_model.h"
#include "core/database/app_database.h"
#include "core/repositories/device/support_module_preferences_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "services/support/support_module.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

namespace support_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The property is required, so thePage has to be in the map given to loadInline; setting it after
// loading is too late. The anchors make the page body follow the size of the root item.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

class NoClientProcesses : public platform::ProcessRunner {
public:
    // Starts nothing on the machine. Only the program name decides the answer: "sc" gets 1060 with
    // a stopped state as its text, any other name gets 1 with empty texts. The arguments and the
    // last parameter are ignored, so repeated probes give the same result.
    platform::ProcessOutcome run(const QString& program, const QStringList&, int) override {
        if (program == QLatin1String("sc"))
            return {true, false, 1060, QStringLiteral("STATE : 1 STOPPED"), {}, {}};
        return {true, false, 1, {}, {}, {}};
    }
};
class NoFiles : public platform::FileProbe {
public:
    // Reports every path as missing. Together with the process answers this makes the diagnostics
    // find no installed client, which the chip ending in "nee" and the first bullet of the
    // readiness list depend on.
    bool exists(const QString&) override { return false; }
};

// Holds one signed-in register and its page per test. The usual order is SetUp, start, a
// QmlScreenHarness in the test body, then open. The harness is local to the body, so the loaded
// QML is gone before the fixture releases the page it shows.
class SupportPageScreenTest : public ::testing::Test {
protected:
    // Replaces the support module before start creates the page, so the page works with the
    // recorded answers from its first load. The skip comes first: without a GUI application no
    // register is built and the test body does not run.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        // The register's support module over recorded system answers and network probes.
        RustDeskSystem system;
        // The system holds plain pointers to the fixture's own members, so these have to outlive
        // the module that is built from it.
        system.processes = &processes;
        system.files = &files;
        system.environment = [](const QString&) { return std::optional<QString>(); };
        SupportNetworkProbes network;
        // Names always resolve and ports never answer. This pair lets the import step tell a known
        // host from a reachable one: row 8 must read "niet bereikbaar" although DNS succeeds.
        network.dns = [](const QString&) -> std::optional<bool> { return true; };
        network.tcp = [](const QString&, quint16) -> std::optional<bool> { return false; };
        reg->deps->supportModule = std::make_unique<SupportModule>(
            reg->deps->database, SupportDiagnosticsService(RustDeskEnvironmentProbe(system), network),
            SupportReadinessService(),
            RustDeskSupportAdapter(WindowsRustDeskLauncher(system), SupportStoreFallbackLauncher()));
    }

    // Signs in before initialize, and creates the page last because it is built on the session.
    // The PIN selects the role, and with it whether the import, mode and update controls are
    // offered.
    void start(const char* pin) {
        reg->signIn(pin);
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // Loads the page, goes to the support section by its drawer key and waits for the readiness
    // title, which marks the section as shown. It returns void because ASSERT macros need that; a
    // failed one leaves only this helper, and the test body goes on with the failure recorded.
    void open(QmlScreenHarness& screen) {
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        page->_handleDrawerNavigation(QStringLiteral("ondersteuning"));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("support-readiness-title")); }, 15000));
    }

    // Looks the model up by type in the loaded tree, so it gives null before the support section
    // exists. Callers use the pointer directly and therefore need open to have succeeded. The
    // harness's tree owns the object; don't keep the pointer beyond the screen.
    SupportPageModel* model(QmlScreenHarness& screen) {
        return screen.root() ? screen.root()->findChild<SupportPageModel*>() : nullptr;
    }

    QString text(QmlScreenHarness& screen, const QString& name) {
        return screen.property(name, "text").toString();
    }

    // Scrolls the page so that the named item sits about 60 pixels below the top edge, as far as
    // the content allows. It must run again after steps that move the view or change the height of
    // the content.
    void reveal(QmlScreenHarness& screen, const QString& name) {
        auto* flick = screen.find(QStringLiteral("support-scroll"));
        QQuickItem* item = screen.find(name);
        ASSERT_NE(flick, nullptr);
        ASSERT_NE(item, nullptr) << name.toStdString();
        auto* content = flick->property("contentItem").value<QQuickItem*>();
        // Mapping to the content item, not to the window, gives a position that does not depend on
        // how far the page is scrolled now.
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        // The lower bound of 0 covers content shorter than the view. Without it maxY could be
        // negative, and std::clamp has undefined behaviour when its upper limit is below its lower
        // one.
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // With content of 1500 and a view of 700, maxY is 800: an item at 900 asks for 840 and
        // gets 800, an item at 30 asks for -30 and gets 0.
        flick->setProperty("contentY", std::clamp<qreal>(y - 60, 0, maxY));
        screen.settle();
    }

    void flickTop(QmlScreenHarness& screen) {
        if (QQuickItem* flick = screen.find(QStringLiteral("support-scroll")))
            flick->setProperty("contentY", 0);
        screen.settle();
    }

    // Writes through the journal service, so the entries are properly chained. Entry i carries the
    // payload n = i and the time 14:07 + i UTC; with three entries that is 14:07 to 14:09. The
    // minute has to stay below 60, so count can be at most 53. A second call would repeat the same
    // times and sale numbers.
    void appendEntries(int count) {
        reg->db.run([count](AppDatabase& d) {
            FiscalJournalService journal(d);
            for (int i = 0; i < count; ++i)
                journal.appendEventEntry(std::nullopt,
                                         QDateTime(QDate(2026, 3, 5), QTime(14, 7 + i), Qt::UTC),
                                         QStringLiteral("device-1"), QStringLiteral("test_event"),
                                         venquil::testing::kSalesLocation, Json{{"n", i}},
                                         QStringLiteral("sale-%1").arg(i), venquil::testing::kSalesTenant);
        });
    }

    // Members are destroyed in reverse order: the page goes before the register whose session it
    // refers to, and the two probes go last because the support module points at them.
    NoClientProcesses processes;
    NoFiles files;
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(SupportPageScreenTest, ManagerSeesReadinessRowsChainAndImports) {
    start(sales_page_fixture::kManagerPin);
    QmlScreenHarness screen(QSize(1280, 800));
    open(screen);
    // The chips sum up the same findings as the list below them. The count of 1 is the missing
    // program; the internet line, which was not tested, has a dash instead of a bullet and does
    // not add to it.
    EXPECT_EQ(text(screen, QStringLiteral("support-chip-0")), QStringLiteral("Support: actie nodig"));
    EXPECT_EQ(text(screen, QStringLiteral("support-chip-1")), QStringLiteral("Modus: on demand"));
    EXPECT_EQ(text(screen, QStringLiteral("support-chip-2")), QStringLiteral("RustDesk: nee"));
    EXPECT_EQ(text(screen, QStringLiteral("support-chip-3")), QStringLiteral("1 readiness-punt(en)"));
    EXPECT_EQ(text(screen, QStringLiteral("support-readiness-title")), QStringLiteral("Nog niet klaar"));
    EXPECT_EQ(text(screen, QStringLiteral("support-readiness-line-1")),
              QStringLiteral("• RustDesk is niet geïnstalleerd of niet gevonden."));
    // The demonstration register does not probe the internet: told without a tick.
    EXPECT_EQ(text(screen, QStringLiteral("support-readiness-line-4")),
              QStringLiteral("– Internet niet getest."));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-action-import")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-mode-hint")));
    EXPECT_EQ(screen.property(QStringLiteral("support-diagnostics-row-0"), "label").toString(),
              QStringLiteral("Supportmodus (snapshot)"));
    EXPECT_EQ(screen.property(QStringLiteral("support-diagnostics-row-11"), "value").toString(),
              QStringLiteral("device-1"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-network-row-0")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-update-card"))); // the manager may manage devices
    screen.saveScreenshot(QStringLiteral("support-page-wide"));

    // Not ready: "Open RustDesk" lists the checks.
    ASSERT_TRUE(screen.click(QStringLiteral("support-action-open")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("support-not-ready-dialog")); }));
    EXPECT_EQ(text(screen, QStringLiteral("support-not-ready-line-1")),
              QStringLiteral("• RustDesk is niet geïnstalleerd of niet gevonden."));
    ASSERT_TRUE(screen.click(QStringLiteral("support-not-ready-close")));

    // Copying carries the Support-ID and a diagnostics document without secrets.
    ASSERT_TRUE(screen.click(QStringLiteral("support-action-copy-id")));
    // Both copy buttons write to the one clipboard, so the ID has to be read before the
    // diagnostics replace it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("device-1"));
    EXPECT_EQ(page->noticeText(), QStringLiteral("Support-ID gekopieerd naar klembord."));
    ASSERT_TRUE(screen.click(QStringLiteral("support-action-copy-diagnostics")));
    const QString diagnostics = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("\"supportId\": \"device-1\"")));
    EXPECT_FALSE(diagnostics.contains(QString::fromLatin1(sales_page_fixture::kManagerPin)));
    // Lower-casing first lets the one pattern catch any key that ends in "secret", whatever its
    // capitals, for example clientSecret.
    EXPECT_FALSE(diagnostics.toLower().contains(QStringLiteral("secret\":")));

    // The chain card: empty, intact, tampered.
    reveal(screen, QStringLiteral("support-journal-check"));
    ASSERT_TRUE(screen.click(QStringLiteral("support-journal-check")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("support-chain-card")); }));
    EXPECT_TRUE(text(screen, QStringLiteral("support-chain-heading"))
                    .endsWith(QStringLiteral("Nog geen boekingen op deze kassa")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-chain-count")));
    // The entries are added while the page is open. The card keeps its earlier result until the
    // check button is clicked again, hence the new click and the wait for another heading.
    appendEntries(3);
    ASSERT_TRUE(screen.click(QStringLiteral("support-journal-check")));
    // endsWith keeps the two outcomes apart: a heading that ends in "De keten sluit niet" does not
    // end in "De keten sluit", so a broken chain cannot pass here.
    ASSERT_TRUE(screen.waitFor([&] {
        return text(screen, QStringLiteral("support-chain-heading"))
            .endsWith(QStringLiteral("De keten sluit"));
    }));
    // The journal times are UTC and the card prints them an hour later, as local winter time:
    // 14:07 becomes 15:07 and 14:09 becomes 15:09.
    EXPECT_EQ(text(screen, QStringLiteral("support-chain-count")),
              QStringLiteral("3 boekingen, 05-03-2026 15:07 tot 05-03-2026 15:09."));
    reg->db.run([](AppDatabase& d) {
        // Plain SQL goes around the journal service, so the content changes while the recorded
        // chain values stay. Sequence 2 is the entry with i = 1, hence the search for n 1. The
        // pattern has no space after the colon and relies on compact JSON; if nothing matched, the
        // chain would stay intact and the wait below would fail.
        d.connection().exec(
            "UPDATE fiscal_journal_entries SET payload_json = replace(payload_json, '\"n\":1', '\"n\":7') "
            "WHERE sequence_no = 2");
    });
    ASSERT_TRUE(screen.click(QStringLiteral("support-journal-check")));
    ASSERT_TRUE(screen.waitFor([&] {
        return text(screen, QStringLiteral("support-chain-heading"))
            .endsWith(QStringLiteral("De keten sluit niet"));
    }));
    // Checking stops vouching at the first broken entry: with entry 2 altered, only entry 1 is
    // still proven, although entry 3 was not touched.
    EXPECT_EQ(text(screen, QStringLiteral("support-chain-unchanged")),
              QStringLiteral("Aantoonbaar ongewijzigd tot en met boeking 1."));
    EXPECT_EQ(text(screen, QStringLiteral("support-chain-finding-0")),
              QStringLiteral("Boeking 2: De inhoud van deze boeking is na het vastleggen gewijzigd."));
    reveal(screen, QStringLiteral("support-chain-card"));
    screen.saveScreenshot(QStringLiteral("support-page-chain-tampered"));

    // The import dialog refuses secret words and stores an accepted envelope.
    reveal(screen, QStringLiteral("support-action-import"));
    ASSERT_TRUE(screen.click(QStringLiteral("support-action-import")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("support-import-dialog")); }));
    QObject* field = screen.findObject(QStringLiteral("support-import-text"));
    ASSERT_NE(field, nullptr);
    field->setProperty("text", QStringLiteral(R"({"idServerHost":"id.example.nl","password":"x"})"));
    ASSERT_TRUE(screen.click(QStringLiteral("support-import-validate")));
    EXPECT_EQ(text(screen, QStringLiteral("support-import-status")),
              QStringLiteral("Fout: Invoer bevat mogelijk geheime velden en wordt geweigerd."));
    // Saving after a refusal must leave the dialog open and change the status text, so the user
    // can correct the input in place.
    ASSERT_TRUE(screen.click(QStringLiteral("support-import-save")));
    EXPECT_EQ(text(screen, QStringLiteral("support-import-status")),
              QStringLiteral("Eerst valideren — nog niet acceptabel."));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-import-dialog")));
    screen.saveScreenshot(QStringLiteral("support-import-refused"));
    // The field is filled anew and saved without another click on validate; the earlier refusal
    // must not stick to the new text.
    field->setProperty("text",
                       QStringLiteral(R"({"schemaVersion":1,"idServerHost":"https://id.example.nl:21116"})"));
    ASSERT_TRUE(screen.click(QStringLiteral("support-import-save")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("support-import-dialog")); }));
    ASSERT_TRUE(
        screen.waitFor([&] { return page->noticeText() == QStringLiteral("Support-hosts opgeslagen."); }));
    const SupportLocalDeploymentRecord stored = reg->db.run([](AppDatabase& d) {
        return SupportPreferencesRepository(d).loadDeploymentRecord(QStringLiteral("device-1"));
    });
    // Only the bare host is kept: the scheme and the port 21116 of the imported address are
    // stripped.
    EXPECT_EQ(stored.idServerHost, QStringLiteral("id.example.nl"));
    EXPECT_EQ(stored.source, SupportConfigurationSource::importedValidatedBundle);
    // The reload probes the stored host: DNS resolves, the ports do not answer.
    ASSERT_TRUE(screen.waitFor(
        [&] {
            return screen.property(QStringLiteral("support-diagnostics-row-2"), "value").toString() ==
                   QStringLiteral("id.example.nl");
        },
        15000));
    EXPECT_EQ(screen.property(QStringLiteral("support-diagnostics-row-8"), "value").toString(),
              QStringLiteral("niet bereikbaar"));

    // Mode "Uit": only the one check, and Open RustDesk only tells so.
    reveal(screen, QStringLiteral("support-mode-2"));
    ASSERT_TRUE(screen.click(QStringLiteral("support-mode-2")));
    ASSERT_TRUE(screen.waitFor(
        [&] { return text(screen, QStringLiteral("support-chip-1")) == QStringLiteral("Modus: uit"); },
        15000));
    EXPECT_EQ(text(screen, QStringLiteral("support-readiness-line-0")),
              QStringLiteral("• Remote support staat uit (supportmodus disabled)."));
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-readiness-line-1")));
    // Calls the model without going through the button. With support switched off the answer is a
    // notice on the page, not the dialog with the checks that appeared in on demand mode.
    model(screen)->openRustDesk();
    EXPECT_EQ(page->noticeText(), QStringLiteral("Remote support staat uit (disabled)."));

    screen.view().resize(QSize(420, 800));
    screen.settle();
    // The earlier reveal left the page scrolled down to the mode choice; the narrow screenshot
    // should start at the top.
    flickTop(screen);
    screen.saveScreenshot(QStringLiteral("support-page-narrow"));
}

// The counterpart of the manager's view: import and update card are absent, and the mode buttons
// are visible but disabled with a hint that says why.
TEST_F(SupportPageScreenTest, CashierCannotChangeTheModeNorImport) {
    start(sales_page_fixture::kCashierPin);
    QmlScreenHarness screen;
    open(screen);
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-action-import")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("support-mode-hint")));
    EXPECT_EQ(text(screen, QStringLiteral("support-mode-hint")),
              QStringLiteral("Alleen manager/admin kan de supportmodus wijzigen."));
    EXPECT_FALSE(screen.property(QStringLiteral("support-mode-1"), "enabled").toBool());
    EXPECT_FALSE(screen.isShown(QStringLiteral("support-update-card")));
    // Asked anyway, the settings guard refuses and nothing is stored.
    model(screen)->saveMode(1);
    EXPECT_EQ(page->noticeText(),
              QStringLiteral("Geen rechten om supportmodus te wijzigen (manager/admin nodig)."));
    EXPECT_EQ(reg->db.run([](AppDatabase& d) {
        return SupportPreferencesRepository(d).loadSupportMode(QStringLiteral("device-1"));
    }),
              VenquilSupportMode::onDemand);
    // Index 0 is on demand. The model must not keep the refused index 1, or the screen would show
    // a mode that was never stored.
    EXPECT_EQ(model(screen)->modeIndex(), 0);
}

} // namespace support_page_screen_test
