/*
 * Takes a register through its first start after setup: the outcome of the complete download, the
 * search for a main register on the LAN, pairing by code, and the restart. The pure text and
 * selection rules are checked first, then the page is handed download outcomes directly, then scan
 * and pairing run over loopback sockets, and last the QML dialogs are clicked through.
 * CouplingPage swaps the page's CouplingParts for functions that record their calls or return
 * preset answers, so nothing really restarts. The session's pending first-start flag ties the
 * steps together: it has to be set before an outcome reaches the page, failures leave it set, and
 * the opened restart dialog clears it.
 */
#include "app/sales/sales_page_fixture.h"
#include "support/qstring_print.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/options/devices_network_panel_model.h"
#include "app/backoffice/options/network_setup_wizard_model.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/eerste_start_na_koppelen.h"
#include "app/pos_shell/session/location_info.h"
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"
#include "app/sales/page/kassa_gekoppeld_dialoog_model.h"
#include "app/sales/page/pos_shell_page_coupling.h"
#include "app/sales/page/pos_shell_page_startup_hooks.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "platform/secure_key_store.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_portal.h"
#include "support/hub_test_server.h"
#include "support/qml_screen_harness.h"
#include "support/task_run.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace venquil;

namespace pos_shell_page_coupling_test {

using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::HubTestServer;
using venquil::testing::QmlScreenHarness;
using venquil::testing::runToEnd;

// The address is a placeholder, good enough where `koppel` is replaced. A test that really pairs
// has to overwrite `baseUrl` with the port of its own server.
HubDiscoverResult hub(const QString& id, const QString& location,
                      const QString& name = QStringLiteral("Bar")) {
    HubDiscoverResult result;
    result.baseUrl = QStringLiteral("http://127.0.0.9:8765");
    result.hubDeviceId = id;
    result.locationId = location;
    result.deviceDisplayName = name;
    return result;
}

// Success is both halves together: the flag true and no section listed as missing.
VolledigeDownloadUitkomst gelukt() {
    return VolledigeDownloadUitkomst{true, {}};
}

// Builds two kinds of failure from one list. `mislukt()` gives {false, {}}, which the page reports
// as a portal that did not answer; `mislukt({"articles"})` gives {true, {"articles"}}, a portal
// that answered but left a section out.
VolledigeDownloadUitkomst mislukt(QStringList ontbrekend = {}) {
    return VolledigeDownloadUitkomst{!ontbrekend.isEmpty(), ontbrekend};
}

// Puts the location names back the way the process had them.
struct LocationInfoGuard {
    // Saves at construction, so a test declares the guard before it calls `setValue`; declared
    // afterwards it would save and put back the test's own names.
    LocationInfoGuard() : saved(locationInfoProvider().value()) {}
    // The provider is shared by the whole process. Restoring in the destructor also covers a test
    // that leaves early through a failed ASSERT.
    ~LocationInfoGuard() { locationInfoProvider().setValue(saved); }
    LocationInfo saved;
};

// A page over the example shop whose restart steps and scan are stand-ins that record what they get.
struct CouplingPage {
    // The lambdas below keep `this`, so a fixture has to stay where it was built; a moved or
    // copied one would leave the page calling into the old object.
    explicit CouplingPage(std::vector<HubDiscoverResult> scan = {}) : page(*reg.session, false) {
        PosShellPageState::CouplingParts& parts = page.couplingParts();
        // The lambda is no coroutine itself, it calls a member that is one. The coroutine frame
        // then holds the fixture pointer and does not depend on the lambda's captures staying
        // alive.
        parts.discoverHubs = [this]() -> QCoro::Task<std::vector<HubDiscoverResult>> { return found(); };
        scanAnswer = std::move(scan);
        parts.eerstePincode = [this](bool flag) { return note(QStringLiteral("pincode"), flag); };
        parts.bonprinter = [this](bool flag) { return note(QStringLiteral("printer"), flag); };
        // Follows the convention of the page's restart step: an empty optional means the restart
        // got under way, a text is the reason it did not. The step is recorded in both cases.
        parts.herstart = [this]() -> std::optional<QString> {
            steps.append(QStringLiteral("herstart"));
            return restartError;
        };
        // Read at the moment of the call, so a test may set `portalSays` after the page has been
        // built.
        parts.hoofdkassaOpFiliaal = [this] { return portalSays; };
    }

    // Copies the preset list at the time of the scan, so `scanAnswer` may also be changed between
    // two scans.
    QCoro::Task<std::vector<HubDiscoverResult>> found() { co_return scanAnswer; }
    // Both parameters are taken by value because a coroutine may outlive its caller's arguments.
    // The suffix keeps the flag visible in the record: note("pincode", true) appends
    // "pincode:bij", and false appends "pincode:los".
    QCoro::Task<void> note(QString step, bool flag) {
        steps.append(step + (flag ? QStringLiteral(":bij") : QStringLiteral(":los")));
        co_return;
    }

    KassaGekoppeldDialoogModel& dialoog() { return *page.couplingParts().kassaGekoppeld; }
    EersteSyncMisluktDialoogModel& mislukt() { return *page.couplingParts().eersteSyncMislukt; }
    // Meant for checks that something did not happen, where there is no condition to wait for.
    // Each of the five rounds runs queued events for at most 10 ms and ends sooner when the queue
    // is empty, so work on a longer timer is not covered.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Declared before `page`, because the page is built on `*reg.session`. Members are destroyed
    // in reverse order, so the session also outlives the page.
    SalesRegister reg;
    PosShellPageState page;
    std::vector<HubDiscoverResult> scanAnswer;
    // Holds the restart steps in the order they were called. The tests compare the whole list, so
    // a changed order fails as well as a missing step.
    QStringList steps;
    // Empty by default, which stands for a restart that succeeds; a test fills in a reason to play
    // the failure.
    std::optional<QString> restartError;
    bool portalSays = false;
};

// ---- the dialog's rules ----

TEST(KassaGekoppeldRules, TitleLine) {
    struct Case {
        std::optional<QString> company;
        std::optional<QString> location;
        std::optional<qint64> number;
        QString expected;
    };
    // The parts are trimmed, blank ones are dropped and the rest is joined with " · ". So "  Café
    // Noord " with a location of spaces and no number yields just "Café Noord", without a trailing
    // separator. With nothing left the line falls back to "deze kassa".
    const std::vector<Case> cases = {
        {QStringLiteral("Café Noord"), QStringLiteral("Centrum"), 2,
         QStringLiteral("Café Noord · Centrum · Kassa 2")},
        {std::nullopt, std::nullopt, 2, QStringLiteral("Kassa 2")},
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("deze kassa")},
        {QStringLiteral("  Café Noord "), QStringLiteral("   "), std::nullopt, QStringLiteral("Café Noord")},
        {std::nullopt, QStringLiteral("Centrum"), 7, QStringLiteral("Centrum · Kassa 7")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kassaGekoppeldTitelRegel(LocationInfo{c.company, c.location}, c.number), c.expected);
}

TEST(KassaGekoppeldRules, OneNoteTheFirstThatApplies) {
    const auto found = hub(QStringLiteral("hub-1"), QStringLiteral("loc"), QStringLiteral("Kassa Bar"));
    // The arguments are: coupled, the register found, and what the portal says. All three apply
    // here on purpose, so the result shows that being coupled goes before the other two.
    const KassaGekoppeldNotitie coupled = kassaGekoppeldNotitie(true, found, true);
    EXPECT_EQ(coupled.soort, QStringLiteral("primary"));
    EXPECT_EQ(coupled.tekst,
              QStringLiteral("Gekoppeld aan de hoofdkassa. Herstart de kassa om af te ronden; daarna "
                             "deelt hij tafels en bonnen met de andere kassa."));
    // Not coupled, with a register found and the portal flag still true: what was seen on the
    // network goes before what the portal claims.
    const KassaGekoppeldNotitie seen = kassaGekoppeldNotitie(false, found, true);
    EXPECT_EQ(seen.soort, QStringLiteral("muted"));
    EXPECT_EQ(seen.tekst,
              QStringLiteral("Er draait al een hoofdkassa in deze zaak: \u201CKassa Bar\u201D. Koppel "
                             "deze kassa daaraan, dan delen ze tafels en bonnen. Doe je dat niet, dan "
                             "werkt deze kassa op zichzelf."));
    // The portal's word counts once the scan came back empty. This is the one note of kind
    // "error", since two registers would then work apart without knowing it.
    const KassaGekoppeldNotitie portal = kassaGekoppeldNotitie(false, std::nullopt, true);
    EXPECT_EQ(portal.soort, QStringLiteral("error"));
    EXPECT_EQ(portal.tekst,
              QStringLiteral("Volgens de portal draait er al een hoofdkassa op dit filiaal, maar die is "
                             "hier op het netwerk niet te vinden. Controleer of deze kassa op hetzelfde "
                             "netwerk zit; anders werken de twee kassa\u2019s los van elkaar."));
    // With no reason for a note the result equals a default-constructed one, so a caller can
    // recognise "no note" by its empty fields.
    EXPECT_EQ(kassaGekoppeldNotitie(false, std::nullopt, false), KassaGekoppeldNotitie{});
}

TEST(KassaGekoppeldRules, OnlyAMainRegisterOfThisLocationIsOffered) {
    // Has the right location but the register's own device id: a register that answers its own
    // scan must not be offered to itself.
    const HubDiscoverResult itself = hub(QStringLiteral("kassa-self"), QStringLiteral("loc-1"));
    const HubDiscoverResult elsewhere = hub(QStringLiteral("hub-x"), QStringLiteral("loc-2"));
    const HubDiscoverResult nowhere = hub(QStringLiteral("hub-y"), QString());
    // Has the right location but no device id, so it cannot be told apart from the register itself
    // and is passed over.
    const HubDiscoverResult nameless = hub(QString(), QStringLiteral("loc-1"));
    const HubDiscoverResult here = hub(QStringLiteral("hub-main"), QStringLiteral("loc-1"));
    const HubDiscoverResult hereToo = hub(QStringLiteral("hub-two"), QStringLiteral("loc-1"));
    struct Case {
        std::vector<HubDiscoverResult> scan;
        QString ownLocation;
        std::optional<HubDiscoverResult> expected;
    };
    // The first case holds one candidate for each ground of refusal. In the second, `here` and
    // `hereToo` both qualify and the earlier one in the scan wins. The cases with an empty own
    // location show that two empty location ids are no match: `nowhere` against an empty location
    // still yields nothing.
    const std::vector<Case> cases = {
        {{itself, elsewhere, nowhere, nameless}, QStringLiteral("loc-1"), std::nullopt},
        {{itself, elsewhere, here, hereToo}, QStringLiteral("loc-1"), here},
        {{nowhere}, QString(), std::nullopt},
        {{here}, QString(), std::nullopt},
        {{}, QStringLiteral("loc-1"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiesBestaandeHoofdkassa(c.scan, QStringLiteral("kassa-self"), c.ownLocation), c.expected);
    // Spaces around the code are trimmed before the check, then exactly six digits are required: "
    // 123456 " becomes "123456", while five digits, seven digits or a letter among them give no
    // code.
    for (const auto& [text, code] : std::vector<std::pair<QString, std::optional<QString>>>{
             {QStringLiteral(" 123456 "), QStringLiteral("123456")},
             {QStringLiteral("12345"), std::nullopt},
             {QStringLiteral("1234567"), std::nullopt},
             {QStringLiteral("12a456"), std::nullopt}})
        EXPECT_EQ(geldigeKoppelcode(text), code) << text.toStdString();
}

// ---- the outcomes of the first complete download ----

TEST(PosShellPageDownload, NothingUnlessTheRegisterWasJustSetUp) {
    CouplingPage fixture;
    // The pending flag is left unset here, which is the whole point: a register that has been
    // running for a while also completes downloads and must not be interrupted by either dialog.
    fixture.page._verwerkVolledigeDownload(gelukt());
    fixture.page._verwerkVolledigeDownload(mislukt());
    fixture.settle();
    EXPECT_FALSE(fixture.dialoog().isOpen());
    EXPECT_FALSE(fixture.mislukt().isOpen());
    EXPECT_EQ(fixture.page.modalDepth(), 0);
}

TEST(PosShellPageDownload, ASuccessOpensTheRestartDialogOnce) {
    // Comes before `setValue`, so that it saves the names the process had.
    LocationInfoGuard names;
    locationInfoProvider().setValue(LocationInfo{QStringLiteral("Café Noord"), QStringLiteral("Centrum")});
    CouplingPage fixture;
    // Stored before the download outcome arrives, because the dialog's title line takes its "Kassa
    // 2" from this number.
    fixture.reg.db.run([](AppDatabase& d) {
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(2, venquil::testing::kSalesLocation);
    });
    // The scan list of this fixture is empty, so the portal's word decides the note. That gives
    // the "error" kind below, and no couple button because there is no register to couple to.
    fixture.portalSays = true;
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);

    fixture.page._verwerkVolledigeDownload(gelukt());
    // Waited for, unlike the failure dialog, since the search for a main register comes before the
    // dialog opens.
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.dialoog().isOpen(); }));
    // Opening uses up the flag. That is why the two further outcomes below have no effect.
    EXPECT_FALSE(fixture.reg.session->pendingFirstStartRestartPrompt());
    EXPECT_EQ(fixture.dialoog().titelRegel(), QStringLiteral("Café Noord · Centrum · Kassa 2"));
    EXPECT_EQ(fixture.dialoog().notitieSoort(), QStringLiteral("error"));
    EXPECT_FALSE(fixture.dialoog().koppelZichtbaar());
    EXPECT_EQ(fixture.page.modalDepth(), 1);

    // Remembered before two more outcomes come in. The same value afterwards means that neither of
    // them started a new showing of the dialog.
    const quint64 showing = fixture.dialoog().showing();
    fixture.page._verwerkVolledigeDownload(gelukt());
    fixture.page._verwerkVolledigeDownload(mislukt());
    fixture.settle();
    EXPECT_EQ(fixture.dialoog().showing(), showing);
    EXPECT_FALSE(fixture.mislukt().isOpen());

    // Without coupling the register does not join a main register, whatever the portal says.
    fixture.dialoog().herstart();
    // Waits for the third record, the restart, because the steps are awaited one after another
    // once the button is pressed.
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.steps.size() == 3; }));
    // Both steps get false although `portalSays` is true: the flag follows whether the dialog
    // coupled, not what the portal reported.
    EXPECT_EQ(fixture.steps, (QStringList{"pincode:los", "printer:los", "herstart"}));
}

TEST(PosShellPageDownload, FailuresShowOneDialogUntilLaterAndRetryFetchesAgain) {
    CouplingPage fixture;
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);

    // The portal unreachable at every check: one dialog, not stacked.
    fixture.page._verwerkVolledigeDownload(mislukt());
    // Checked without waiting: the failure dialog opens within the call itself, as no search goes
    // before it.
    ASSERT_TRUE(fixture.mislukt().isOpen());
    EXPECT_EQ(fixture.mislukt().supportDetail(),
              QStringLiteral("Portal niet bereikbaar (pending-exports gaf geen antwoord)."));
    // A second failure while the dialog is still open leaves the depth at 1.
    fixture.page._verwerkVolledigeDownload(mislukt());
    EXPECT_EQ(fixture.page.modalDepth(), 1);

    // Trying again closes the dialog but keeps the pending flag, so the next failure may open it
    // again, as the step with the two missing sections shows.
    fixture.mislukt().kiesOpnieuwProberen();
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.page.modalDepth() == 0; }));
    // The retry runs in the background once the dialog has gone; the notice is how the operator
    // sees that something is happening.
    ASSERT_TRUE(fixture.page.lastNotice());
    EXPECT_EQ(fixture.page.lastNotice()->text, QStringLiteral("Bezig met ophalen\u2026"));
    EXPECT_EQ(fixture.page.lastNotice()->durationMs, 4000);

    // Two sections missing: the dialog again; "Later" keeps it away.
    fixture.page._verwerkVolledigeDownload(mislukt({QStringLiteral("articles"), QStringLiteral("users")}));
    ASSERT_TRUE(fixture.mislukt().isOpen());
    EXPECT_EQ(fixture.mislukt().supportDetail(), QStringLiteral("Niet opgehaald: articles, users"));
    fixture.mislukt().kiesLater();
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.page.modalDepth() == 0; }));
    // After "Later" a failure stays quiet even though the first start is still pending. The
    // pending flag and the choice for "Later" are thus separate states.
    fixture.page._verwerkVolledigeDownload(mislukt());
    fixture.settle();
    EXPECT_FALSE(fixture.mislukt().isOpen());

    // A later success still opens the restart dialog.
    fixture.page._verwerkVolledigeDownload(gelukt());
    EXPECT_TRUE(fixture.reg.waitUntil([&] { return fixture.dialoog().isOpen(); }));
}

TEST(PosShellPageDownload, PendingNetworkSetupOpensTheWizardOnceWithItsSearch) {
    CouplingPage fixture;
    VenquilNetworkProviders& network = *fixture.reg.deps->networkProviders;
    network.setPendingNetworkSetupOnEntry(true);
    NetworkSetupWizardModel& pagina = *fixture.page.couplingParts().netwerkSetup;

    // The task is kept and not awaited, because it ends when the wizard closes. Its first part has
    // already run when the call returns, so the checks that follow need no wait.
    auto opening = fixture.page._maybeOpenPendingNetworkSetup();
    // Cleared on opening and not on closing, so a second entry while the wizard is still up finds
    // nothing pending.
    EXPECT_FALSE(network.pendingNetworkSetupOnEntry());
    EXPECT_TRUE(pagina.isOpen());
    EXPECT_EQ(pagina.step(), NetworkSetupWizardModel::Step::discoverHub);
    EXPECT_EQ(fixture.page.modalDepth(), 1);
    // Has to come before `waitFor`: nothing else here closes the wizard, so waiting first would
    // block for good.
    pagina.close();
    QCoro::waitFor(std::move(opening));
    EXPECT_EQ(fixture.page.modalDepth(), 0);

    // With the flag used up the task ends at once and the wizard stays closed.
    QCoro::waitFor(fixture.page._maybeOpenPendingNetworkSetup());
    EXPECT_FALSE(pagina.isOpen());
}

// "Netwerk instellen" on the devices panel opens the page's wizard: the panel goes when a join reloads the
// session (the back-office page is built again), the wizard stays, and closing it without a join restarts
// nothing.
TEST(PosShellPageNetworkSetup, TheDevicesPanelOpensThePagesWizardWhichOutlivesThePanel) {
    CouplingPage fixture;
    fixture.reg.signIn();
    // The panel reaches the page's wizard through this context object, not through the page
    // itself.
    auto* context = qobject_cast<VenquilBackofficeContext*>(fixture.page.backofficeObject());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->opensNetworkSetup());
    NetworkSetupWizardModel& pagina = *fixture.page.couplingParts().netwerkSetup;
    // Held by a pointer so that the test can destroy the panel while the wizard is open, as a
    // rebuilt back-office page would.
    auto panel = std::make_unique<DevicesNetworkPanelModel>();
    panel->setContext(context);
    // The right to manage is not there immediately after `setContext`, and the wizard is opened
    // from a panel that has it.
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return panel->canManage(); }));
    panel->openWizard();
    EXPECT_TRUE(pagina.isOpen());
    // Opened by hand the wizard begins at the current status, whereas the pending setup after
    // first entry goes straight to the search.
    EXPECT_EQ(pagina.step(), NetworkSetupWizardModel::Step::currentStatus);
    // The panel has a wizard of its own as well. It must stay closed when the context opens the
    // page's wizard, or two would be up at once.
    EXPECT_FALSE(panel->wizard()->isOpen());
    EXPECT_EQ(fixture.page.modalDepth(), 1);
    // Destroys the panel with the wizard still open. Moving on to the next step afterwards shows
    // that the wizard works without the panel that opened it.
    panel.reset();
    fixture.settle();
    EXPECT_TRUE(pagina.isOpen());
    pagina.toChoosePath();
    EXPECT_EQ(pagina.step(), NetworkSetupWizardModel::Step::choosePath);
    pagina.close();
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.page.modalDepth() == 0; }));
    EXPECT_FALSE(pagina.restartNeeded());
    EXPECT_TRUE(fixture.steps.isEmpty());
    // Closing without a join leaves the operator signed in; signing out belongs to the restart
    // after a join.
    EXPECT_TRUE(fixture.reg.session->settings().userContext().userId.has_value());
}

// After a join that took the main register's business the operator is signed out and the program starts
// again; a restart that could not start is told, and nobody stays signed in meanwhile.
TEST(PosShellPageNetworkSetup, AJoinUnderAnotherBusinessSignsOutAndStartsAgain) {
    // Two passes: without a failure no notice is expected, with "geen rechten" the reason is added
    // to the message. The sign-out is checked in both, so it cannot depend on the restart
    // succeeding.
    for (const std::optional<QString>& failure :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("geen rechten"))}) {
        // Built anew in each pass, so the recorded steps and the notice start empty.
        CouplingPage fixture;
        fixture.restartError = failure;
        fixture.reg.signIn();
        fixture.page._herstartNaNetwerkSetup();
        EXPECT_EQ(fixture.steps, QStringList{QStringLiteral("herstart")});
        // `value_or` treats a missing user id and an empty one alike; both mean that nobody is
        // signed in.
        EXPECT_EQ(fixture.reg.session->settings().userContext().userId.value_or(QString()), QString());
        EXPECT_EQ(fixture.page.noticeText(),
                  failure ? QStringLiteral("Herstarten is niet gelukt: geen rechten") : QString());
    }
}

// ---- the LAN scan against registers on loopback ----

// Answers every request on one loopback address with the same JSON, or with nothing at all.
class CannedDiscoverPeer {
public:
    // Port 0 lets the system pick a free port, which `port()` then reports. A failed bind does not
    // throw; the caller has to look at `listening()`.
    CannedDiscoverPeer(const QString& address, quint16 port, std::optional<Json> answer) {
        _listening = _server.listen(QHostAddress(address), port);
        const QByteArray body = answer ? QByteArray::fromStdString(answer->dump()) : QByteArray();
        const bool silent = !answer;
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this, body, silent] {
            // Takes all waiting connections, since more than one may be queued by the time the
            // handler runs.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The connection stays open without a reply. The asking side gets neither data nor
                // a refusal, which is the situation a time limit is needed for.
                if (silent)
                    continue;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, body] {
                    // A request can arrive in several pieces, so the bytes are gathered per socket
                    // until the blank line that ends the head. Answering at the first piece could
                    // reply to half a request.
                    _heads[socket] += socket->readAll();
                    if (!_heads[socket].contains("\r\n\r\n"))
                        return;
                    // Removed once the head is complete: the key is a plain pointer to a socket
                    // that is deleted after it disconnects.
                    _heads.erase(socket);
                    // The length is counted on the encoded bytes of the body, not on its
                    // characters. The `connection: close` header matches the disconnect that
                    // follows.
                    socket->write("HTTP/1.1 200 OK\r\ncontent-type: application/json\r\nconnection: close\r\n"
                                  "content-length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes after the written bytes have gone out, so the answer is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    bool listening() const { return _listening; }

private:
    QTcpServer _server;
    bool _listening = false;
    std::map<QTcpSocket*, QByteArray> _heads;
};

Json discoverAnswer(const char* hubId, const char* locationId, const char* name) {
    Json answer{{"service", "venquil-hub"},
                {"hubDeviceId", hubId},
                {"tenantId", "tenant-1"},
                {"deviceDisplayName", name}};
    // A null pointer leaves the key out altogether instead of sending an empty value; that is the
    // peer that does not state a location.
    if (locationId)
        answer["locationId"] = locationId;
    return answer;
}

// The scan's peers, one per loopback address, all on one port (the scan asks one port everywhere).
struct ScanPeers {
    // The peers own their servers, so this struct has to live for as long as scans are run against
    // it.
    std::vector<std::unique_ptr<CannedDiscoverPeer>> peers;
    quint16 port = 0;
};

// Peers on one free port of every address: a port that another program holds on one of the addresses (a
// socket bound to all of them) is given up for the next.
ScanPeers scanPeersOnOnePort(const std::vector<std::pair<QString, std::optional<Json>>>& answers) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Made anew in each attempt. When an attempt fails its peers are destroyed at the end of
        // the pass, which frees their ports before the next try.
        ScanPeers made;
        for (const auto& [address, answer] : answers) {
            // The first peer is asked for port 0 and gets, say, 40001; the line at the end of the
            // loop copies that number, and the next addresses are then asked for 40001 too.
            made.peers.push_back(std::make_unique<CannedDiscoverPeer>(address, made.port, answer));
            if (!made.peers.back()->listening())
                break;
            made.port = made.peers.front()->port();
        }
        // The count alone is not enough, because a peer that failed to bind is still in the list.
        // With five answers and the fifth address refused the size is 5 as well, so the last peer
        // must also be listening.
        if (made.peers.size() == answers.size() && made.peers.back()->listening())
            return made;
    }
    ADD_FAILURE() << "no port free on every loopback address";
    // ADD_FAILURE does not leave the function. The empty result makes the caller's check on the
    // number of peers stop the test.
    return {};
}

TEST(PosShellPageScan, OffersOnlyAMainRegisterOfThisLocationFoundOnTheLan) {
    SalesRegister reg(QStringLiteral("kassa-self"));
    const QString location = venquil::testing::kSalesLocation;
    const std::string loc = location.toStdString();
    const ScanPeers scan = scanPeersOnOnePort({
        {QStringLiteral("127.0.0.2"), discoverAnswer("kassa-self", loc.c_str(), "Deze")},
        {QStringLiteral("127.0.0.3"), discoverAnswer("hub-x", "loc-other", "Anders")},
        {QStringLiteral("127.0.0.4"), discoverAnswer("hub-y", nullptr, "Zonder")},
        {QStringLiteral("127.0.0.5"), discoverAnswer("hub-main", loc.c_str(), "Hoofdkassa Bar")},
        // Accepts and never answers.
        {QStringLiteral("127.0.0.6"), std::nullopt},
    });
    ASSERT_EQ(scan.peers.size(), 5u);
    const quint16 port = scan.port;

    HubNetworkRuntimeNotifier& runtime = *reg.deps->hubNetworkRuntime;
    // Starts with the three peers that may not be offered: the register itself, one of another
    // location and one without a location. The good one joins later, so the first scan shows that
    // none of these slips through.
    QStringList hosts{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4")};
    // Captures the list by reference, so changing `hosts` changes what the next scan asks, on the
    // same page.
    runtime.options().discoveryAddresses = [&hosts] { return hosts; };
    runtime.options().discoveryPort = port;
    PosShellPageState page(*reg.session, false);

    const auto none = runToEnd(page._zoekBestaandeHoofdkassa());
    // There are two layers: `ok()` says the task ended without an exception, while the value is
    // itself an optional that is empty when no register was found.
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());

    hosts.append(QStringLiteral("127.0.0.5"));
    const auto found = runToEnd(page._zoekBestaandeHoofdkassa());
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value());
    EXPECT_EQ(found.value()->hubDeviceId, QStringLiteral("hub-main"));
    EXPECT_EQ(found.value()->deviceDisplayName, QStringLiteral("Hoofdkassa Bar"));
    // The address comes from where the answer was received and from the scan port; the JSON of the
    // peer does not carry one.
    EXPECT_EQ(found.value()->baseUrl, QStringLiteral("http://127.0.0.5:%1").arg(port));

    // A scan that does not end within its limit finds nothing.
    hosts = QStringList{QStringLiteral("127.0.0.6")};
    // Shortened to 100 ms for the silent peer, so the test does not sit out the normal limit.
    page.couplingParts().zoekLimietMs = 100;
    QElapsedTimer clock;
    clock.start();
    const auto late = runToEnd(page._zoekBestaandeHoofdkassa());
    ASSERT_TRUE(late.ok());
    EXPECT_FALSE(late.value());
    // The bound of 700 ms leaves 600 ms of slack above the limit for a busy machine, yet still
    // fails if the scan ignored the limit and waited much longer.
    EXPECT_LT(clock.elapsed(), 700);
}

// ---- coupling ----

QCoro::Task<std::optional<QString>> code(std::optional<QString> value) {
    // The parameter is a copy held by the coroutine, so callers may pass a temporary. An empty
    // optional stands for an operator who cancelled.
    co_return value;
}

QCoro::Task<SatellitePairResult> pairAnswer(SatellitePairResult result) {
    co_return result;
}

// The `co_return` after the throw is not reached, but it makes the function a coroutine. The
// exception is then kept in the task and raised at the await, as with a dropped connection;
// without it the throw would leave the call itself.
QCoro::Task<SatellitePairResult> pairThrows() {
    throw std::runtime_error("verbinding verbroken");
    co_return SatellitePairResult{};
}

// Settings as a successful pairing hands them over: the satellite role, networking on, and the
// endpoint of the main register.
VenquilNetworkSettings satelliteSettings() {
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("device-1");
    settings.role = VenquilDeviceRole::satellite;
    settings.networkEnabled = true;
    settings.hubEndpoint = QStringLiteral("http://127.0.0.9:8765");
    return settings;
}

TEST(PosShellPageCoupling, RefusalsAndFailuresAreToldAndNothingCouples) {
    struct Case {
        const char* name;
        std::optional<QString> typed;
        // Left empty in the cases that must stop before pairing. Calling an empty std::function
        // throws std::bad_function_call, so pairing after a cancel or a short code would not go
        // unnoticed.
        std::function<QCoro::Task<SatellitePairResult>()> pair;
        bool applyFails;
        std::optional<QString> notice;
    };
    // The cases follow the order of the steps: asking for the code, checking it, pairing, applying
    // the settings. Cancelling is the one that expects no notice, as the operator chose it.
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, nullptr, false, std::nullopt},
        {"short code", QStringLiteral("123"), nullptr, false,
         QStringLiteral("De koppelcode bestaat uit de zes cijfers op de hoofdkassa.")},
        {"no settings, no error", QStringLiteral("123456"), [] { return pairAnswer({}); }, false,
         QStringLiteral("Koppelen aan de hoofdkassa is niet gelukt.")},
        {"refused", QStringLiteral("123456"),
         [] {
             return pairAnswer(
                 SatellitePairResult{QStringLiteral("Onjuiste koppelcode."), std::nullopt, std::nullopt});
         },
         false, QStringLiteral("Onjuiste koppelcode.")},
        {"network down", QStringLiteral("123456"), [] { return pairThrows(); }, false,
         QStringLiteral("Koppelen mislukt: verbinding verbroken")},
        {"settings refused", QStringLiteral("123456"),
         [] {
             // Pairing itself succeeds here and even hands out number 4; applying the settings is
             // what fails. The check after the loop then shows that the number is not kept when
             // the settings could not be saved.
             return pairAnswer(SatellitePairResult{std::nullopt, 4, satelliteSettings()});
         },
         true, QStringLiteral("Koppelen mislukt: Netwerkinstellingen opslaan mislukt.")},
    };
    // Shared by all cases, so the single look in the database after the loop covers every one of
    // them. The page is new for each case, which keeps an earlier notice from being taken for the
    // current one.
    SalesRegister reg;
    for (const Case& c : cases) {
        PosShellPageState page(*reg.session, false);
        PosShellPageState::CouplingParts& parts = page.couplingParts();
        const std::optional<QString> typed = c.typed;
        parts.vraagKoppelcode = [typed] { return code(typed); };
        const auto pair = c.pair;
        parts.koppel = [pair](HubDiscoverResult, QString) { return pair(); };
        const bool applyFails = c.applyFails;
        // This lambda is a coroutine itself, so its capture lives in the closure and not in the
        // coroutine frame. The closure stored in `parts` is still there when `runToEnd` returns.
        parts.applySettings = [applyFails](VenquilNetworkSettings) -> QCoro::Task<void> {
            if (applyFails)
                throw HubNetworkStateError(
                    QString::fromLatin1(HubNetworkRuntimeNotifier::kSaveFailedMessage));
            co_return;
        };
        const auto coupled =
            runToEnd(page._koppelAanGevondenHoofdkassa(hub("hub-main", venquil::testing::kSalesLocation)));
        // The task ends normally even in the case where pairing throws: the page turns the
        // exception into a notice and answers false.
        ASSERT_TRUE(coupled.ok()) << c.name;
        EXPECT_FALSE(coupled.value()) << c.name;
        if (c.notice) {
            ASSERT_TRUE(page.lastNotice()) << c.name;
            EXPECT_EQ(page.lastNotice()->text, *c.notice) << c.name;
            EXPECT_EQ(page.lastNotice()->kind, QStringLiteral("error")) << c.name;
        } else {
            EXPECT_FALSE(page.lastNotice()) << c.name;
        }
    }
    // Nothing stored a register number.
    EXPECT_FALSE(reg.db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(venquil::testing::kSalesLocation);
    }));
}

TEST(PosShellPageCoupling, PairsWithTheCodeOfARealMainRegisterAndStoresItsNumber) {
    HubTestServer mainRegister;
    SalesRegister reg;
    // The pairing keeps its secrets in this temporary directory instead of the machine's own key
    // store. The directory is declared before the store that uses it, so it is removed after the
    // store has gone.
    QTemporaryDir keys;
    platform::FileSecureKeyStore keyStore(keys.path());
    reg.deps->hubNetworkRuntime->options().secureKeyStore = &keyStore;
    PosShellPageState page(*reg.session, false);
    PosShellPageState::CouplingParts& parts = page.couplingParts();
    // Six digits, so it passes the check on form and the refusal has to come from the main
    // register. The lambda below captures it by reference, which lets a second attempt on the same
    // page use another code.
    std::optional<QString> typed = QStringLiteral("000000");
    parts.vraagKoppelcode = [&typed] { return code(typed); };
    // Collects what would have been saved. `koppel` is not replaced in this test, so the page's
    // own pairing talks to the server.
    std::vector<VenquilNetworkSettings> applied;
    parts.applySettings = [&applied](VenquilNetworkSettings settings) -> QCoro::Task<void> {
        applied.push_back(settings);
        co_return;
    };
    HubDiscoverResult found = hub(QStringLiteral("hub-main"), QStringLiteral("loc-1"));
    found.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(mainRegister.port());

    // A wrong code: the main register refuses, the operator is told.
    const auto refused = runToEnd(page._koppelAanGevondenHoofdkassa(found));
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused.value());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_FALSE(page.lastNotice()->text.isEmpty());
    // A refusal must leave the network settings alone, or the register would become a satellite of
    // a main register that did not accept it.
    EXPECT_TRUE(applied.empty());

    typed = mainRegister.pairingCode();
    const auto paired = runToEnd(page._koppelAanGevondenHoofdkassa(found));
    ASSERT_TRUE(paired.ok());
    EXPECT_TRUE(paired.value()) << (page.lastNotice() ? page.lastNotice()->text.toStdString()
                                                      : std::string());
    // One entry after two attempts: the refused one added nothing and the accepted one applied its
    // settings once.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.front().role, VenquilDeviceRole::satellite);
    EXPECT_EQ(applied.front().hubEndpoint, found.baseUrl);
}

TEST(PosShellPageCoupling, ACoupledRegisterKeepsTheNumberTheMainRegisterGaveAndJoinsOnRestart) {
    // The register in the scan has this shop's location; with another one it would be passed over
    // and the dialog would offer no coupling.
    CouplingPage fixture(
        {hub(QStringLiteral("hub-main"), venquil::testing::kSalesLocation, QStringLiteral("Bar"))});
    PosShellPageState::CouplingParts& parts = fixture.page.couplingParts();
    parts.vraagKoppelcode = [] { return code(QStringLiteral("654321")); };
    QString usedCode;
    parts.koppel = [&usedCode](HubDiscoverResult, QString pairingCode) {
        usedCode = pairingCode;
        // In order: no error text, the number 3 assigned by the main register, and the settings to
        // apply.
        return pairAnswer(SatellitePairResult{std::nullopt, 3, satelliteSettings()});
    };
    parts.applySettings = [](VenquilNetworkSettings) -> QCoro::Task<void> { co_return; };
    // Set beforehand, so that the restart at the end of the test fails while the coupling before
    // it succeeds.
    fixture.restartError = QStringLiteral("geen rechten");
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);

    fixture.page._verwerkVolledigeDownload(gelukt());
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.dialoog().koppelZichtbaar(); }));
    EXPECT_EQ(fixture.dialoog().notitieSoort(), QStringLiteral("muted"));
    fixture.dialoog().koppel();
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return fixture.dialoog().gekoppeld(); }));
    EXPECT_EQ(usedCode, QStringLiteral("654321"));
    // Once coupled the button goes, so the same register cannot be paired a second time from this
    // dialog.
    EXPECT_FALSE(fixture.dialoog().koppelZichtbaar());
    EXPECT_EQ(fixture.dialoog().notitieSoort(), QStringLiteral("primary"));
    // The number given by the main register is stored for this location. Numbers handed out in one
    // place keep two registers from using the same one.
    EXPECT_EQ(fixture.reg.db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(venquil::testing::kSalesLocation);
    }),
              std::optional<qint64>(3));

    // A restart that could not start is told; the dialog stays for another try.
    fixture.dialoog().herstart();
    // Waits for `bezig()` as well as for the third step: the step is recorded inside the restart
    // function, before the page has dealt with the error it returns. The count alone could let the
    // checks run ahead of the notice.
    ASSERT_TRUE(
        fixture.reg.waitUntil([&] { return fixture.steps.size() == 3 && !fixture.dialoog().bezig(); }));
    // The same steps as for an uncoupled register, now with true for the first two because the
    // dialog did couple.
    EXPECT_EQ(fixture.steps, (QStringList{"pincode:bij", "printer:bij", "herstart"}));
    ASSERT_TRUE(fixture.page.lastNotice());
    EXPECT_EQ(fixture.page.lastNotice()->text, QStringLiteral("Herstarten is niet gelukt: geen rechten"));
    EXPECT_TRUE(fixture.dialoog().isOpen());
}

// ---- the restart dialog on screen ----

TEST(PosCouplingDialogsScreen, TheRestartDialogAsksTheCodeAndCouples) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    LocationInfoGuard names;
    locationInfoProvider().setValue(LocationInfo{QStringLiteral("Café Noord"), QStringLiteral("Centrum")});
    CouplingPage fixture(
        {hub(QStringLiteral("hub-main"), venquil::testing::kSalesLocation, QStringLiteral("Kassa Bar"))});
    fixture.reg.db.run([](AppDatabase& d) {
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(2, venquil::testing::kSalesLocation);
    });
    // `vraagKoppelcode` is left as the page has it, so the code is asked in the real number dialog
    // that the test types into further on.
    PosShellPageState::CouplingParts& parts = fixture.page.couplingParts();
    QString usedCode;
    parts.koppel = [&usedCode](HubDiscoverResult, QString pairingCode) {
        usedCode = pairingCode;
        // Neither an error nor a number, just settings: that still counts as coupled, since a
        // number from the main register is optional.
        return pairAnswer(SatellitePairResult{std::nullopt, std::nullopt, satelliteSettings()});
    };
    parts.applySettings = [](VenquilNetworkSettings) -> QCoro::Task<void> { co_return; };

    // Declared after the fixture, so the QML that is bound to the page is destroyed before the
    // page is.
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosCouplingDialogs { page: thePage; anchors.fill: parent } })",
                                  {{"thePage", QVariant::fromValue(&fixture.page)}}))
        << screen.errors().toStdString();
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);
    fixture.page._verwerkVolledigeDownload(gelukt());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-gekoppeld-koppelen")); }));
    EXPECT_EQ(screen.property(QStringLiteral("kassa-gekoppeld-titel"), "text").toString(),
              QStringLiteral("Kassa gekoppeld"));
    EXPECT_EQ(screen.property(QStringLiteral("kassa-gekoppeld-titel-regel"), "text").toString(),
              QStringLiteral("Café Noord · Centrum · Kassa 2"));
    EXPECT_TRUE(
        screen.property(QStringLiteral("kassa-gekoppeld-notitie"), "text").toString().contains("Kassa Bar"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-gekoppeld-herstarten")));
    screen.saveScreenshot(QStringLiteral("kassa-gekoppeld-gevonden"));

    ASSERT_TRUE(screen.click(QStringLiteral("kassa-gekoppeld-koppelen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
    screen.saveScreenshot(QStringLiteral("kassa-gekoppeld-koppelcode"));
    // Types the code key by key; each key has an object name that ends in its digit, such as
    // "num-input-1".
    for (const QString digit : {"1", "2", "3", "4", "5", "6"})
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
    ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
    ASSERT_TRUE(screen.waitFor([&] { return fixture.dialoog().gekoppeld(); }));
    EXPECT_EQ(usedCode, QStringLiteral("123456"));
    // Waited for, because the button follows the model through a binding and may disappear a
    // moment after `gekoppeld()` turns true.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("kassa-gekoppeld-koppelen")); }));
    EXPECT_TRUE(screen.property(QStringLiteral("kassa-gekoppeld-notitie"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Gekoppeld aan de hoofdkassa.")));
    screen.saveScreenshot(QStringLiteral("kassa-gekoppeld-gekoppeld"));

    ASSERT_TRUE(screen.click(QStringLiteral("kassa-gekoppeld-herstarten")));
    ASSERT_TRUE(screen.waitFor([&] { return fixture.steps.size() == 3; }));
    // Reached through clicks alone, this is the same order and the same flags as in the test
    // without a screen.
    EXPECT_EQ(fixture.steps, (QStringList{"pincode:bij", "printer:bij", "herstart"}));
}

TEST(PosCouplingDialogsScreen, TheNetworkSetupWizardSearchesAtOnceAndCloses) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    CouplingPage fixture;
    // The search probes no address of this machine's LAN.
    fixture.reg.deps->hubNetworkRuntime->options().discoveryAddresses = [] { return QStringList{}; };
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosCouplingDialogs { page: thePage; anchors.fill: parent } })",
                                  {{"thePage", QVariant::fromValue(&fixture.page)}}))
        << screen.errors().toStdString();
    fixture.reg.deps->networkProviders->setPendingNetworkSetupOnEntry(true);
    // Kept until the end of the test: the task stays open while the wizard is on screen and
    // finishes after the cancel click.
    auto opening = fixture.page._maybeOpenPendingNetworkSetup();
    // The busy view of the search first, then the search step with its outcome.
    EXPECT_TRUE(screen.isShown(QStringLiteral("netwerk-setup-bezig")));
    // Waits on the message and not on a fixed time. If it does not come, the text that is there is
    // printed with the failure.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("netwerk-setup-fout"), "text")
            .toString()
            .startsWith(QStringLiteral("Geen hoofdkassa gevonden."));
    })) << screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-zoeken-annuleren")); }));
    EXPECT_EQ(screen.property(QStringLiteral("netwerk-setup-zoek-kop"), "text").toString(),
              QStringLiteral("Zoeken klaar"));
    screen.saveScreenshot(QStringLiteral("netwerk-setup-zoeken-leeg"));
    // No main register answered: the card says where to look.
    EXPECT_TRUE(screen.isShown(QStringLiteral("netwerk-setup-fout-hint")));
    EXPECT_TRUE(screen.property(QStringLiteral("netwerk-setup-fout-hint"), "text")
                    .toString()
                    .startsWith(QStringLiteral("Controleer of de hoofdkassa is ingeschakeld")));
    // The address step shows no error before an address was tried; an empty address tried is one.
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-handmatig")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-test-adres")); }));
    // The failed search left a message in this same field, so moving to the address step has to
    // clear it.
    EXPECT_EQ(screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString(), QString());
    screen.saveScreenshot(QStringLiteral("netwerk-setup-adres-leeg"));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-test-adres")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("netwerk-setup-fout"), "text",
                                       QStringLiteral("Hoofdkassa niet bereikbaar")));
    // Goes back to the search step, where the cancel button used next is found.
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-terug-zoeken")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-zoeken-annuleren")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-zoeken-annuleren")));
    // Returns because the cancel click closed the wizard; a depth of 0 then shows that the page
    // has let go of its modal layer too.
    QCoro::waitFor(std::move(opening));
    EXPECT_EQ(fixture.page.modalDepth(), 0);
    EXPECT_FALSE(screen.isShown(QStringLiteral("netwerk-setup-zoeken-annuleren")));
}

TEST(PosCouplingDialogsScreen, TheIncompleteDownloadDialogAnswersLater) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    CouplingPage fixture;
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosCouplingDialogs { page: thePage; anchors.fill: parent } })",
                                  {{"thePage", QVariant::fromValue(&fixture.page)}}))
        << screen.errors().toStdString();
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);
    // One missing section is enough to call the download incomplete.
    fixture.page._verwerkVolledigeDownload(mislukt({QStringLiteral("articles")}));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("eerste-sync-mislukt-later")); }));
    EXPECT_EQ(screen.property(QStringLiteral("eerste-sync-mislukt-titel"), "text").toString(),
              QStringLiteral("Nog niet alles opgehaald"));
    screen.saveScreenshot(QStringLiteral("eerste-sync-mislukt"));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-later")));
    ASSERT_TRUE(screen.waitFor([&] { return fixture.page.modalDepth() == 0; }));
    // A different kind of failure, a portal that gives no answer, is held back as well after
    // "Later" was clicked on screen.
    fixture.page._verwerkVolledigeDownload(mislukt());
    fixture.settle();
    EXPECT_FALSE(screen.isShown(QStringLiteral("eerste-sync-mislukt-later")));
}

TEST(PosCouplingDialogsScreen, AFailedArticlesExportOfARealPullIsShownAndTheRetryDownloadsAgain) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    venquil::testing::FakePortal portal;
    portal.setExport(QStringLiteral("articles"), std::nullopt); // the portal fails to produce it
    CouplingPage fixture;
    fixture.reg.session->setPendingFirstStartRestartPrompt(true);
    // Puts a real sync service against the fake portal in place before the page starts, so the
    // page attaches to this one. The last argument supplies an empty list of address candidates
    // instead of those of the machine.
    fixture.reg.deps->portalSync = std::make_unique<PortalSyncService>(
        std::make_unique<CustomerApiClient>(portal.baseUrl(), QStringLiteral("device-1"),
                                            QStringLiteral("5d3c1b2a-4e6f-4a7b-8c9d-0e1f2a3b4c5d")),
        fixture.reg.db.database(), std::make_unique<GiftCardRepository>(fixture.reg.db.database()),
        venquil::testing::kSalesLocation, QStringLiteral("5d3c1b2a-4e6f-4a7b-8c9d-0e1f2a3b4c5d"),
        std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    PortalSyncService& sync = *fixture.reg.deps->portalSync;

    // The page's own start: every chain step a no-op, the portal's signals as the program wires them.
    PosShellPageState::StartupHooks hooks;
    // Shared by the steps that return a task; it captures nothing, so copying it into several
    // hooks has no lifetime concerns. The steps without a task get an empty lambda each.
    const auto nothing = []() -> QCoro::Task<void> { co_return; };
    hooks.hydratePrefs = nothing;
    hooks.hydrateNetworkSettings = nothing;
    hooks.startHubNetworkRuntime = nothing;
    hooks.initializeController = nothing;
    hooks.resumeActiveTable = nothing;
    hooks.recoverCardTerminal = nothing;
    hooks.koppelKdsPostbus = [] {};
    hooks.volgKeukenbonnenDieWachten = [] {};
    hooks.startKassaTelling = [] {};
    hooks.herpubliceerEigenTafelbonnen = [] {};
    hooks.hydratePriceLevels = [] {};
    hooks.hydratePriceContext = [] {};
    hooks.maybeOpenPendingNetworkSetup = [] {};
    hooks.registerReactions = [] {};
    hooks.startupUpdatePrompt = [] {};
    hooks.handleBackAction = [] {};
    // Has to come before `onFirstFrame`, which runs the start-up with the hooks it finds.
    fixture.page.setStartupHooks(hooks);
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosCouplingDialogs { page: thePage; anchors.fill: parent } })",
                                  {{"thePage", QVariant::fromValue(&fixture.page)}}))
        << screen.errors().toStdString();
    fixture.page.onFirstFrame();

    // The first answered cycle downloads everything; the articles export gives no answer.
    QCoro::waitFor(sync.runCycle());
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("eerste-sync-mislukt-opnieuw")); }));
    // The text can be read while the detail is still folded away; the click that follows is what
    // brings it into view.
    EXPECT_EQ(screen.property(QStringLiteral("eerste-sync-mislukt-detail"), "text").toString(),
              QStringLiteral("Niet opgehaald: articles"));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-details")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("eerste-sync-mislukt-detail")); }));
    screen.saveScreenshot(QStringLiteral("eerste-sync-mislukt-na-pull"));
    // The failed export was asked for once, so the cycle does not repeat it by itself before the
    // operator chooses to.
    EXPECT_EQ(portal.fetchedExports().count(QStringLiteral("articles")), 1);

    // "Opnieuw proberen" runs the full download again: every section is fetched once more.
    portal.setExport(QStringLiteral("articles"), QByteArrayLiteral(R"({"articles":[]})"));
    ASSERT_TRUE(screen.click(QStringLiteral("eerste-sync-mislukt-opnieuw")));
    // Done when the download's outcome no longer names a section.
    ASSERT_TRUE(fixture.reg.waitUntil([&] {
        // The outcome of the first download names "articles", so it cannot satisfy this condition;
        // the wait ends with the outcome of the retry.
        const std::optional<VolledigeDownloadUitkomst> outcome = sync.laatsteVolledigeDownload();
        return outcome && outcome->nietOpgehaald.isEmpty();
    }));
    EXPECT_EQ(portal.fetchedExports().count(QStringLiteral("articles")), 2);
    // This section had already succeeded the first time. Its second fetch shows that the retry
    // takes everything again and not just what was missing.
    EXPECT_EQ(portal.fetchedExports().count(QStringLiteral("receipt-config")), 2);
    // With 14 exports per full download, the first acknowledges 13, as the failed articles export
    // is not confirmed, and the second all 14: 13 + 14 = 27.
    EXPECT_EQ(portal.acks().size(), 2u * 14 - 1);
    EXPECT_FALSE(screen.isShown(QStringLiteral("eerste-sync-mislukt-opnieuw")));
}

} // namespace pos_shell_page_coupling_test
